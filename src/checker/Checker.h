#pragma once
// Inside the content checker: the one class whose members the rule files
// define (ContentChecker.cpp runs them and reports), the nested data a child
// rule is written in, and the look-ups every rule family shares. Nothing
// outside src/checker includes this; the checker's face is ContentChecker.h.

#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogue/ContentNames.h"
#include "catalogue/LayoutCatalogue.h"
#include "catalogue/QaCatalogue.h"
#include "catalogue/StripCatalogue.h"
#include "platform/content/Library.h"

namespace rt {
class TextEngine;
}

namespace vt::checker {

namespace fs = std::filesystem;
using rt::Placement;
using rt::SymbolDef;
using Kind = rt::SymbolDef::Kind;

inline constexpr std::string_view kRootSymbol = names::kRootSymbol;
inline constexpr std::string_view kBookSymbol = names::kBookSymbol;
inline constexpr int kMainFrame = names::kMainFrame;
inline constexpr int kLastStartFrame = names::kLastStartScreenFrame;
// The page entry must take a page written with leading zeros, such as "007".
inline constexpr int kPageEntryChars = 3;

// ---------------------------------------------------------------------------
// What the code expects of an authored symbol, as nested data: a child rule
// names an instance, optionally its class, what kind of thing it must be,
// whether it is authored hidden, whether the code listens to it for taps or
// presses, the labels and frame count of its symbol, and the rules for its own
// children.

enum class Need { Any, Text, InputDigits, Radio, Loader, Clip };

struct Rule {
  std::string_view name;  // instance name; for a class rule, the symbol name
  std::string_view cls = {};
  Need need = Need::Any;
  bool hidden = false;
  bool taps = false;
  std::vector<std::string_view> labels = {};
  int frames = 0;  // exact frame count, 0 for any
  std::vector<Rule> children = {};
};

inline Rule child(std::string_view name, std::string_view cls = {}, std::vector<Rule> children = {}) {
  Rule r{name, cls};
  r.children = std::move(children);
  return r;
}
inline Rule text(std::string_view name) { return Rule{name, {}, Need::Text}; }
inline Rule hiddenChild(std::string_view name, std::string_view cls, std::vector<Rule> children = {}) {
  Rule r = child(name, cls, std::move(children));
  r.hidden = true;
  return r;
}
// The code listens to this instance (or, for a class rule, to every instance of
// the class) for taps, clicks or presses, so a pointer must be able to land on it.
inline Rule tapped(Rule r) {
  r.taps = true;
  return r;
}

// ---------------------------------------------------------------------------

inline bool covers(const Placement& p, int frame) { return p.firstFrame <= frame && frame <= p.lastFrame; }

inline std::string inQuotes(std::string_view s) {
  std::string quoted;
  quoted.reserve(s.size() + 2);
  quoted += '"';
  quoted += s;
  quoted += '"';
  return quoted;
}

inline std::string kindName(Kind k) {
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

/// The placement named `name` on `frame` of `parent` (frame 0: on any frame).
inline const Placement* find(const SymbolDef& parent, std::string_view name, int frame = 0) {
  for (const auto& p : parent.placements)
    if (p.name == name && (frame == 0 || covers(p, frame))) return &p;
  return nullptr;
}

inline std::optional<int> labelFrame(const SymbolDef& d, std::string_view label) {
  for (const auto& [l, f] : d.labels)
    if (l == label) return f;
  return std::nullopt;
}

inline std::string onPage(int page) { return "page " + std::to_string(page) + ": "; }

/// End frames after frame 1 (frame 1 is the idle frame, not a segment end).
inline std::vector<int> endFrames(const SymbolDef& d) {
  std::vector<int> ends;
  for (int f : d.scriptFrames)
    if (f > 1) ends.push_back(f);
  return ends;
}

// ---------------------------------------------------------------------------

/// One run of the checker over one pack. Each rule family's members live in
/// the file named for it.
class Checker {
 public:
  Checker(const fs::path& pack, std::ostream& out, rt::TextEngine* fonts);

  int run();

 private:
  // --- reporting and look-ups (ContentChecker.cpp) ---------------------------
  void report(const std::string& file, std::string_view symbol, const std::string& what);
  void problem(std::string_view symbol, const std::string& what);
  const SymbolDef* def(std::string_view name) const;
  void collectPlacedSymbols();

  // --- child rules and the classes the code gives behaviour to (SymbolRules.cpp)
  void checkShape(std::string_view symbol, const SymbolDef& d, const Rule& rule, int frame, const std::string& where);
  void checkChild(std::string_view parentName, const SymbolDef& parent, const Rule& rule, int frame,
                  const std::string& where);
  void checkNeed(std::string_view parentName, const Rule& rule, const SymbolDef& d, const std::string& where);
  void checkClassRules();

  // --- taps (TapRules.cpp) ------------------------------------------------------
  void expectTaps(std::string_view owner, const std::string& subject, const SymbolDef& d);
  void expectTapsOf(std::string_view owner, const std::string& subject, const std::string& symbol);
  std::string whyNoTaps(const SymbolDef& d);
  bool coversArt(const std::string& name);
  bool coversArt(const SymbolDef& d);
  bool frameHasArt(const SymbolDef& d, int frame);

  // --- root (RootRules.cpp) -----------------------------------------------------
  void checkRoot();

  // --- book (BookRules.cpp) -----------------------------------------------------
  void checkBook();
  void checkChapterButtons(const SymbolDef& box);

  // --- layouts on pages (LayoutRules.cpp) ---------------------------------------
  void checkLayoutsOnPages();
  void checkLayoutPlacement(const Placement& p, int page, bool guarded);
  void checkLayout(const LayoutClass& cls, const SymbolDef& d, int page);
  const Placement* pageStrip(const LayoutClass& cls, std::string_view name, int page);
  void expectStripClass(std::string_view owner, const Placement& p, StripKind kind);
  void expectLabel(const Placement& strip, const std::string& label, std::string_view layout, const std::string& by,
                   int page);
  void checkQa(const QaClass& cls, const SymbolDef& d);
  void checkHighlightClips();

  // --- strips (StripRules.cpp) --------------------------------------------------
  void checkStrips();
  void checkStripFrames(const StripClass& cls, const SymbolDef& d);
  void checkSegmentLengths(const StripClass& cls, const std::vector<int>& ends);
  void checkStripRecording(const StripClass& cls, const SymbolDef& d);
  void checkTwin(const StripClass& cls, const SymbolDef& indicator, const SymbolDef& sound);

  // --- sounds, images and fonts (MediaRules.cpp) --------------------------------
  void checkSounds();
  void checkBitmaps();
  void checkFonts();

  // --- the more-apps data file (AppListRules.cpp) -------------------------------
  void checkAppList();

  // --- the words a recording says and the objects it names (WordTimingRules.cpp)
  void checkWordTimings();
  std::string missingOnPath(const std::string& symbol, const std::string& path) const;

  fs::path pack_;
  std::ostream& out_;
  rt::TextEngine* fonts_;
  std::string libFile_;
  rt::Library lib_;
  const SymbolDef* book_ = nullptr;
  std::set<std::string> placed_;
  std::set<std::string> reported_;
  std::set<std::pair<std::string, std::string>> checkedLabels_;
  std::map<std::string, bool> covers_;  // symbol -> whether its art can be hit
  int problems_ = 0;
};

}  // namespace vt::checker
