/*
 * Computes a shape's bounds with strokes included, while hit testing uses the bare item boxes,
 * ignoring strokes and rounded corners.
 */
#include "platform/display/Art.h"

namespace rt {

Rect Shape::localBounds() const {
  Rect r;
  for (const ShapeItem& item : items) {
    Rect b = item.bounds;
    if (item.stroke && item.strokeWidth > 0) {
      // A stroke straddles the edge: width 4 on a 10-wide box adds 2 per side, giving 14.
      double h = item.strokeWidth / 2;
      b = {b.x - h, b.y - h, b.width + item.strokeWidth, b.height + item.strokeWidth};
    }
    r = r.united(b);
  }
  return r;
}

bool Shape::hitTestArt(Point p) const {
  for (const ShapeItem& item : items) {
    const Rect& b = item.bounds;
    if (b.empty()) continue;
    if (item.kind == ShapeItem::Kind::Rect) {
      if (b.contains(p)) return true;
      continue;
    }
    double rx = b.width / 2, ry = b.height / 2;
    double dx = (p.x - (b.x + rx)) / rx, dy = (p.y - (b.y + ry)) / ry;
    if (dx * dx + dy * dy <= 1.0) return true;
  }
  return false;
}

}  // namespace rt
