// Every Arabic letter, word and phrase printed in the book can be heard: it is
// on a button a tap wires to its recording, or a recording its page plays names
// it in its word timings, so it lights while it is said. Checked over the
// shipped pack, and over a small library that plants each fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/ChapterCatalogue.h"
#include "catalogue/ContentNames.h"
#include "catalogue/LayoutCatalogue.h"
#include "catalogue/QaCatalogue.h"
#include "catalogue/StripCatalogue.h"
#include "platform/content/Library.h"
#include "support/Lines.h"
#include "support/Symbols.h"

namespace {

using Kind = rt::SymbolDef::Kind;

// Whether `s` holds an Arabic letter: a text of signs alone (a pause sign,
// the end-of-verse sign between words) has no sound of its own to be heard.
bool hasArabic(const std::string& s) {
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    unsigned char a = static_cast<unsigned char>(s[i]), b = static_cast<unsigned char>(s[i + 1]);
    if (a < 0xd8 || a > 0xdb || b < 0x80 || b > 0xbf) continue;
    const unsigned code = ((a & 0x1fu) << 6) | (b & 0x3fu);
    if ((code >= 0x0621 && code <= 0x064a) || (code >= 0x066e && code <= 0x06d3) || code == 0x06d5 || code >= 0x06ee)
      return true;
  }
  return false;
}

/// Walks the lesson pages and names each printed Arabic text no one can hear.
class HearingWalker {
 public:
  explicit HearingWalker(const rt::Library& lib) : lib_(lib) {}

  std::vector<std::string> run(int firstPage = 2, int lastPage = vt::kBookPageCount - 1) {
    book_ = lib_.symbol(std::string(vt::names::kBookSymbol));
    if (!book_) return {"the pack has no book"};
    for (page_ = firstPage; page_ <= lastPage; ++page_) {
      for (const auto& p : book_->placements) {
        if (p.firstFrame > page_ || p.lastFrame < page_ || !p.visible || vt::findStripClass(p.symbol)) continue;
        if (p.name == "mcBookMe" || p.name == vt::kScrollMask || p.name == vt::kHeadHighlight) continue;
        const rt::SymbolDef* d = lib_.symbol(p.symbol);
        if (!d) continue;
        layout_ = vt::findLayoutClass(p.symbol);
        qa_ = vt::findQaClass(p.symbol);
        symbol_ = layout_ || qa_ ? p.symbol : "";
        walk(*d, "", Tap::None);
      }
    }
    return problems_;
  }

 private:
  enum class Tap { None, Plays };

  void walk(const rt::SymbolDef& d, const std::string& path, Tap tap) {
    if (d.kind == Kind::Text) {
      if (!hasArabic(d.text) || tap == Tap::Plays || lit(path)) return;
      problems_.push_back("page " + std::to_string(page_) + ": \"" + d.text.substr(0, 40) + "\" (" +
                          (path.empty() ? std::string("unnamed") : path) +
                          ") is on no button that plays it, and no recording of the page lights it");
      return;
    }
    if (d.kind == Kind::Button) {
      if (const rt::SymbolDef* art = lib_.symbol(d.upState)) walk(*art, path, tap);
      return;
    }
    if (d.kind != Kind::Clip) return;
    for (const auto& p : d.placements) {
      if (p.firstFrame > 1 || !p.visible) continue;
      const rt::SymbolDef* child = lib_.symbol(p.symbol);
      if (!child) continue;
      // A name missing on the way leaves the text without a path a timing could name.
      std::string inner = p.name.empty() || (!path.empty() && path.back() == '?') ? path + "?"
                          : path.empty()                                          ? p.name
                                                                                  : path + "/" + p.name;
      Tap innerTap = tap;
      if (child->kind == Kind::Button && tap == Tap::None && plays(path, p.name)) innerTap = Tap::Plays;
      walk(*child, inner, innerTap);
    }
  }

  /// Whether a tap on the button `name` standing at `parent` plays a recording.
  bool plays(const std::string& parent, const std::string& name) const {
    if (qa_) return parent.empty();  // every button of a question page plays its own
    if (!layout_) return false;
    if (parent.empty()) {
      return std::any_of(layout_->buttons.begin(), layout_->buttons.end(), [&](const vt::SingleButton& b) {
        return b.name == name && b.action != vt::ButtonAction::NoHandler;
      });
    }
    for (const auto& c : layout_->containers) {
      if (c.name != parent) continue;
      const rt::SymbolDef* strip = pageStrip(c.strip);
      const std::string label = vt::labelFromButtonName(name);
      return strip &&
             std::any_of(strip->labels.begin(), strip->labels.end(), [&](const auto& l) { return l.first == label; });
    }
    return false;
  }

  const rt::SymbolDef* pageStrip(std::string_view instance) const {
    for (const auto& p : book_->placements)
      if (p.name == instance && p.firstFrame <= page_ && page_ <= p.lastFrame) return lib_.symbol(p.symbol);
    return nullptr;
  }

  /// Whether a recording names the object at `path` of this page's layout in its timings.
  bool lit(const std::string& path) const {
    if (symbol_.empty() || path.empty() || path.back() == '?') return false;
    for (const auto& [name, sound] : lib_.sounds()) {
      auto words = sound.words.find(symbol_);
      if (words == sound.words.end()) continue;
      if (std::any_of(words->second.begin(), words->second.end(),
                      [&](const rt::WordTiming& t) { return t.path == path; }))
        return true;
    }
    return false;
  }

  const rt::Library& lib_;
  const rt::SymbolDef* book_ = nullptr;
  const vt::LayoutClass* layout_ = nullptr;
  const vt::QaClass* qa_ = nullptr;
  std::string symbol_;
  int page_ = 0;
  std::vector<std::string> problems_;
};

TEST(PackWords, EveryArabicTextOfTheShippedBookCanBeHeard) {
  rt::Library lib;
  lib.load(std::filesystem::path(VT_SOURCE_DIR) / "content");
  const std::vector<std::string> problems = HearingWalker(lib).run();
  EXPECT_TRUE(problems.empty()) << problems.size() << " problem(s):\n" << testing_support::joinLines(problems);
}

/// One layout page: a container of word buttons, a printed word, and what a
/// recording of the page names in its timings.
class PackWordsFixture : public ::testing::Test {
 protected:
  std::vector<std::string> problems(std::vector<rt::WordTiming> timings, const std::string& buttonName = "btn1") {
    using fixtures::place;
    rt::SymbolDef word = fixtures::textSymbol("word", false);
    word.text = "كَلِمَةٌ";
    lib_.addSymbol(word);
    lib_.addSymbol(fixtures::clipSymbol("face", 1, {place("w1", "word"), place("w2", "word", 1, 1, 120)}));
    lib_.addSymbol(fixtures::buttonSymbol("tile", "face"));
    lib_.addSymbol(fixtures::clipSymbol("box", 1, {place(buttonName, "tile")}));
    lib_.addSymbol(
        fixtures::clipSymbol("m33c0_349", 1, {place("mcBtnCon", "box"), place("ar1", "word", 1, 1, 0, 300)}));
    lib_.addSymbol(fixtures::clipSymbol("tagree_111", 30, {}, {{"_1", 2}, {"_2", 12}}));
    lib_.addSymbol(
        fixtures::clipSymbol(std::string(vt::names::kBookSymbol), 64,
                             {place("layout", "m33c0_349", 19, 19), place("mcSound1", "tagree_111", 19, 19)}));
    rt::SoundDef sound{"_18izhaaresafvi", "sounds/x.ogg", false};
    sound.words["m33c0_349"] = std::move(timings);
    lib_.addSound(sound);
    return HearingWalker(lib_).run(19, 19);
  }
  rt::Library lib_;
};

TEST_F(PackWordsFixture, ATextIsHeardOnAButtonThatPlaysOrWhenATimingNamesIt) {
  EXPECT_EQ(testing_support::joinLines(problems({{0, 100, "ar1"}})), "");
  struct Case {
    const char* what;
    std::vector<rt::WordTiming> timings;
    std::string button;
    std::string expected;
    std::string heard = "";  ///< a text that must not be named
  } cases[] = {
      {"printed, named by no timing", {{0, 100, "mcBtnCon/btn1/w1"}}, "btn1", "(ar1) is on no button that plays it"},
      {"on a button whose label the strip lacks", {{0, 100, "ar1"}}, "btn7", "(mcBtnCon/btn7/w1) is on no button"},
      {"on such a button, but lit",
       {{0, 100, "ar1"}, {100, 200, "mcBtnCon/btn7/w1"}},
       "btn7",
       "(mcBtnCon/btn7/w2) is on no button",
       "btn7/w1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lib_ = rt::Library();
    std::string got = testing_support::joinLines(problems(c.timings, c.button));
    EXPECT_NE(got.find(c.expected), std::string::npos) << "expected a line with: " << c.expected << "\ngot:\n" << got;
    if (!c.heard.empty()) {
      EXPECT_EQ(got.find(c.heard), std::string::npos) << "the word a timing names is heard:\n" << got;
    }
  }
}

}  // namespace
