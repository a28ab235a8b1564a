/*
 * Turns the outline of a mask into clip rectangles in two steps. First the display subtree is
 * flattened into filled rectangles and ellipses in output pixels; then those parts are scanned row
 * by row into covered spans, which are stacked into bands. The parts carry no link back to the
 * display objects, so the second step needs just the list and a clip.
 */
#include "platform/render/MaskBands.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/display/Container.h"
#include "platform/render/PixelRect.h"

namespace rt {

namespace {

using Span = std::pair<int, int>;

// The part's horizontal extent on the pixel row whose centre is at y, or false.
bool spanOnRow(const MaskPart& part, double y, double& x0, double& x1) {
  const Rect& r = part.rect;
  // The bottom edge is exclusive, so parts that share an edge do not both claim a row. A part of
  // zero height leaves here, before the ellipse code divides by half the height.
  if (y < r.y || y >= r.bottom()) return false;
  if (part.kind == ShapeItem::Kind::Ellipse) {
    double a = r.width / 2, b = r.height / 2, dy = (y - (r.y + b)) / b;
    double half = a * std::sqrt(std::max(0.0, 1 - dy * dy));
    x0 = r.x + a - half;
    x1 = r.x + a + half;
    return true;
  }
  double rad = std::clamp(part.radius, 0.0, std::min(r.width, r.height) / 2);
  double inset = 0;
  // How far the row centre reaches into a rounded corner, or 0 between the corners. With radius 10
  // and the top at 0, the centre 0.5 gives 9.5 and an inset of 10 - sqrt(9.75), about 6.9.
  double dy = y < r.y + rad ? r.y + rad - y : y > r.bottom() - rad ? y - (r.bottom() - rad) : 0;
  if (dy > 0) inset = rad - std::sqrt(std::max(0.0, rad * rad - dy * dy));
  x0 = r.x + inset;
  x1 = r.right() - inset;
  return true;
}

// The covered spans of pixel row y inside the clip, sorted and united.
std::vector<Span> rowSpans(const std::vector<MaskPart>& parts, int y, const SDL_Rect& clip) {
  std::vector<Span> spans;
  for (const MaskPart& part : parts) {
    double x0, x1;
    if (!spanOnRow(part, y + 0.5, x0, x1)) continue;
    // The span is half-open, from a up to but not including b; one that rounds or clips to nothing
    // is dropped.
    int a = std::max(clip.x, static_cast<int>(std::lround(x0)));
    int b = std::min(clip.x + clip.w, static_cast<int>(std::lround(x1)));
    if (b > a) spans.emplace_back(a, b);
  }
  std::sort(spans.begin(), spans.end());
  std::vector<Span> merged;
  for (auto& s : spans) {
    // Sorted by start, a span can only join the last one. Touching spans unite as well: 2-5 and
    // 5-9 become 2-9.
    if (!merged.empty() && s.first <= merged.back().second)
      merged.back().second = std::max(merged.back().second, s.second);
    else
      merged.push_back(s);
  }
  return merged;
}

}  // namespace

void collectMaskParts(const DisplayObject& object, const Transform& toPixels, std::vector<MaskPart>& out) {
  // Children receive this composed map as their parent space, so nested transforms accumulate on
  // the way down.
  Transform t = toPixels.compose(object.transform());
  if (auto* shape = dynamic_cast<const Shape*>(&object)) {
    for (const ShapeItem& item : shape->items) {
      if (item.bounds.empty() || !item.fill) continue;
      // The radius takes the smaller axis scale, without its sign so mirroring is harmless: radius
      // 4 under scales 2 and 3 becomes 8.
      out.push_back(
          {item.kind, t.apply(item.bounds), item.cornerRadius * std::min(std::abs(t.scaleX), std::abs(t.scaleY))});
    }
  } else if (auto* container = dynamic_cast<const Container*>(&object)) {
    for (const DisplayObjectPtr& child : container->children()) collectMaskParts(*child, t, out);
  } else {
    Rect b = object.localBounds();
    if (!b.empty()) out.push_back({ShapeItem::Kind::Rect, t.apply(b), 0});
  }
}

std::vector<SDL_Rect> maskBands(const std::vector<MaskPart>& parts, const SDL_Rect& clip) {
  std::vector<SDL_Rect> bands;
  if (emptyRect(clip)) return bands;
  if (parts.size() == 1 && parts[0].kind == ShapeItem::Kind::Rect && parts[0].radius < 0.5) {
    SDL_Rect r = intersect(pixelRect(parts[0].rect), clip);
    if (!emptyRect(r)) bands.push_back(r);
    return bands;
  }
  // Any other outline: rows with the same spans are merged into one band, so
  // a rounded rectangle costs a few dozen clip rectangles.
  std::vector<Span> previous;
  // Bands still growing, one for each span of the previous row. Equal spans on rows 3 to 5 end as
  // one band with y 3 and height 3.
  std::vector<SDL_Rect> open;
  for (int y = clip.y; y < clip.y + clip.h; ++y) {
    std::vector<Span> merged = rowSpans(parts, y, clip);
    if (merged == previous && !open.empty()) {
      for (SDL_Rect& r : open) ++r.h;
    } else {
      for (const SDL_Rect& r : open) bands.push_back(r);
      open.clear();
      for (auto& s : merged) open.push_back({s.first, y, s.second - s.first, 1});
      previous = std::move(merged);
    }
  }
  // The bands that reach the last row have had no differing row after them to close them.
  for (const SDL_Rect& r : open) bands.push_back(r);
  return bands;
}

}  // namespace rt
