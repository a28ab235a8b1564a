#pragma once
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/base/Geometry.h"

namespace rt {

// Small conversions between stage geometry and whole output pixels, shared by
// the renderer and its shape and mask helpers.

/// A length in whole quarter pixels, the grain at which shape textures are shared.
inline int quarters(double v) { return static_cast<int>(std::lround(v * 4)); }

/// A 0..1 amount (opacity, coverage) as a byte.
inline Uint8 byteOf(double unit) { return static_cast<Uint8>(std::clamp(std::lround(unit * 255), 0L, 255L)); }

inline SDL_Rect pixelRect(const Rect& r) {
  // Edges are rounded, not the size, so neighbouring rectangles never leave gaps.
  int x0 = static_cast<int>(std::lround(r.x)), y0 = static_cast<int>(std::lround(r.y));
  int x1 = static_cast<int>(std::lround(r.right())), y1 = static_cast<int>(std::lround(r.bottom()));
  return {x0, y0, x1 - x0, y1 - y0};
}

/// The common part of two rectangles; an empty one at a's corner when they do not meet.
inline SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect out{0, 0, 0, 0};
  if (!SDL_IntersectRect(&a, &b, &out)) return {a.x, a.y, 0, 0};
  return out;
}

inline bool overlaps(const SDL_Rect& a, const SDL_Rect& b) { return SDL_HasIntersection(&a, &b) == SDL_TRUE; }

inline bool emptyRect(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }

inline bool sameRect(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

}  // namespace rt
