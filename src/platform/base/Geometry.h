#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace rt {

/// A point in some object's coordinate space (stage units unless said otherwise).
struct Point {
  double x = 0;
  double y = 0;
};

/// An axis-aligned rectangle. An empty rectangle has zero width or height.
struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  bool empty() const { return width <= 0 || height <= 0; }
  bool contains(Point p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
  double right() const { return x + width; }
  double bottom() const { return y + height; }
  /// The smallest rectangle holding both; an empty side is ignored.
  Rect united(const Rect& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    double l = std::min(x, o.x), t = std::min(y, o.y);
    return {l, t, std::max(right(), o.right()) - l, std::max(bottom(), o.bottom()) - t};
  }
  Rect intersected(const Rect& o) const {
    double l = std::max(x, o.x), t = std::max(y, o.y);
    double r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
    if (r <= l || b <= t) return {l, t, 0, 0};
    return {l, t, r - l, b - t};
  }
};

/// A colour as 0xRRGGBB plus a separate alpha in 0..1.
struct Color {
  uint32_t rgb = 0;
  double alpha = 1.0;
  bool operator==(const Color&) const = default;
};

/// Translation and scale, the only transforms the content uses.
struct Transform {
  double x = 0, y = 0, scaleX = 1, scaleY = 1;
  Point apply(Point p) const { return {x + p.x * scaleX, y + p.y * scaleY}; }
  Point invert(Point p) const { return {scaleX != 0 ? (p.x - x) / scaleX : 0, scaleY != 0 ? (p.y - y) / scaleY : 0}; }
  Rect apply(const Rect& r) const {
    Point a = apply(Point{r.x, r.y});
    Point b = apply(Point{r.right(), r.bottom()});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
  }
  /// This transform applied after `inner`: parent.then(child) maps child space to parent's parent.
  Transform compose(const Transform& inner) const {
    return {x + inner.x * scaleX, y + inner.y * scaleY, scaleX * inner.scaleX, scaleY * inner.scaleY};
  }
};

}  // namespace rt
