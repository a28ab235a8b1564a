// The book as a learner meets it: every text drawn on a tile is a button the
// code wires to a recording, no button on a page is silent, and no text is set
// below the theme's minimum sizes. Checked over the shipped pack, and over small
// libraries that plant each fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "../../tools/generate/Theme.h"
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
using namespace vt::gen::theme;

// In UTF-8 the lead bytes D8 to DB with one continuation byte cover U+0600 to U+06FF; kaf, U+0643,
// is D9 83. Continuation bytes lie below C0, so testing each byte pair cannot mistake the middle
// of a Devanagari letter for Arabic. Writing the bound as i + 1 keeps an empty string from
// underflowing.
bool hasArabic(const std::string& s) {
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    unsigned char a = static_cast<unsigned char>(s[i]), b = static_cast<unsigned char>(s[i + 1]);
    if (a >= 0xd8 && a <= 0xdb && b >= 0x80 && b <= 0xbf) return true;
  }
  return false;
}

// Maps a box from the symbol's own space into its parent's, by scale and then offset. Results
// compare only with boxes placed in the same parent.
rt::Rect placed(const rt::Placement& p, const rt::Rect& r) {
  const rt::Transform& t = p.transform;
  return {t.x + r.x * t.scaleX, t.y + r.y * t.scaleY, r.width * t.scaleX, r.height * t.scaleY};
}

/// Walks the pages of the book (2 to 63, the lesson pages) and reports what a
/// learner would meet as a fault, one line each, naming the page.
class LookWalker {
 public:
  // Keeps a reference, so the library must outlive the walker.
  explicit LookWalker(const rt::Library& lib) : lib_(lib) {}

  // A missing book comes back as a problem line, so an empty pack cannot pass as a faultless one.
  // Lines pile up in problems_ across calls; the tests use a new walker for each run.
  std::vector<std::string> run(int firstPage = 1, int lastPage = vt::kBookPageCount) {
    const rt::SymbolDef* book = lib_.symbol(std::string(vt::names::kBookSymbol));
    if (!book) return {"the pack has no book"};
    for (page_ = firstPage; page_ <= lastPage; ++page_) walkPage(*book);
    return problems_;
  }

 private:
  // What the walk knows about where it stands. It is copied at each step down, so a change made
  // for one clip or button never reaches its siblings. The layout, qa and container pointers refer
  // to catalogue entries and are not owned.
  struct Context {
    const vt::LayoutClass* layout = nullptr;
    const vt::QaClass* qa = nullptr;
    const vt::SegmentContainer* container = nullptr;
    bool inButton = false;
    bool layoutLevel = false;
  };

  // The contents page and the donation page carry the book's and outreach's own
  // controls and cards; only their type sizes are the lessons' business.
  bool lessonPage() const { return page_ >= 2 && page_ < vt::kBookPageCount; }

  void report(const std::string& what) { problems_.push_back("page " + std::to_string(page_) + ": " + what); }

  // Splits what stands on the page in two. Layout and question symbols are walked one by one with
  // their catalogue entry; everything else is gathered and walked as a single list, so that text
  // and tiles placed straight on the book are matched with each other.
  void walkPage(const rt::SymbolDef& book) {
    Context none;
    std::vector<const rt::Placement*> art;
    for (const auto& p : book.placements) {
      if (p.firstFrame > page_ || p.lastFrame < page_ || !p.visible) continue;
      // Strips are not walked as art; silence() looks them up through pageStrip() when a button
      // needs one.
      if (p.name == "mcBookMe" || p.name == vt::kScrollMask || vt::findStripClass(p.symbol)) continue;
      if (p.name == vt::kHeadHighlight) continue;
      const vt::LayoutClass* layout = vt::findLayoutClass(p.symbol);
      const vt::QaClass* qa = vt::findQaClass(p.symbol);
      if (layout || qa) {
        Context c;
        c.layout = layout;
        c.qa = qa;
        c.layoutLevel = true;
        // A layout is looked at on its own frame 1, whatever the book page.
        if (const rt::SymbolDef* d = lib_.symbol(p.symbol)) walk(*d, 1, c, p.symbol);
        continue;
      }
      art.push_back(&p);
    }
    walkPlacements(art, none, "the book");
  }

  void walk(const rt::SymbolDef& d, int frame, const Context& ctx, const std::string& where) {
    std::vector<const rt::Placement*> list;
    for (const auto& p : d.placements)
      if (p.firstFrame <= frame && frame <= p.lastFrame && p.visible) list.push_back(&p);
    walkPlacements(list, ctx, where);
  }

  // Works in two passes: all tiles of the list are collected before any text is checked, so a text
  // finds its tile in either drawing order. Only siblings are matched, because their boxes share
  // one coordinate space; a nested clip collects its own tiles.
  void walkPlacements(const std::vector<const rt::Placement*>& list, const Context& ctx, const std::string& where) {
    std::vector<rt::Rect> tiles;
    for (const rt::Placement* p : list)
      if (const rt::SymbolDef* d = lib_.symbol(p->symbol); d && d->kind == Kind::Shape)
        for (const auto& item : d->shapeItems)
          if (isTile(item)) tiles.push_back(placed(*p, item.bounds));
    for (const rt::Placement* p : list) {
      const rt::SymbolDef* d = lib_.symbol(p->symbol);
      if (!d) continue;
      switch (d->kind) {
        case Kind::Text: text(*p, *d, tiles, ctx, where); break;
        case Kind::Button: button(*p, *d, ctx, where); break;
        case Kind::Clip: {
          if (vt::findStripClass(p->symbol)) break;
          Context inner = ctx;
          // Only direct children of a layout are matched with its button list; deeper buttons
          // count through their container, which nested clips inherit.
          inner.layoutLevel = false;
          if (ctx.layoutLevel && ctx.layout)
            for (const auto& c : ctx.layout->containers)
              if (c.name == p->name) inner.container = &c;
          // An unnamed clip adds nothing to the path, so its faults are reported under the nearest
          // named parent.
          walk(*d, 1, inner, p->name.empty() ? where : where + "/" + p->name);
          break;
        }
        default: break;
      }
    }
  }

  /// A rounded, visible box smaller than the page's card: the face of a tile.
  static bool isTile(const rt::ShapeItem& item) {
    // A fill of at most 0.05 alpha counts as unseen unless a stroke outlines the box. The
    // fixture's tile, 200 by 80 with radius 20, qualifies; the same box with square corners would
    // not.
    bool seen = (item.fill && item.fill->alpha > 0.05) || (item.stroke && item.strokeWidth > 0);
    return seen && item.cornerRadius > 4 && item.bounds.width <= 700 && item.bounds.height > 24;
  }

  void text(const rt::Placement& p, const rt::SymbolDef& d, const std::vector<rt::Rect>& tiles, const Context& ctx,
            const std::string& where) {
    if (d.input || d.text.empty()) return;
    std::string shown = d.text.substr(0, 40);
    if (hasArabic(d.text)) {
      if (d.textStyle.font != kArabicFont)
        report("\"" + shown + "\" in " + where + " writes Arabic in " + d.textStyle.font);
      if (d.textStyle.size < kMinArabicSize * kArabicFaceScale)
        report("Arabic \"" + shown + "\" in " + where + " is set at " + std::to_string(d.textStyle.size));
    } else if (d.textStyle.size < kMinBodySize) {
      report("\"" + shown + "\" in " + where + " is set at " + std::to_string(d.textStyle.size));
    }
    if (ctx.inButton || !lessonPage()) return;
    rt::Rect box = placed(p, {0, 0, d.boxWidth, d.boxHeight});
    rt::Point centre{box.x + box.width / 2, box.y + box.height / 2};
    for (const rt::Rect& tile : tiles)
      if (tile.contains(centre) && tile.height >= box.height * 0.8) {
        report("\"" + shown + "\" in " + where + " is drawn on a tile but is no button");
        return;
      }
  }

  // Checks the wiring first, then the face. A button nested in another button's face is not
  // checked for wiring, since the outer one answers for it.
  void button(const rt::Placement& p, const rt::SymbolDef& d, const Context& ctx, const std::string& where) {
    if (lessonPage() && !ctx.inButton) {
      std::string why = silence(p.name, ctx);
      if (!why.empty()) report("button " + where + "/" + p.name + " " + why);
    }
    // The pressed state repeats the face; the face is what the learner sees.
    Context inner = ctx;
    // Set for the whole face, so a word on the button's own tile is not reported as a tile without
    // a button.
    inner.inButton = true;
    if (const rt::SymbolDef* art = lib_.symbol(d.upState); art && art->kind == Kind::Clip)
      walk(*art, 1, inner, where + "/" + p.name);
  }

  /// Why a tap on the button would play nothing ("" when it plays).
  std::string silence(const std::string& name, const Context& ctx) {
    // Inside a container the button's name gives the label: btn7 starts _7. The strip is the one
    // standing on the current page under the container's strip name, and it must carry that label.
    if (ctx.container) {
      std::string label = vt::labelFromButtonName(name);
      const rt::SymbolDef* strip = pageStrip(ctx.container->strip);
      if (!strip) return "plays the page's " + std::string(ctx.container->strip) + ", which the page lacks";
      bool carried =
          std::any_of(strip->labels.begin(), strip->labels.end(), [&](const auto& l) { return l.first == label; });
      return carried ? "" : "starts " + label + ", which its strip " + strip->name + " does not carry";
    }
    if (ctx.layoutLevel && ctx.qa) {
      if (name == vt::kQaHeadingButton) return "";
      // Pairs are numbered from 1, so a question or answer button numbered beyond the last pair
      // falls through to the end.
      for (size_t k = 1; k <= ctx.qa->pairs.size(); ++k)
        if (name == vt::qaQuestionButton(static_cast<int>(k)) || name == vt::qaAnswerButton(static_cast<int>(k)))
          return "";
    }
    if (ctx.layoutLevel && ctx.layout)
      for (const auto& b : ctx.layout->buttons)
        if (b.name == name) return b.action == vt::ButtonAction::NoHandler ? "has no handler" : "";
    // Reached by a button that no catalogue entry names, including one placed straight on the
    // book, where the context is empty.
    return "is wired to nothing";
  }

  // Relies on run() having returned early when the book is missing, so the pointer is not tested
  // here. Gives null when no such instance stands on the page or its symbol is not in the library.
  const rt::SymbolDef* pageStrip(std::string_view instance) {
    const rt::SymbolDef* book = lib_.symbol(std::string(vt::names::kBookSymbol));
    for (const auto& p : book->placements)
      if (p.name == instance && p.firstFrame <= page_ && page_ <= p.lastFrame) return lib_.symbol(p.symbol);
    return nullptr;
  }

  const rt::Library& lib_;
  // Set by the loop in run() and read by the checks, so they have no meaning outside a run.
  int page_ = 0;
  std::vector<std::string> problems_;
};

TEST(PackLook, TheShippedBookHasNoSilentTileAndNoSmallText) {
  rt::Library lib;
  lib.load(std::filesystem::path(VT_SOURCE_DIR) / "content");
  std::vector<std::string> problems = LookWalker(lib).run();
  EXPECT_TRUE(problems.empty()) << problems.size() << " problem(s):\n" << testing_support::joinLines(problems);
}

/// A two-page book around one layout: a container of word buttons on a tile
/// each, and whatever art `extra` adds to the layout.
class LookFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    using fixtures::place;
    rt::SymbolDef tile = fixtures::shapeSymbol("tile", 200, 80);
    tile.shapeItems[0].cornerRadius = 20;
    lib_.addSymbol(tile);
    lib_.addSymbol(word("word", "كَلِمَةٌ", kArabicFont, 46 * kArabicFaceScale));
    lib_.addSymbol(fixtures::clipSymbol("face", 1, {place("", "tile"), place("", "word", 1, 1, 20, 10)}));
    lib_.addSymbol(fixtures::buttonSymbol("wordButton", "face"));
    rt::SymbolDef strip = fixtures::clipSymbol("tagree_111", 30, {}, {{"_1", 2}, {"_2", 12}});
    lib_.addSymbol(strip);
  }

  static rt::SymbolDef word(const std::string& name, const std::string& text, const std::string& font, double size) {
    rt::SymbolDef d = fixtures::textSymbol(name, false);
    d.text = text;
    d.textStyle.font = font;
    d.textStyle.size = size;
    d.boxWidth = 160;
    d.boxHeight = 60;
    return d;
  }

  // Builds the layout and book afresh around the given buttons and walks page 19 alone. Symbols
  // named by a placement must be in the library by then. The names matter: m33c0_349 and mcBtnCon
  // have to match the catalogue, which ties that container to mcSound1.
  std::vector<std::string> problems(std::vector<rt::Placement> buttons, std::vector<rt::Placement> extra = {}) {
    using fixtures::place;
    lib_.addSymbol(fixtures::clipSymbol("box", 1, std::move(buttons)));
    std::vector<rt::Placement> children{place("mcBtnCon", "box")};
    for (auto& e : extra) children.push_back(std::move(e));
    lib_.addSymbol(fixtures::clipSymbol("m33c0_349", 1, children));
    // Layout and strip share page 19, a lesson page; elsewhere the wiring and tile checks would be
    // skipped.
    lib_.addSymbol(
        fixtures::clipSymbol(std::string(vt::names::kBookSymbol), 64,
                             {place("layout", "m33c0_349", 19, 19), place("mcSound1", "tagree_111", 19, 19)}));
    return LookWalker(lib_).run(19, 19);
  }

  rt::Library lib_;
};

TEST_F(LookFixture, WordButtonsWhoseLabelsTheStripCarriesPass) {
  using fixtures::place;
  EXPECT_EQ(testing_support::joinLines(problems({place("btn1", "wordButton"), place("btn2", "wordButton", 1, 1, 220)})),
            "");
}

TEST_F(LookFixture, EachFaultIsNamed) {
  using fixtures::place;
  struct Case {
    const char* name;
    std::vector<rt::Placement> buttons, extra;
    std::string expected;
  };
  const std::vector<Case> cases{
      {"label the strip lacks",
       {place("btn7", "wordButton")},
       {},
       "page 19: button m33c0_349/mcBtnCon/btn7 starts _7, which its strip tagree_111 does not carry"},
      {"tile that is no button",
       {place("btn1", "wordButton")},
       {place("", "face", 1, 1, 0, 300)},
       "page 19: \"كَلِمَةٌ\" in m33c0_349 is drawn on a tile but is no button"},
      {"button no handler knows",
       {place("btn1", "wordButton")},
       {place("btnHead", "wordButton", 1, 1, 0, 300)},
       "page 19: button m33c0_349/btnHead is wired to nothing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string got = testing_support::joinLines(problems(c.buttons, c.extra));
    EXPECT_NE(got.find(c.expected), std::string::npos) << "expected a line with: " << c.expected << "\ngot:\n" << got;
  }
}

TEST_F(LookFixture, TextBelowTheMinimumsIsNamed) {
  using fixtures::place;
  lib_.addSymbol(word("small", "छोटा", kHindiFont, kMinBodySize - 2));
  lib_.addSymbol(word("inline", "निशान ( ـْ ) देखिए", kHindiFont, 26));
  lib_.addSymbol(word("tinyArabic", "بْ", kArabicFont, kMinArabicSize - 6));
  std::string got = testing_support::joinLines(problems(
      {place("btn1", "wordButton")},
      {place("", "small", 1, 1, 0, 300), place("", "inline", 1, 1, 0, 400), place("", "tinyArabic", 1, 1, 0, 500)}));
  EXPECT_NE(got.find("\"छोटा\" in m33c0_349 is set at 22"), std::string::npos) << got;
  EXPECT_NE(got.find("writes Arabic in Noto Sans Devanagari"), std::string::npos) << got;
  EXPECT_NE(got.find("Arabic \"بْ\" in m33c0_349 is set at 30"), std::string::npos) << got;
}

}  // namespace
