#pragma once
#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>

#include "platform/display/Art.h"
#include "platform/base/Geometry.h"
#include "platform/render/Surface.h"

namespace rt {

/// The anti-aliased texture of a curved fill or a stroke and where it lies in
/// output pixels. The outline is kept in quarter pixels, including the
/// fraction of its position within the first pixel, so every button of the
/// same size and colour shares one texture and the edges still land exactly
/// where they should.
struct ShapeTile {
  ShapeItem::Kind kind = ShapeItem::Kind::Rect;
  bool stroke = false;
  double strokeWidth = 0;       // in pixels, 0 for a fill
  double pad = 0;               // pixels around the outline for the stroke's outer half and the soft edge
  int originX = 0, originY = 0;  // the texture's top-left pixel
  int fx = 0, fy = 0;           // the outline's offset into that pixel, in quarters
  int wq = 0, hq = 0;           // the outline's size, in quarters
  int rq = 0, sq = 0;           // corner radius and stroke width, in quarters
  int width = 0, height = 0;    // the texture's size in pixels

  SDL_Rect placement() const { return {originX, originY, width, height}; }
  /// What tells textures apart: kind, fill or stroke, geometry and colour.
  std::string key(uint32_t rgb) const;
};

/// The tile for an item whose bounds are `px` in output pixels, with the
/// corner radius and stroke width already in pixels (0 for a fill).
ShapeTile shapeTile(ShapeItem::Kind kind, bool stroke, const Rect& px, double radius, double strokeWidth);

/// The tile's picture: every pixel in `rgb`, the coverage in alpha (ARGB8888).
/// The colour is baked in rather than applied as a tint because untinted
/// copies take the software renderer's fast blending path. Null when the
/// surface cannot be made.
SurfacePtr rasterizeShape(const ShapeTile& tile, uint32_t rgb);

/// How a rounded rectangle's tile is drawn cheaply. A rounded rectangle is
/// mostly straight edges and a plain inside: only the corners and thin bands
/// along the edges need the texture's blending; the inside of a fill is a
/// plain rectangle fill, and that of a stroke is left alone. Blending is what
/// costs on a software renderer. Rectangles are in texture pixels; pieces of
/// zero size are to be skipped.
struct RoundRectPieces {
  bool whole = false;                // the tile is too small to split: copy it whole
  std::array<SDL_Rect, 8> blended{};  // corners, then edge bands
  std::array<SDL_Rect, 3> inside{};   // the plain inside of a fill (empty for a stroke)
};
RoundRectPieces roundRectPieces(const ShapeTile& tile);

}  // namespace rt
