// Whether a pointer can land on what the code listens to for taps, clicks or
// presses, decided as hit-testing decides it.
#include "checker/Checker.h"

#include <algorithm>
#include <set>
#include <string>

namespace vt::checker {

/// Reports `subject` (of `owner`; empty for the symbol itself) when no pointer
/// can land on `d`, which the code listens to for taps, clicks or presses.
void Checker::expectTaps(std::string_view owner, const std::string& subject, const SymbolDef& d) {
  std::string why = whyNoTaps(d);
  if (why.empty()) return;
  problem(owner, (subject.empty() ? "" : subject + " ") + why +
                     " (expected a button, an input field or a clip holding art that can be hit, as the "
                     "code listens to it for taps)");
}
void Checker::expectTapsOf(std::string_view owner, const std::string& subject, const std::string& symbol) {
  if (const SymbolDef* d = def(symbol)) expectTaps(owner, subject, *d);
}

/// Why an instance of `d` can never be a pointer target or hold one, as
/// hit-testing decides (empty when it can): shapes, bitmaps and static text
/// hand their hits to the parent, a button takes them where its hit state has
/// art, and a clip where a visible child that is not a mask has art.
std::string Checker::whyNoTaps(const SymbolDef& d) {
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
      for (int f = 1; f <= d.frames; ++f)
        if (!frameHasArt(d, f))
          return "is a clip with no art to hit" + (d.frames > 1 ? " on frame " + std::to_string(f) : "");
      return "";
  }
  return "";
}

/// Whether a pointer can land anywhere on the art of symbol `name` as built on its first frame.
bool Checker::coversArt(const std::string& name) {
  // Remembered per symbol: shared symbols nest deeply, and each is asked often.
  auto known = covers_.find(name);
  if (known != covers_.end()) return known->second;
  const SymbolDef* d = def(name);
  bool result = d && coversArt(*d);
  covers_[name] = result;
  return result;
}

bool Checker::coversArt(const SymbolDef& d) {
  switch (d.kind) {
    case Kind::Shape:
      return std::any_of(d.shapeItems.begin(), d.shapeItems.end(),
                         [](const rt::ShapeItem& item) { return !item.bounds.empty(); });
    case Kind::Bitmap:
    case Kind::Text: return d.boxWidth > 0 && d.boxHeight > 0;
    case Kind::Radio: return true;
    case Kind::Loader: return false;
    case Kind::Button: return coversArt(d.hitState);
    case Kind::Clip: return frameHasArt(d, 1);
  }
  return false;
}

/// Whether a visible child on `frame` of the clip `d`, not serving as a mask, has art to hit.
bool Checker::frameHasArt(const SymbolDef& d, int frame) {
  std::set<std::string> masks;
  for (const auto& p : d.placements)
    if (covers(p, frame) && !p.mask.empty()) masks.insert(p.mask);
  for (const auto& p : d.placements)
    if (covers(p, frame) && p.visible && !masks.count(p.name) && coversArt(p.symbol)) return true;
  return false;
}

}  // namespace vt::checker
