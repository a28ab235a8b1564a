#pragma once
// What the renderer's files share: the textures, mask bands and offscreen
// painter it keeps, and the small pixel helpers its parts draw with. Only
// Renderer*.cpp include it.
#include <SDL_image.h>
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/base/Log.h"
#include "platform/display/Art.h"
#include "platform/display/Container.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/render/MaskBands.h"
#include "platform/render/PictureDecoding.h"
#include "platform/render/PixelRect.h"
#include "platform/render/Renderer.h"
#include "platform/render/ShapeRaster.h"
#include "platform/storage/Files.h"

namespace rt::rendering {

// Masks not drawn for this many frames are dropped once there are more than kMaskSoftLimit.
inline constexpr uint64_t kIdleFrames = 120;
inline constexpr size_t kMaskSoftLimit = 256;
// Pixels around each damaged area for soft edges and whole-pixel rounding.
inline constexpr int kDamagePad = 2;
// More separate areas than this are drawn as their common bounds.
inline constexpr size_t kMaxDamageAreas = 12;

inline Transform inverse(const Transform& t) {
  double sx = t.scaleX != 0 ? 1 / t.scaleX : 0, sy = t.scaleY != 0 ? 1 / t.scaleY : 0;
  return {-t.x * sx, -t.y * sy, sx, sy};
}

inline size_t area(const SDL_Rect& r) { return emptyRect(r) ? 0 : static_cast<size_t>(r.w) * static_cast<size_t>(r.h); }

inline SDL_Rect united(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect out;
  SDL_UnionRect(&a, &b, &out);
  return out;
}

// The damaged areas in output pixels, inside `bounds`: grown for soft edges,
// then merged wherever one rectangle costs little more than two, so a frame
// repaints a few areas, none twice.
inline std::vector<SDL_Rect> damagedAreas(const std::vector<Rect>& rects, const Transform& toPixels,
                                          const SDL_Rect& bounds) {
  std::vector<SDL_Rect> areas;
  for (const Rect& r : rects) {
    Rect px = toPixels.apply(r);
    int x0 = static_cast<int>(std::floor(px.x)) - kDamagePad, y0 = static_cast<int>(std::floor(px.y)) - kDamagePad;
    int x1 = static_cast<int>(std::ceil(px.right())) + kDamagePad;
    int y1 = static_cast<int>(std::ceil(px.bottom())) + kDamagePad;
    SDL_Rect a = intersect({x0, y0, x1 - x0, y1 - y0}, bounds);
    if (!emptyRect(a)) areas.push_back(a);
  }
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < areas.size() && !merged; ++i)
      for (size_t j = i + 1; j < areas.size() && !merged; ++j) {
        SDL_Rect u = united(areas[i], areas[j]);
        if (!overlaps(areas[i], areas[j]) && area(u) * 4 > (area(areas[i]) + area(areas[j])) * 5) continue;
        areas[i] = u;
        areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(j));
        merged = true;
      }
  }
  if (areas.size() > kMaxDamageAreas) {
    SDL_Rect all = areas[0];
    for (const SDL_Rect& a : areas) all = united(all, a);
    areas = {all};
  }
  return areas;
}

// Corners smaller than this are drawn square.
inline constexpr double kSquareCorner = 0.25;
// Curved items larger than this many pixels either way are not drawn.
inline constexpr int kMaxTile = 8192;
// Plain fills are copies of a tile of their colour this size.
inline constexpr int kFillTileWidth = 512, kFillTileHeight = 32;
inline constexpr size_t kFillTileBudget = 4u << 20;

/// A shape item's fill or stroke in output pixels.
struct ItemPixels {
  bool drawn = false;
  Rect px;
  double radius = 0, strokeWidth = 0, alpha = 0;
  uint32_t rgb = 0;
};

inline ItemPixels itemPixels(const ShapeItem& item, const Transform& toPixels, double alpha, bool stroke,
                             ColorScheme scheme) {
  ItemPixels out;
  const Color& color = stroke ? *item.stroke : *item.fill;
  out.alpha = alpha * std::clamp(color.alpha, 0.0, 1.0);
  out.rgb = themedArt(color.rgb, scheme);
  if (out.alpha <= 0.5 / 255 || item.bounds.width <= 0 || item.bounds.height <= 0) return out;
  out.drawn = true;
  out.px = toPixels.apply(item.bounds);
  double unit = std::sqrt(std::abs(toPixels.scaleX * toPixels.scaleY));
  // A stroke of width 0 is a hairline: one pixel whatever the scale.
  out.strokeWidth = stroke ? std::max(1.0, item.strokeWidth * unit) : 0;
  out.radius = item.kind == ShapeItem::Kind::Rect
                   ? std::clamp(item.cornerRadius * std::min(std::abs(toPixels.scaleX), std::abs(toPixels.scaleY)), 0.0,
                                std::min(out.px.width, out.px.height) / 2)
                   : 0;
  return out;
}

// Appends the pixels an opaque fill of the item replaces outright (its
// plain inside; soft edges blend, so they are left out).
inline void opaqueInside(ShapeItem::Kind kind, const ItemPixels& fill, std::vector<SDL_Rect>& out) {
  if (kind != ShapeItem::Kind::Rect) return;
  if (fill.radius < kSquareCorner) {
    SDL_Rect r = pixelRect(fill.px);
    if (!emptyRect(r)) out.push_back(r);
    return;
  }
  ShapeTile tile = shapeTile(kind, false, fill.px, fill.radius, 0);
  if (tile.width > kMaxTile || tile.height > kMaxTile) return;  // not drawn at all
  RoundRectSlices slices = roundRectSlices(tile);
  if (slices.whole) return;
  for (const SDL_Rect& piece : slices.inside)
    if (!emptyRect(piece)) out.push_back({tile.originX + piece.x, tile.originY + piece.y, piece.w, piece.h});
}

// Appends what is left of `r` once `cover` is taken out: up to four pieces.
inline void subtractRect(const SDL_Rect& r, const SDL_Rect& cover, std::vector<SDL_Rect>& out) {
  SDL_Rect common;
  if (!SDL_IntersectRect(&r, &cover, &common)) {
    out.push_back(r);
    return;
  }
  const int right = r.x + r.w, bottom = r.y + r.h, commonRight = common.x + common.w,
            commonBottom = common.y + common.h;
  if (common.y > r.y) out.push_back({r.x, r.y, r.w, common.y - r.y});
  if (commonBottom < bottom) out.push_back({r.x, commonBottom, r.w, bottom - commonBottom});
  if (common.x > r.x) out.push_back({r.x, common.y, common.x - r.x, common.h});
  if (commonRight < right) out.push_back({commonRight, common.y, right - commonRight, common.h});
}

inline size_t textureBytes(int width, int height) {
  return static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)) * 4 + 64;
}

}  // namespace rt::rendering

namespace rt {

struct Renderer::Texture {
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;
  int originX = 0, originY = 0;  // where the drawn object's origin lies in the texture
  ~Texture() {
    if (texture) SDL_DestroyTexture(texture);
  }
};

struct Renderer::MaskBands {
  std::vector<MaskPart> parts;
  SDL_Rect clip{0, 0, 0, 0};
  std::vector<SDL_Rect> clips;
  uint64_t lastUsed = 0;
};

struct Renderer::Offscreen {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<Renderer> painter;
  ~Offscreen() {
    painter.reset();  // its textures belong to the renderer below
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
  }
};

/// What a whole draw shares: the map from the space of concatenated
/// transforms (the stage, or the top of a tree off stage) to output pixels,
/// used to place masks that live elsewhere in the tree.
struct Renderer::Frame {
  Transform treeToPixels;
};

}  // namespace rt
