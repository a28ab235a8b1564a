/*
 * Loads a content pack and compares it with what the program relies on, printing a line for each
 * distinct problem and returning 1, or a summary and 0 when there is none. The expectations come
 * from nested rules written here for screens and clips, and from the catalogues for strips,
 * lessons, questions and sounds. A failed load ends the run at once; after that the passes carry
 * on past problems, so one run can show many. They share state: one pass finds the book that a
 * later one walks, and printed lines, checked labels and hit results are remembered.
 */
#include "checker/ContentChecker.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "catalogue/ChapterCatalogue.h"
#include "catalogue/ContentNames.h"
#include "catalogue/LayoutCatalogue.h"
#include "catalogue/QaCatalogue.h"
#include "catalogue/SoundAssetList.h"
#include "catalogue/StripCatalogue.h"
#include "platform/content/Library.h"
#include "platform/display/TextField.h"

namespace vt {

namespace {

namespace fs = std::filesystem;
using rt::Placement;
using rt::SymbolDef;
using Kind = rt::SymbolDef::Kind;

constexpr std::string_view kRootSymbol = names::kRootSymbol;
constexpr std::string_view kBookSymbol = names::kBookSymbol;
constexpr int kMainFrame = names::kMainFrame;
constexpr int kLastStartFrame = names::kLastStartScreenFrame;
// The page entry must take a page written with leading zeros, such as "007".
constexpr int kPageEntryChars = 3;

// ---------------------------------------------------------------------------
// What the code expects of an authored symbol, as nested data: a child rule
// names an instance, optionally its class, what kind of thing it must be,
// whether it is authored hidden, whether the code listens to it for taps or
// presses, the labels and frame count of its symbol, and the rules for its own
// children.

enum class Need { Any, Text, InputDigits, Radio, Loader, Clip };

// An empty cls accepts whatever symbol stands under the name. checkChild applies name, cls, need,
// hidden and taps, then hands the child's symbol to checkShape for labels, frames and children.
// For a class rule checkClassRules reads only name and taps before calling checkShape, so cls,
// need and hidden have no effect at that level.
struct Rule {
  std::string_view name;  // instance name; for a class rule, the symbol name
  std::string_view cls = {};
  Need need = Need::Any;
  bool hidden = false;
  bool taps = false;
  std::vector<std::string_view> labels = {};
  int frames = 0;  // exact frame count, 0 for any
  // A vector of the struct still being defined, which the standard library allows since C++17. It
  // is what lets rules nest to any depth.
  std::vector<Rule> children = {};
};

Rule child(std::string_view name, std::string_view cls = {}, std::vector<Rule> children = {}) {
  Rule r{name, cls};
  r.children = std::move(children);
  return r;
}
Rule text(std::string_view name) { return Rule{name, {}, Need::Text}; }
Rule hiddenChild(std::string_view name, std::string_view cls, std::vector<Rule> children = {}) {
  Rule r = child(name, cls, std::move(children));
  r.hidden = true;
  return r;
}
// The code listens to this instance (or, for a class rule, to every instance of
// the class) for taps, clicks or presses, so a pointer must be able to land on it.
Rule tapped(Rule r) {
  // Works on its own copy, so it can wrap a fresh child() call or a named rule such as loop
  // without changing the original.
  r.taps = true;
  return r;
}

// checkRoot applies these on frame 1 and again on the frame labelled "start" if that is another
// one in range, so the children must stand on both. mcHelp itself need not take taps, only the
// btnHelp inside it.
std::vector<Rule> startScreenRules() {
  return {
      tapped(child("mcPlay", "mcPlay_10")),
      tapped(child("btnClose", "CloseClip_12")),
      child("mcHelp", "mcHelp_558", {tapped(child("btnHelp"))}),
      child("mcMoreApps", "mcAppWithMask_6",
            {tapped(child("mcApps", "mcApps_8", {child("app_container"), child("mcBg")})), child("mcMask")}),
      child("mcMoreAppsHead", "hamaregames_5"),
  };
}

std::vector<Rule> mainScreenRules() {
  using namespace names;
  // The toggle's symbol must have exactly 2 frames; 1 and 3 would both be reported.
  Rule loop{kLoopToggle, kLoopToggleSymbol};
  loop.frames = 2;
  return {
      child(kBook, kBookSymbol),
      tapped(child(kBackButton)),
      tapped(child(kPrevButton)),
      tapped(child(kNextButton)),
      tapped(child(kPageButton)),
      text(kPageNumberText),
      tapped(child(kPauseButton)),
      tapped(loop),
      hiddenChild(kPageDialog, kPageDialogSymbol,
                  {Rule{kDialogEntry, {}, Need::InputDigits}, text("txtMax"), tapped(child(kDialogGo)),
                   tapped(child(kDialogShade))}),
  };
}

// Classes the code creates or gives behaviour to wherever they stand.
std::vector<Rule> classRules() {
  // In the list returned here a rule's name is a symbol of the library. In the rules nested
  // inside, such as these radio buttons, it is an instance name again.
  std::vector<Rule> paypal;
  for (std::string_view rb : {"rb1", "rb2", "rb3", "rb4", "rb5", "rb6"}) paypal.push_back(Rule{rb, {}, Need::Radio});
  paypal.push_back(tapped(child("submit")));
  paypal.push_back(tapped(child("btnClose")));
  // mark is nested below as a child of mcBookMe_38 and so names an instance, while top and caption
  // stand in the returned list and name symbols.
  Rule mark = tapped(Rule{"mcBookMark"});
  mark.labels = {"gray", "red"};
  Rule top{"bookmarkTopBorder_46"};
  top.labels = {"hi"};
  Rule caption{"lblBookmarkThisPage_43"};
  caption.labels = {"hi"};
  return {
      child("soochi_mc_20", {}, {child("mcChaptersBtn", "mcChaptersBtn_30")}),
      child("mcPaypal_541", {}, paypal),
      tapped(child("mcBankDetails_556")),
      tapped(child("CreditsScreen", {},
                   {child("mcHead"), child("pic1"), child("pic2"), child("mcBg"), tapped(child("btnShareToFriends")),
                    tapped(child("btnRateUs")), tapped(child("btnSendFeedback")), tapped(child("btnOurWork")),
                    text("txtDebug")})),
      child("BarBgBookRow", {}, {text("txtPageNumber"), tapped(child("btnOpen")), tapped(child("btnDeleteBook"))}),
      tapped(child("AppIcon", {},
                   {child("mcIcons", "mcIcon_607", {Rule{"pic", {}, Need::Loader}}), text("txtLabel"), child("mcBg")})),
      child("mcBookMe_38", {},
            {mark, tapped(child("btnBookmarks")),
             child("mcWinBookList", {},
                   {tapped(child("btnAddBookMark")), tapped(child("btnRemoveBookmark")),
                    tapped(child("btnCloseBookMarkWin")), child("mcCon")})}),
      top,
      caption,
      child("mcKesrin_514", {}, {tapped(child("btnDownload"))}),
      child("mcDownlo2_58", {}, {tapped(child("btnDownload"))}),
      tapped(child(kPanelClass)),
  };
}

// ---------------------------------------------------------------------------

bool covers(const Placement& p, int frame) { return p.firstFrame <= frame && frame <= p.lastFrame; }

std::string inQuotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

std::string kindName(Kind k) {
  switch (k) {
    case Kind::Clip: return "clip";
    case Kind::Button: return "button";
    case Kind::Text: return "text";
    case Kind::Shape: return "shape";
    case Kind::Bitmap: return "bitmap";
    case Kind::Radio: return "radio";
    case Kind::Loader: return "loader";
  }
  return "?";
}

// Meant for a single run: the sets, the cache and the problem count are never cleared, so a second
// run would start from the findings of the first. The output stream and the text engine are
// borrowed and must outlive the object; the engine may be null.
class Checker {
 public:
  Checker(const fs::path& pack, std::ostream& out, rt::TextEngine* fonts)
      : pack_(pack), out_(out), fonts_(fonts), libFile_((pack / "library.json").string()) {}

  int run() {
    try {
      lib_.load(pack_);
    } catch (const rt::ContentError& e) {
      // A field "frames" with the problem "is negative" reads: field "frames": is negative. An
      // empty file or symbol falls back to library.json and a dash in the next step.
      std::string what = e.field.empty() ? e.problem : "field " + inQuotes(e.field) + ": " + e.problem;
      report(e.file.empty() ? libFile_ : e.file, e.symbol.empty() ? "-" : e.symbol, what);
      return 1;
    } catch (const std::exception& e) {
      report(libFile_, "-", std::string("cannot be loaded: ") + e.what());
      return 1;
    }
    // The order matters in two places. placed_ must be filled before checkStrips asks it, and
    // checkBook must set book_ before checkLayoutsOnPages, which without it reports every layout
    // as not placed. The other passes need only the loaded library.
    collectPlacedSymbols();
    checkRoot();
    checkBook();
    checkClassRules();
    checkLayoutsOnPages();
    checkHighlightClips();
    checkStrips();
    checkSounds();
    checkBitmaps();
    checkAppList();
    checkFonts();
    if (problems_ > 0) return 1;
    out_ << pack_.string() << ": content check passed: " << lib_.symbols().size() << " symbols, "
         << lib_.sounds().size() << " sounds, " << stripCatalogue().size() << " strip classes, "
         << layoutCatalogue().size() << " lesson layouts, " << qaCatalogue().size() << " question-and-answer layouts\n";
    return 0;
  }

 private:
  // --- reporting and look-ups -----------------------------------------------

  void report(const std::string& file, std::string_view symbol, const std::string& what) {
    // The whole line is the key, so a finding reached by several paths, such as a layout standing
    // on three pages, is printed and counted once. Text that carries a page number differs per
    // page and is printed for each.
    std::string line = file + ": " + std::string(symbol) + ": " + what;
    if (reported_.insert(line).second) {
      out_ << line << "\n";
      ++problems_;
    }
  }
  void problem(std::string_view symbol, const std::string& what) { report(libFile_, symbol, what); }

  // Callers take a null result as a symbol the library does not have.
  const SymbolDef* def(std::string_view name) const { return lib_.symbol(std::string(name)); }

  /// The placement named `name` on `frame` of `parent` (frame 0: on any frame).
  static const Placement* find(const SymbolDef& parent, std::string_view name, int frame = 0) {
    // The first match in the list wins. The pointer leads into the parent's own placements, which
    // stay put because the library is not changed after loading.
    for (const auto& p : parent.placements)
      if (p.name == name && (frame == 0 || covers(p, frame))) return &p;
    return nullptr;
  }

  // An empty result keeps a missing label apart from any frame number.
  static std::optional<int> labelFrame(const SymbolDef& d, std::string_view label) {
    for (const auto& [l, f] : d.labels)
      if (l == label) return f;
    return std::nullopt;
  }

  static std::string onPage(int page) { return "page " + std::to_string(page) + ": "; }

  /// End frames after frame 1 (frame 1 is the idle frame, not a segment end).
  static std::vector<int> endFrames(const SymbolDef& d) {
    // Keeps the order of scriptFrames, so checkStripFrames can still see an unsorted list. Script
    // frames 1, 38 and 93 give 38 and 93: segment 1 is frames 2 to 38, segment 2 is 39 to 93.
    std::vector<int> ends;
    for (int f : d.scriptFrames)
      if (f > 1) ends.push_back(f);
    return ends;
  }

  void collectPlacedSymbols() {
    // Notes each symbol that some placement uses, so checkStrips needs one look-up per class
    // instead of a search through the whole library.
    for (const auto& [name, d] : lib_.symbols())
      for (const auto& p : d.placements) placed_.insert(p.symbol);
  }

  // --- rules ------------------------------------------------------------------

  /// Checks `d` (the symbol `symbol`) against the labels, frames and children of `rule`.
  void checkShape(std::string_view symbol, const SymbolDef& d, const Rule& rule, int frame, const std::string& where) {
    for (auto label : rule.labels)
      if (!labelFrame(d, label)) problem(symbol, where + "label " + inQuotes(label) + " missing");
    if (rule.frames > 0 && d.frames != rule.frames)
      problem(symbol, where + "has " + std::to_string(d.frames) + " frames (expected exactly " +
                          std::to_string(rule.frames) + ")");
    // checkChild calls back here with the child's own symbol, so the two walk down the rules
    // together. The frame says where on this symbol the children must stand.
    for (const auto& c : rule.children) checkChild(symbol, d, c, frame, where);
  }

  /// Checks that `parent` holds the child `rule` (on `frame`, 0 for any) as the rule says.
  void checkChild(std::string_view parentName, const SymbolDef& parent, const Rule& rule, int frame,
                  const std::string& where) {
    // With a frame given, a child that stands only on other frames counts as missing.
    const Placement* p = find(parent, rule.name, frame);
    // Wording for the reports only. A rule with a class gives "of class mcPlay_10"; one without
    // leaves this empty, and the line then asks for a child of that name.
    std::string ofClass = rule.cls.empty() ? "" : "of class " + std::string(rule.cls);
    if (!p) {
      std::string expected = frame == 0 ? (ofClass.empty() ? "a child of that name" : ofClass)
                                        : "on frame " + std::to_string(frame) + (ofClass.empty() ? "" : ", " + ofClass);
      problem(parentName, where + "child " + inQuotes(rule.name) + " missing (expected " + expected + ")");
      return;
    }
    if (!rule.cls.empty() && p->symbol != rule.cls) {
      // Its children belong to another class; checking them would only repeat this line.
      problem(parentName, where + "child " + inQuotes(rule.name) + " is " + p->symbol + " (expected " + ofClass + ")");
      return;
    }
    // Works one way only: a hidden child passes where the rule does not ask for hiding.
    if (rule.hidden && p->visible)
      problem(parentName, where + "child " + inQuotes(rule.name) + " is visible (expected hidden)");
    const SymbolDef* d = def(p->symbol);
    if (!d) {
      problem(parentName, where + "child " + inQuotes(rule.name) + ": symbol " + inQuotes(p->symbol) + " missing");
      return;
    }
    checkNeed(parentName, rule, *d, where);
    if (rule.taps) expectTaps(parentName, where + "child " + inQuotes(rule.name), *d);
    // The child counts frames from its own 1, so the parent's frame means nothing below this point
    // and grandchildren are accepted on any frame. The location text is dropped as well, since the
    // report now names the child's symbol; a symbol checked from two places then gives the same
    // line, which is printed once.
    checkShape(p->symbol, *d, rule, 0, "");
  }

  void checkNeed(std::string_view parentName, const Rule& rule, const SymbolDef& d, const std::string& where) {
    // Shared wording for a child of the wrong kind; only the expected part differs.
    auto wrong = [&](const std::string& expected) {
      problem(parentName,
              where + "child " + inQuotes(rule.name) + " is a " + kindName(d.kind) + " (expected " + expected + ")");
    };
    switch (rule.need) {
      case Need::Any: break;
      case Need::Clip:
        if (d.kind != Kind::Clip) wrong("a clip");
        break;
      case Need::Text:
        if (d.kind != Kind::Text) wrong("a text field");
        break;
      case Need::Loader:
        if (d.kind != Kind::Loader) wrong("an image loader");
        break;
      // The tests stop at the first that fails, so a field gives at most one line here. A maxChars
      // of 0 counts as no limit; 3 passes, and 2 is reported because "007" would not fit.
      case Need::InputDigits:
        if (d.kind != Kind::Text)
          wrong("an input text field");
        else if (!d.input || d.restrict != "0-9")
          problem(parentName, where + "child " + inQuotes(rule.name) +
                                  " is not an input field restricted to digits (expected input, "
                                  "restrict \"0-9\")");
        else if (d.maxChars != 0 && d.maxChars < kPageEntryChars)
          problem(parentName, where + "child " + inQuotes(rule.name) + " holds at most " + std::to_string(d.maxChars) +
                                  " characters (expected room for at least " + std::to_string(kPageEntryChars) +
                                  ", as in \"007\")");
        break;
      case Need::Radio: {
        if (d.kind != Kind::Radio) {
          wrong("a radio button");
          break;
        }
        // Compiled once, on first use. regex_match needs the whole value to fit, so "10 USD" and
        // "2.50 USD" pass, while "10USD", "10. USD" and "USD 10" are reported.
        static const std::regex amount(R"([0-9]+(\.[0-9]+)? USD)");
        if (!std::regex_match(d.radioValue, amount))
          problem(parentName, where + "radio button " + inQuotes(rule.name) + " has the value " +
                                  inQuotes(d.radioValue) + " (expected an amount such as \"10 USD\")");
        break;
      }
    }
  }

  void checkClassRules() {
    // A class rule is looked up straight in the library, so it holds wherever the symbol is
    // placed. The chapter box gets a check of its own afterwards, because its children are
    // compared with chapterButtons() and not with rules.
    for (const auto& rule : classRules()) {
      const SymbolDef* d = def(rule.name);
      if (!d) {
        problem(rule.name, "symbol missing (expected a clip the code gives behaviour to)");
        continue;
      }
      if (rule.taps) expectTaps(rule.name, "", *d);
      checkShape(rule.name, *d, rule, 0, "");
    }
    if (const SymbolDef* box = def("mcChaptersBtn_30")) checkChapterButtons(*box);
  }

  // --- taps -------------------------------------------------------------------

  /// Reports `subject` (of `owner`; empty for the symbol itself) when no pointer
  /// can land on `d`, which the code listens to for taps, clicks or presses.
  void expectTaps(std::string_view owner, const std::string& subject, const SymbolDef& d) {
    // An empty reason means that a tap can land. Otherwise the reason starts with "is", so it
    // reads on after the subject or, when the subject is empty, after the owner's name.
    std::string why = whyNoTaps(d);
    if (why.empty()) return;
    problem(owner, (subject.empty() ? "" : subject + " ") + why +
                       " (expected a button, an input field or a clip holding art that can be hit, as the "
                       "code listens to it for taps)");
  }
  void expectTapsOf(std::string_view owner, const std::string& subject, const std::string& symbol) {
    // A symbol the library lacks is passed over, as there is no definition to judge.
    if (const SymbolDef* d = def(symbol)) expectTaps(owner, subject, *d);
  }

  /// Why an instance of `d` can never be a pointer target or hold one, as
  /// hit-testing decides (empty when it can): shapes, bitmaps and static text
  /// hand their hits to the parent, a button takes them where its hit state has
  /// art, and a clip where a visible child that is not a mask has art.
  std::string whyNoTaps(const SymbolDef& d) {
    switch (d.kind) {
      case Kind::Shape:
      case Kind::Bitmap: return "is a " + kindName(d.kind) + ", which takes no taps";
      case Kind::Text:
        if (!d.input) return "is a text field that is not an input, which takes no taps";
        return coversArt(d) ? "" : "is an input field with an empty box";
      case Kind::Loader: return "is an image loader, which takes no taps before its picture loads";
      case Kind::Radio: return "";
      case Kind::Button:
        return coversArt(d.hitState) ? "" : "is a button whose hit state " + inQuotes(d.hitState) + " covers nothing";
      case Kind::Clip:
        // A clip needs art on each of its frames, not just the first. One blank frame is enough
        // for a report, and the first such frame is named if the clip has several. The children
        // themselves are judged by their own first frame.
        for (int f = 1; f <= d.frames; ++f)
          if (!frameHasArt(d, f))
            return "is a clip with no art to hit" + (d.frames > 1 ? " on frame " + std::to_string(f) : "");
        return "";
    }
    return "";
  }

  /// Whether a pointer can land anywhere on the art of symbol `name` as built on its first frame.
  bool coversArt(const std::string& name) {
    // Remembered per symbol: shared symbols nest deeply, and each is asked often.
    auto known = covers_.find(name);
    if (known != covers_.end()) return known->second;
    const SymbolDef* d = def(name);
    // A name the library does not know counts as covering nothing, and that answer is remembered
    // too.
    bool result = d && coversArt(*d);
    covers_[name] = result;
    return result;
  }

  bool coversArt(const SymbolDef& d) {
    switch (d.kind) {
      case Kind::Shape:
        // One item with non-empty bounds is enough. The test goes by the bounds, not by the
        // outline drawn inside them.
        return std::any_of(d.shapeItems.begin(), d.shapeItems.end(),
                           [](const rt::ShapeItem& item) { return !item.bounds.empty(); });
      // Bitmaps and static text count here although whyNoTaps refuses them on their own: as
      // children they hand the hit to their clip, and that makes the clip a target.
      case Kind::Bitmap:
      case Kind::Text: return d.boxWidth > 0 && d.boxHeight > 0;
      case Kind::Radio: return true;
      // A loader has no picture until the program runs, so a clip holding nothing else is reported
      // as having no art.
      case Kind::Loader: return false;
      case Kind::Button: return coversArt(d.hitState);
      case Kind::Clip: return frameHasArt(d, 1);
    }
    return false;
  }

  /// Whether a visible child on `frame` of the clip `d`, not serving as a mask, has art to hit.
  bool frameHasArt(const SymbolDef& d, int frame) {
    // The masks are gathered first because a mask may be listed after the child it clips. The name
    // in p.mask refers to another instance on the same frame, which is left out below whatever art
    // it has.
    std::set<std::string> masks;
    for (const auto& p : d.placements)
      if (covers(p, frame) && !p.mask.empty()) masks.insert(p.mask);
    for (const auto& p : d.placements)
      if (covers(p, frame) && p.visible && !masks.count(p.name) && coversArt(p.symbol)) return true;
    return false;
  }

  // --- root -------------------------------------------------------------------

  void checkRoot() {
    // A wrong root name does not stop the pass: the clip is then looked up under the expected name
    // and checked all the same.
    if (lib_.rootSymbol() != kRootSymbol)
      problem(lib_.rootSymbol().empty() ? "-" : lib_.rootSymbol(),
              "root symbol is " + inQuotes(lib_.rootSymbol()) + " (expected " + inQuotes(kRootSymbol) + ")");
    const SymbolDef* root = def(kRootSymbol);
    if (!root) {
      problem(kRootSymbol, "symbol missing (expected the app's root clip)");
      return;
    }
    if (root->frames < kMainFrame)
      problem(kRootSymbol,
              "has " + std::to_string(root->frames) + " frames (expected at least " + std::to_string(kMainFrame) + ")");
    auto start = labelFrame(*root, "start");
    // A missing label settles the condition before *start is read.
    if (!start || *start < 1 || *start > kLastStartFrame)
      problem(kRootSymbol, "label \"start\" " + (start ? "on frame " + std::to_string(*start) : "missing") +
                               " (expected on one of frames 1 to 3)");
    auto main = labelFrame(*root, "main");
    // An empty optional is unequal to any number, so this one comparison catches a missing label
    // as well as a wrong frame.
    if (main != kMainFrame)
      problem(kRootSymbol,
              "label \"main\" " + (main ? "on frame " + std::to_string(*main) : "missing") + " (expected on frame 12)");

    // Frame 1 is checked in any case. A start label on frame 2 adds that frame, one on frame 1
    // adds nothing because the set holds it already, and one out of range was reported above and
    // is left out.
    std::set<int> startFrames{1};
    if (start && *start >= 1 && *start <= kLastStartFrame) startFrames.insert(*start);
    for (int f : startFrames)
      for (const auto& rule : startScreenRules()) checkChild(kRootSymbol, *root, rule, f, "");
    for (const auto& rule : mainScreenRules()) checkChild(kRootSymbol, *root, rule, kMainFrame, "");

    // The strip must stand on each frame of the root. The first gap or wrong class ends the loop,
    // so a strip missing from frames 5 to 20 gives one line and not sixteen.
    for (int f = 1; f <= root->frames; ++f) {
      const Placement* alif = find(*root, names::kAlphabetStrip, f);
      if (!alif) {
        problem(kRootSymbol, "child \"mcAlifBaTaSnd\" missing on frame " + std::to_string(f) +
                                 " (expected of class mcAlifSnd_16 on every frame)");
        break;
      }
      if (alif->symbol != "mcAlifSnd_16") {
        problem(kRootSymbol, "child \"mcAlifBaTaSnd\" is " + alif->symbol + " (expected of class mcAlifSnd_16)");
        break;
      }
    }
  }

  // --- book -------------------------------------------------------------------

  void checkBook() {
    const SymbolDef* book = def(kBookSymbol);
    if (!book) {
      problem(kBookSymbol, "symbol missing (expected the book, one page a frame)");
      return;
    }
    // Set only when the book exists. checkLayoutsOnPages tests it for null, and pageStrip relies
    // on that test.
    book_ = book;
    // The book has as many pages as its clip has frames; only the pages the
    // catalogue names (the scrollable ones) must be there.
    const int fewest = scrollablePages().back() + 1;
    // The last entry of scrollablePages() is taken as the highest page, so that list must be
    // ascending and not empty. If it ended in 40, the book would need at least 41 frames.
    if (book->frames < fewest)
      problem(kBookSymbol, "has " + std::to_string(book->frames) + " frames (expected at least " +
                               std::to_string(fewest) + " pages: page " + std::to_string(fewest - 1) +
                               " scrolls, and the last page holds the donation buttons)");
    for (const auto& chapter : chapterButtons()) {
      auto f = labelFrame(*book, chapter.label);
      if (!f)
        problem(kBookSymbol, "chapter label " + inQuotes(chapter.label) + " missing (expected for button " +
                                 std::string(chapter.button) + ")");
      else if (*f < 1 || *f > book->frames)
        problem(kBookSymbol, "chapter label " + inQuotes(chapter.label) + " on frame " + std::to_string(*f) +
                                 " (expected a page of the book)");
    }
    for (int page = 1; page <= book->frames; ++page) {
      bool scrolls = isScrollablePage(page);
      // The rule holds both ways: the content and its mask must both stand on a scrollable page,
      // and neither may stand on another page.
      for (auto name : {kScrollContent, kScrollMask}) {
        bool has = find(*book, name, page) != nullptr;
        if (scrolls && !has)
          problem(kBookSymbol,
                  onPage(page) + "child " + inQuotes(name) + " missing (expected on every scrollable page)");
        if (!scrolls && has)
          problem(kBookSymbol,
                  onPage(page) + "child " + inQuotes(name) + " present (expected only on the scrollable pages)");
      }
      // Presses on the content drag it.
      if (const Placement* content = scrolls ? find(*book, kScrollContent, page) : nullptr)
        expectTapsOf(kBookSymbol, onPage(page) + "child " + inQuotes(kScrollContent), content->symbol);
    }
    // On page 1 the content must be soochi_mc_20, the clip that holds mcChaptersBtn. This ties the
    // box examined by checkChapterButtons to the page that shows it.
    checkChild(kBookSymbol, *book, child(kScrollContent, "soochi_mc_20"), 1, onPage(1));
    // These four children are looked for on whichever frame is last, so adding a page at the end
    // of the book means placing them there.
    const int last = book->frames;
    for (const auto& rule : {tapped(child("btnPaypal")), tapped(child("btnBankTransfer")),
                             hiddenChild("mcPopup", "mcPaypal_541"), hiddenChild("mcPopup2", "mcBankDetails_556")})
      checkChild(kBookSymbol, *book, rule, last, onPage(last));
  }

  void checkChapterButtons(const SymbolDef& box) {
    // Counts by instance name, so that the two loops below can find missing, doubled and unknown
    // buttons after one pass over the placements.
    std::map<std::string, int> seen;
    for (const auto& p : box.placements) {
      ++seen[p.name];
      // Every child is listened to for presses and releases, chapter button or not.
      expectTapsOf("mcChaptersBtn_30", "child " + inQuotes(p.name), p.symbol);
    }
    for (const auto& chapter : chapterButtons()) {
      auto it = seen.find(std::string(chapter.button));
      if (it == seen.end())
        problem("mcChaptersBtn_30", "chapter button " + inQuotes(chapter.button) + " missing");
      else if (it->second > 1)
        problem("mcChaptersBtn_30", "chapter button " + inQuotes(chapter.button) + " placed " +
                                        std::to_string(it->second) + " times (expected once)");
    }
    for (const auto& [name, count] : seen) {
      // name is captured through an initialiser because a structured binding could not be captured
      // directly before C++20.
      bool isChapter = std::any_of(chapterButtons().begin(), chapterButtons().end(),
                                   [&name = name](const ChapterButton& c) { return c.button == name; });
      if (!isChapter)
        problem("mcChaptersBtn_30",
                "child " + inQuotes(name) + " is not a chapter button (expected only the 28 chapter buttons)");
    }
  }

  // --- layouts on pages -------------------------------------------------------

  void checkLayoutsOnPages() {
    // Collects the layout classes met on pages, to be held against both catalogues at the end.
    // With no book it stays empty, and each catalogued layout is reported.
    std::set<std::string> layoutsSeen;
    if (book_) {
      for (int page = 1; page <= book_->frames; ++page) {
        for (const auto& p : book_->placements) {
          // A placement that spans several pages is visited once for each, since scrolling and the
          // strips beside it can differ from page to page.
          if (!covers(p, page)) continue;
          const LayoutClass* layout = findLayoutClass(p.symbol);
          const QaClass* qa = findQaClass(p.symbol);
          if (!layout && !qa) continue;
          // Noted before the placement is judged, so a layout under a wrong instance name still
          // counts as placed.
          layoutsSeen.insert(p.symbol);
          bool guarded = layout ? layout->guarded : qa->guarded;
          checkLayoutPlacement(p, page, guarded);
          if (const SymbolDef* d = def(p.symbol)) {
            // A lesson layout needs the page number because its sound strips stand beside it in
            // the book. A question-and-answer layout is checked by its own children alone.
            if (layout)
              checkLayout(*layout, *d, page);
            else
              checkQa(*qa, *d);
          }
        }
      }
    }
    for (const auto& cls : layoutCatalogue())
      if (!layoutsSeen.count(std::string(cls.name)))
        problem(cls.name, "lesson layout not placed on any page (expected on at least one)");
    for (const auto& cls : qaCatalogue())
      if (!layoutsSeen.count(std::string(cls.name)))
        problem(cls.name, "question-and-answer layout not placed on any page (expected on at least one)");
  }

  void checkLayoutPlacement(const Placement& p, int page, bool guarded) {
    bool scrolls = isScrollablePage(page);
    // Only a guarded layout is tied to scrollable pages; one without the guard may stand on either
    // kind.
    if (guarded && !scrolls)
      problem(p.symbol, onPage(page) +
                            "guarded layout on a page that does not scroll (expected only on "
                            "the scrollable pages)");
    // The instance name depends on the page and not on the layout: kScrollContent where the page
    // scrolls, kLayoutInstance elsewhere.
    std::string_view want = scrolls ? kScrollContent : kLayoutInstance;
    if (p.name != want)
      problem(kBookSymbol, onPage(page) + "layout " + p.symbol + " stands as " + inQuotes(p.name) + " (expected " +
                               inQuotes(want) + ")");
  }

  void checkLayout(const LayoutClass& cls, const SymbolDef& d, int page) {
    // This loop reports the children that are missing. The blocks after it pass over a child they
    // cannot find instead of reporting it again.
    for (const auto& name : layoutChildNames(cls)) {
      const Placement* c = find(d, name);
      if (!c) {
        problem(cls.name, "child " + inQuotes(name) + " missing (expected by the layout)");
        continue;
      }
      if (name == kTranslationPanel) {
        if (c->symbol != kPanelClass)
          problem(cls.name, "child " + inQuotes(name) + " is " + c->symbol + " (expected of class " +
                                std::string(kPanelClass) + ")");
        if (c->visible) problem(cls.name, "child " + inQuotes(name) + " is visible (expected hidden)");
      }
    }
    for (const auto& ind : cls.ownIndicators)
      if (const Placement* c = find(d, ind.name)) expectStripClass(cls.name, *c, StripKind::Indicator);
    // Buttons with the action NoHandler need not take taps, so they are left out.
    for (const auto& b : cls.buttons)
      if (b.action != ButtonAction::NoHandler)
        if (const Placement* c = find(d, b.name)) expectTapsOf(cls.name, "child " + inQuotes(b.name), c->symbol);

    for (const auto& container : cls.containers) {
      const Placement* box = find(d, container.name);
      if (!box) continue;
      const SymbolDef* boxDef = def(box->symbol);
      if (!boxDef) continue;
      // Collected before any strip is looked at, because the same labels are checked against the
      // page's strip and then against each indicator paired with it.
      std::vector<std::pair<std::string, std::string>> labels;  // label, button
      for (const auto& b : boxDef->placements) {
        const SymbolDef* bd = def(b.symbol);
        // Unnamed children, unknown symbols and things other than buttons are skipped, since a
        // label is derived only from the name of a button.
        if (b.name.empty() || !bd || bd->kind != Kind::Button) continue;
        labels.emplace_back(labelFromButtonName(b.name), b.name);
        expectTaps(cls.name, "container " + std::string(container.name) + " button " + inQuotes(b.name), *bd);
      }
      if (labels.empty())
        problem(cls.name, "container " + inQuotes(container.name) + " holds no buttons (expected segment buttons)");
      const Placement* strip = pageStrip(cls, container.strip, page);
      for (const auto& [label, button] : labels) {
        std::string by = "container " + std::string(container.name) + " button " + button;
        if (strip) expectLabel(*strip, label, cls.name, by, page);
        // An indicator inside the layout is paired through the strip's instance name. It must
        // carry the same labels as that strip, so each button is checked against both.
        for (const auto& ind : cls.ownIndicators)
          if (ind.pairedStrip == container.strip)
            if (const Placement* own = find(d, ind.name)) expectLabel(*own, label, cls.name, by, page);
      }
    }
    // These buttons state their label and strip outright, where a container button's label is
    // worked out from its name. A button with an empty label needs no strip here.
    for (const auto& b : cls.buttons)
      if (!b.label.empty())
        if (const Placement* strip = pageStrip(cls, b.strip, page))
          expectLabel(*strip, std::string(b.label), cls.name, "button " + std::string(b.name), page);
  }

  /// The strip `name` of the book on `page`, reported when the layout needs it and it is missing.
  const Placement* pageStrip(const LayoutClass& cls, std::string_view name, int page) {
    // Needs book_ to be set, which holds because this is reached only from the walk over the
    // book's pages.
    const Placement* p = find(*book_, name, page);
    if (!p) {
      problem(kBookSymbol,
              onPage(page) + "child " + inQuotes(name) + " missing (expected by layout " + std::string(cls.name) + ")");
      return nullptr;
    }
    // A strip of the wrong class is reported but still returned, so its labels are checked too.
    // Null is returned only for a strip absent from the page.
    expectStripClass(kBookSymbol, *p, StripKind::Sound);
    return p;
  }

  void expectStripClass(std::string_view owner, const Placement& p, StripKind kind) {
    const StripClass* sc = findStripClass(p.symbol);
    if (!sc) {
      problem(owner, "strip " + inQuotes(p.name) + " is " + p.symbol + " (expected one of the strip classes)");
      return;
    }
    // The alphabet strip fits neither case: mcAlifSnd_16 standing where a sound strip is wanted is
    // reported, because its kind is Alphabet.
    bool ok = kind == StripKind::Indicator ? sc->kind == StripKind::Indicator : sc->kind == StripKind::Sound;
    if (!ok)
      problem(owner, "strip " + inQuotes(p.name) + " is " + p.symbol + " (expected " +
                         (kind == StripKind::Indicator ? "an indicator" : "a sound") + " strip class)");
  }

  /// The strip placed as `strip` must carry `label` at the start of a segment.
  void expectLabel(const Placement& strip, const std::string& label, std::string_view layout, const std::string& by,
                   int page) {
    const SymbolDef* d = def(strip.symbol);
    // One line per strip class and label: the first user found names the need.
    if (!d || checkedLabels_.count({strip.symbol, label})) return;
    checkedLabels_.insert({strip.symbol, label});
    auto f = labelFrame(*d, label);
    std::string context = "(expected by " + std::string(layout) + " " + by + " on page " + std::to_string(page) +
                          ", as " + strip.name + ")";
    if (!f) {
      problem(strip.symbol, "label " + inQuotes(label) + " missing " + context);
      return;
    }
    // Segment 1 begins on frame 2, each later one on the frame after an end. The last end is left
    // out because no segment follows it: ends 38, 93 and 421 allow a label on 2, 39 or 94, but not
    // on 422.
    std::vector<int> ends = endFrames(*d);
    bool segmentStart = *f == 2;
    for (size_t i = 0; i + 1 < ends.size(); ++i) segmentStart = segmentStart || *f == ends[i] + 1;
    if (!segmentStart)
      problem(strip.symbol,
              "label " + inQuotes(label) + " on frame " + std::to_string(*f) + " does not begin a segment " + context);
  }

  void checkQa(const QaClass& cls, const SymbolDef& d) {
    // Heading first, then question and answer in turn. The three pairs of q14_503 ask for btnHead
    // and btnQ1, btnAns1 up to btnQ3, btnAns3.
    std::vector<std::string> names{std::string(kQaHeadingButton)};
    for (int k = 1; k <= static_cast<int>(cls.pairs.size()); ++k) {
      names.push_back(qaQuestionButton(k));
      names.push_back(qaAnswerButton(k));
    }
    for (const auto& name : names) {
      const Placement* p = find(d, name);
      if (!p)
        problem(cls.name, "child " + inQuotes(name) + " missing (expected a button)");
      else
        expectTapsOf(cls.name, "child " + inQuotes(name), p->symbol);
    }
  }

  /// Heading highlights are started from frame 2, so they need at least two frames.
  void checkHighlightClips() {
    for (const auto& [name, d] : lib_.symbols())
      for (const auto& p : d.placements) {
        // The two names are looked for in every symbol of the library, and a problem is filed
        // under the symbol that holds the highlight, not the highlight's own.
        if (p.name != kHeadHighlight && p.name != "mcHeadSndIndicator") continue;
        const SymbolDef* h = def(p.symbol);
        // An unknown symbol is passed over. Anything but a clip is reported whatever its frame
        // count.
        if (h && (h->kind != Kind::Clip || h->frames < 2))
          problem(name, "highlight " + inQuotes(p.name) + " (" + p.symbol + ") has " + std::to_string(h->frames) +
                            " frame(s) (expected a clip of at least 2 frames)");
      }
  }

  // --- strips -----------------------------------------------------------------

  void checkStrips() {
    for (const auto& cls : stripCatalogue()) {
      const SymbolDef* d = def(cls.name);
      if (!d) {
        problem(cls.name, "strip class missing (expected a clip of " + std::to_string(cls.segments) + " segments)");
        continue;
      }
      if (!placed_.count(std::string(cls.name)))
        problem(cls.name, "strip class not placed anywhere (expected on at least one page or screen)");
      checkStripFrames(cls, *d);
      checkStripRecording(cls, *d);
      // The comparison starts from the indicator only, so a pair is checked once although both
      // classes name each other.
      if (cls.kind == StripKind::Indicator && !cls.twin.empty())
        if (const SymbolDef* twin = def(cls.twin)) checkTwin(cls, *d, *twin);
    }
  }

  void checkStripFrames(const StripClass& cls, const SymbolDef& d) {
    std::vector<int> ends = endFrames(d);
    // The count has to match before going on: the fixed ends below are read at index segment - 1,
    // which stays inside the list only if it has cls.segments entries.
    if (static_cast<int>(ends.size()) != cls.segments) {
      problem(cls.name, "has " + std::to_string(ends.size()) + " segments (expected " + std::to_string(cls.segments) +
                            ": end frames after frame 1 in scriptFrames)");
      return;
    }
    // is_sorted accepts equal neighbours, so a list such as 38, 93, 93 is caught only by
    // adjacent_find.
    if (!std::is_sorted(ends.begin(), ends.end()) || std::adjacent_find(ends.begin(), ends.end()) != ends.end()) {
      problem(cls.name, "end frames are not strictly ascending (expected f1 < f2 < ... < fn)");
      return;
    }
    if (ends.back() > d.frames)
      problem(cls.name, "last end frame " + std::to_string(ends.back()) + " lies beyond its " +
                            std::to_string(d.frames) + " frames");
    for (const auto& fixed : cls.fixedEnds) {
      int actual = ends[fixed.segment - 1];
      if (actual != fixed.frame)
        problem(cls.name, "segment " + std::to_string(fixed.segment) + " ends on frame " + std::to_string(actual) +
                              " (expected " + std::to_string(fixed.frame) + ")");
    }
    if (cls.lengths) checkSegmentLengths(cls, ends);
  }

  /// Every segment within the catalogue's range, and the range's two ends
  /// reached: the figures are the strip's own, not loose bounds.
  void checkSegmentLengths(const StripClass& cls, const std::vector<int>& ends) {
    const SegmentLengths& range = *cls.lengths;
    std::string expected = " (expected segments " + std::to_string(range.shortest) + " to " +
                           std::to_string(range.longest) + " frames long)";
    // previous starts at the idle frame, which belongs to no segment. A first end on 36 then gives
    // 36 - 1 = 35 frames, namely 2 to 36.
    int previous = 1, shortest = 0, longest = 0;
    bool outside = false;  // one line for the first segment out of range is enough
    for (size_t i = 0; i < ends.size(); ++i) {
      int length = ends[i] - previous;
      previous = ends[i];
      // The exchange runs only for a segment out of range, as && stops before it otherwise. It
      // returns the old flag: false the first time, which reports, and true from then on.
      if ((length < range.shortest || length > range.longest) && !std::exchange(outside, true))
        problem(cls.name, "segment " + std::to_string(i + 1) + " ends on frame " + std::to_string(ends[i]) + ", " +
                              std::to_string(length) + " frames long" + expected);
      // The first length is taken as it is, since a minimum starting from 0 would stay 0.
      shortest = i == 0 ? length : std::min(shortest, length);
      longest = std::max(longest, length);
    }
    if (ends.empty()) return;
    // Lengths beyond the range were reported in the loop; these two tests ask whether its ends are
    // reached. With a range of 35 to 65, segments of 40 to 60 frames pass the loop and fail both
    // tests.
    if (shortest > range.shortest)
      problem(cls.name, "shortest segment is " + std::to_string(shortest) + " frames long" + expected);
    if (longest < range.longest)
      problem(cls.name, "longest segment is " + std::to_string(longest) + " frames long" + expected);
  }

  void checkStripRecording(const StripClass& cls, const SymbolDef& d) {
    // A recording is forbidden on an indicator and required on the other kinds, the alphabet strip
    // included, where it must also be known to the library.
    if (cls.kind == StripKind::Indicator) {
      if (!d.recording.empty())
        problem(cls.name, "indicator strip carries the recording " + inQuotes(d.recording) + " (expected none)");
      return;
    }
    if (d.recording.empty())
      problem(cls.name, "no recording (expected a sound laid along its frames)");
    else if (!lib_.soundDef(d.recording))
      problem(cls.name, "recording " + inQuotes(d.recording) + " is not among the sounds");
  }

  static std::set<std::string> labelNames(const SymbolDef& d) {
    std::set<std::string> out;
    // The frames are left out, because twins may begin a segment on different frames where the
    // catalogue fixes different ends.
    for (const auto& [l, f] : d.labels) out.insert(l);
    return out;
  }

  void checkTwin(const StripClass& cls, const SymbolDef& indicator, const SymbolDef& sound) {
    std::vector<int> mine = endFrames(indicator), theirs = endFrames(sound);
    if (mine.size() != theirs.size())
      problem(cls.name, "has " + std::to_string(mine.size()) + " segments, its twin " + std::string(cls.twin) + " " +
                            std::to_string(theirs.size()) + " (expected the same)");
    auto a = labelNames(indicator), b = labelNames(sound);
    if (a != b) {
      std::vector<std::string> onlyMine, onlyTheirs;
      // set_difference needs sorted input, which std::set provides. In the report a plus marks a
      // label only the indicator has, a minus one only the sound strip has.
      std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(onlyMine));
      std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(onlyTheirs));
      std::string detail;
      for (const auto& l : onlyMine) detail += " +" + inQuotes(l);
      for (const auto& l : onlyTheirs) detail += " -" + inQuotes(l);
      problem(cls.name, "labels differ from its twin " + std::string(cls.twin) + ":" + detail +
                            " (expected the same segment labels)");
    }
    // Differing counts were reported above. The segments both strips have are still compared, and
    // the shorter list bounds the loop.
    size_t n = std::min(mine.size(), theirs.size());
    for (size_t i = 0; i < n; ++i) {
      int k = static_cast<int>(i) + 1;
      // Segments with a fixed end are left to checkStripFrames, so segment 17 of
      // NAMAZ_SND1indi_505 may end on 13905 while its twin ends on 13917.
      if (twinEndFrameMustMatch(cls, k) && mine[i] != theirs[i]) {
        problem(cls.name, "segment " + std::to_string(k) + " ends on frame " + std::to_string(mine[i]) + " (expected " +
                              std::to_string(theirs[i]) + ", as its twin " + std::string(cls.twin) + ")");
      }
    }
  }

  // --- sounds and files -------------------------------------------------------

  void checkSounds() {
    // Two directions are checked: each name the code plays must be a sound of the library, and
    // then each sound of the library must have a file that opens, whether or not the code names
    // it.
    for (const auto& name : namedSoundAssets())
      if (!lib_.soundDef(name)) problem(name, "sound asset missing (expected among the sounds)");
    for (const auto& [name, s] : lib_.sounds()) {
      fs::path file = pack_ / s.file;
      if (!fs::is_regular_file(file)) {
        report(file.string(), name, "file missing (expected the recording of sound " + inQuotes(name) + ")");
        continue;
      }
      std::string why = decodeProblem(file);
      if (!why.empty()) report(file.string(), name, why);
    }
  }

  /// Opens the file with libsndfile and reads its first block; empty when it decodes.
  static std::string decodeProblem(const fs::path& file) {
    // libsndfile expects the format field to be zero when a file is opened for reading, hence the
    // empty braces.
    SF_INFO info{};
    SNDFILE* sf = sf_open(file.c_str(), SFM_READ, &info);
    // Without a handle, sf_strerror(nullptr) gives the reason for the failed open. Once the file
    // is open, the error is read from the handle, and that has to happen before sf_close.
    if (!sf) return std::string("cannot be decoded: ") + sf_strerror(nullptr) + " (expected OGG Vorbis)";
    std::string why;
    if (info.frames <= 0 || info.channels <= 0 || info.samplerate <= 0) {
      why = "holds no samples (expected a recording)";
    } else {
      // sf_readf_float counts frames and not single samples, so a stereo file needs 2048 floats
      // for 1024 frames. A recording shorter than the block passes, since any count above 0 will
      // do.
      std::vector<float> block(static_cast<size_t>(1024) * info.channels);
      if (sf_readf_float(sf, block.data(), 1024) <= 0)
        why = std::string("cannot be decoded: ") + sf_strerror(sf) + " (expected OGG Vorbis)";
    }
    sf_close(sf);
    return why;
  }

  void checkBitmaps() {
    for (const auto& [name, d] : lib_.symbols())
      if (d.kind == Kind::Bitmap && !fs::is_regular_file(pack_ / d.file))
        report((pack_ / d.file).string(), name, "image file missing (expected a PNG in the pack)");
  }

  void checkAppList() {
    fs::path file = pack_ / "self_advert" / "app_list.xml";
    std::string where = file.string();
    // Binary mode leaves the bytes as they are, so the byte-order mark and the offset of a parse
    // error agree with the file.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      report(where, "-", "file missing (expected the more-apps data file)");
      return;
    }
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static const std::string bom = "\xEF\xBB\xBF";
    // compare shortens the range to what is there, so an empty file is simply unequal. A missing
    // mark does not stop the checks that follow.
    if (data.compare(0, bom.size(), bom) != 0)
      report(where, "-", "does not begin with a UTF-8 byte-order mark (expected EF BB BF first)");
    // Steps over the mark if there is one, so the search for a declaration starts at the text in
    // both cases.
    size_t body = data.compare(0, bom.size(), bom) == 0 ? bom.size() : 0;
    size_t firstTag = data.find_first_not_of(" \t\r\n", body);
    if (firstTag != std::string::npos && data.compare(firstTag, 5, "<?xml") == 0)
      report(where, "-", "carries an XML declaration (expected none)");

    pugi::xml_document doc;
    // parse_default keeps CDATA sections as nodes of their own and drops text that is only white
    // space. The test of app_url below relies on both.
    pugi::xml_parse_result parsed = doc.load_buffer(data.data(), data.size(), pugi::parse_default);
    if (!parsed) {
      report(where, "-",
             std::string("is not well-formed XML: ") + parsed.description() + " at offset " +
                 std::to_string(parsed.offset));
      return;
    }
    pugi::xml_node root = doc.document_element();
    if (std::string(root.name()) != "root") {
      report(where, root.name(), "root element is " + inQuotes(root.name()) + " (expected \"root\")");
      return;
    }
    int index = 0;
    for (pugi::xml_node app : root.children("app")) {
      // Raised before any check, so "app 3" in a report is the third app element even if an
      // earlier one was cut short by the continue.
      ++index;
      std::string entry = "app " + std::to_string(index);
      // pugixml gives an empty string for an absent attribute, so one test covers both missing and
      // empty.
      for (const char* attr : {"title", "type", "logo"})
        if (std::string(app.attribute(attr).value()).empty())
          report(where, entry, "attribute " + inQuotes(attr) + " missing or empty");
      std::string logo = app.attribute("logo").value();
      if (!logo.empty() && !fs::is_regular_file(pack_ / logo))
        report(where, entry, "logo " + inQuotes(logo) + " missing (expected a PNG in the pack)");
      pugi::xml_node url = app.child("app_url");
      if (!url) {
        report(where, entry, "element \"app_url\" missing");
        continue;
      }
      // Only the first child counts. Plain text there and an empty section are both reported; an
      // empty app_url has a null first child, whose type fails the test as well.
      pugi::xml_node cdata = url.first_child();
      if (cdata.type() != pugi::node_cdata || std::string(cdata.value()).empty())
        report(where, entry, "app_url is not a CDATA section (expected <![CDATA[address]]>)");
    }
  }

  void checkFonts() {
    // Without a text engine no font can be asked for, so the pass is left out and the run can
    // still succeed.
    if (!fonts_) return;
    std::map<std::string, std::string> families;  // family -> first symbol naming it
    for (const auto& [name, d] : lib_.symbols())
      if ((d.kind == Kind::Text || d.kind == Kind::Radio) && !d.textStyle.font.empty())
        families.emplace(d.textStyle.font, name);
    // emplace kept the first symbol seen for each family, so a missing font used by many symbols
    // gives one line.
    for (const auto& [family, symbol] : families)
      if (!fonts_->hasFont(family))
        problem(symbol,
                "font family " + inQuotes(family) + " not available (expected installed, found through fontconfig)");
  }

  fs::path pack_;
  std::ostream& out_;
  rt::TextEngine* fonts_;
  std::string libFile_;
  rt::Library lib_;
  // Points into lib_; null until checkBook has found the book.
  const SymbolDef* book_ = nullptr;
  std::set<std::string> placed_;
  // Lines already printed; problems_ grows only when this set does.
  std::set<std::string> reported_;
  // Pairs of strip symbol and label, without the page or the instance name.
  std::set<std::pair<std::string, std::string>> checkedLabels_;
  std::map<std::string, bool> covers_;  // symbol -> whether its art can be hit
  int problems_ = 0;
};

}  // namespace

int checkContent(const std::filesystem::path& pack, std::ostream& out, rt::TextEngine* fonts) {
  // A new Checker for each call, so nothing is carried over from one pack to the next.
  return Checker(pack, out, fonts).run();
}

}  // namespace vt
