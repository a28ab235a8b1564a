// The lesson and question-and-answer layouts on the book's pages: where they
// stand, their children and buttons, and the labels each button starts on the
// strips of its page; and the heading highlights.
#include "checker/Checker.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/ChapterCatalogue.h"

namespace vt::checker {

void Checker::checkLayoutsOnPages() {
  std::set<std::string> layoutsSeen;
  if (book_) {
    for (int page = 1; page <= book_->frames; ++page) {
      for (const auto& p : book_->placements) {
        if (!covers(p, page)) continue;
        const LayoutClass* layout = findLayoutClass(p.symbol);
        const QaClass* qa = findQaClass(p.symbol);
        if (!layout && !qa) continue;
        layoutsSeen.insert(p.symbol);
        bool guarded = layout ? layout->guarded : qa->guarded;
        checkLayoutPlacement(p, page, guarded);
        if (const SymbolDef* d = def(p.symbol)) {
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

void Checker::checkLayoutPlacement(const Placement& p, int page, bool guarded) {
  bool scrolls = isScrollablePage(page);
  if (guarded && !scrolls)
    problem(p.symbol, onPage(page) +
                          "guarded layout on a page that does not scroll (expected only on "
                          "the scrollable pages)");
  std::string_view want = scrolls ? kScrollContent : kLayoutInstance;
  if (p.name != want)
    problem(kBookSymbol, onPage(page) + "layout " + p.symbol + " stands as " + inQuotes(p.name) + " (expected " +
                             inQuotes(want) + ")");
}

void Checker::checkLayout(const LayoutClass& cls, const SymbolDef& d, int page) {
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
  for (const auto& b : cls.buttons)
    if (b.action != ButtonAction::NoHandler)
      if (const Placement* c = find(d, b.name)) expectTapsOf(cls.name, "child " + inQuotes(b.name), c->symbol);

  for (const auto& container : cls.containers) {
    const Placement* box = find(d, container.name);
    if (!box) continue;
    const SymbolDef* boxDef = def(box->symbol);
    if (!boxDef) continue;
    std::vector<std::pair<std::string, std::string>> labels;  // label, button
    for (const auto& b : boxDef->placements) {
      const SymbolDef* bd = def(b.symbol);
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
      for (const auto& ind : cls.ownIndicators)
        if (ind.pairedStrip == container.strip)
          if (const Placement* own = find(d, ind.name)) expectLabel(*own, label, cls.name, by, page);
    }
  }
  for (const auto& b : cls.buttons)
    if (!b.label.empty())
      if (const Placement* strip = pageStrip(cls, b.strip, page))
        expectLabel(*strip, std::string(b.label), cls.name, "button " + std::string(b.name), page);
}

/// The strip `name` of the book on `page`, reported when the layout needs it and it is missing.
const Placement* Checker::pageStrip(const LayoutClass& cls, std::string_view name, int page) {
  const Placement* p = find(*book_, name, page);
  if (!p) {
    problem(kBookSymbol,
            onPage(page) + "child " + inQuotes(name) + " missing (expected by layout " + std::string(cls.name) + ")");
    return nullptr;
  }
  expectStripClass(kBookSymbol, *p, StripKind::Sound);
  return p;
}

void Checker::expectStripClass(std::string_view owner, const Placement& p, StripKind kind) {
  const StripClass* sc = findStripClass(p.symbol);
  if (!sc) {
    problem(owner, "strip " + inQuotes(p.name) + " is " + p.symbol + " (expected one of the strip classes)");
    return;
  }
  bool ok = kind == StripKind::Indicator ? sc->kind == StripKind::Indicator : sc->kind == StripKind::Sound;
  if (!ok)
    problem(owner, "strip " + inQuotes(p.name) + " is " + p.symbol + " (expected " +
                       (kind == StripKind::Indicator ? "an indicator" : "a sound") + " strip class)");
}

/// The strip placed as `strip` must carry `label` at the start of a segment.
void Checker::expectLabel(const Placement& strip, const std::string& label, std::string_view layout,
                          const std::string& by, int page) {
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
  std::vector<int> ends = endFrames(*d);
  bool segmentStart = *f == 2;
  for (size_t i = 0; i + 1 < ends.size(); ++i) segmentStart = segmentStart || *f == ends[i] + 1;
  if (!segmentStart)
    problem(strip.symbol,
            "label " + inQuotes(label) + " on frame " + std::to_string(*f) + " does not begin a segment " + context);
}

void Checker::checkQa(const QaClass& cls, const SymbolDef& d) {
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
void Checker::checkHighlightClips() {
  for (const auto& [name, d] : lib_.symbols())
    for (const auto& p : d.placements) {
      if (p.name != kHeadHighlight && p.name != "mcHeadSndIndicator") continue;
      const SymbolDef* h = def(p.symbol);
      if (h && (h->kind != Kind::Clip || h->frames < 2))
        problem(name, "highlight " + inQuotes(p.name) + " (" + p.symbol + ") has " + std::to_string(h->frames) +
                          " frame(s) (expected a clip of at least 2 frames)");
    }
}

}  // namespace vt::checker
