#pragma once
#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/display/Art.h"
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
  double strokeWidth = 0;        // in pixels, 0 for a fill
  double pad = 0;                // pixels around the outline for the stroke's outer half and the soft edge
  int originX = 0, originY = 0;  // the texture's top-left pixel
  int fx = 0, fy = 0;            // the outline's offset into that pixel, in quarters
  int wq = 0, hq = 0;            // the outline's size, in quarters
  int rq = 0, sq = 0;            // corner radius and stroke width, in quarters
  int width = 0, height = 0;     // the texture's size in pixels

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

/// Coverage (0 to 1) of the tile's outline at the centre of its pixel (x, y).
double tileCoverage(const ShapeTile& tile, int x, int y);

/// How a rounded rectangle's tile is drawn without a texture of its whole
/// size, nine-slice fashion: its four corners come from a small texture
/// (cornerKey(), rasterizeCorners()); along a straight edge the coverage
/// changes only across the edge, so each edge is a few one-pixel lines of
/// plain colour at that line's coverage; the inside of a fill is plain
/// rectangles and that of a stroke is left alone. A pill, whose corners
/// meet across its height, is its two end caps (corners of the whole
/// height: the bottom ones are empty) and its straight middle; a rectangle
/// whose corners meet both ways is drawn whole. Rectangles are in tile
/// pixels; lines of no coverage are left out.
struct RoundRectSlices {
  /// The tile is too small to split (its corners meet): draw it whole.
  bool whole = false;
  int cornerL = 0, cornerT = 0, cornerR = 0, cornerB = 0;
  struct Line {
    SDL_Rect rect;
    double coverage;
  };
  std::vector<Line> edges;
  std::array<SDL_Rect, 3> inside{};  ///< the plain inside of a fill (empty for a stroke)
  int cornerWidth() const { return cornerL + cornerR; }
  int cornerHeight() const { return cornerT + cornerB; }
};
RoundRectSlices roundRectSlices(const ShapeTile& tile);

/// What tells corner textures apart: the corners depend on the radius, the
/// stroke, the colour and where the edges fall within their pixels, not on
/// the rectangle's size, so rectangles of any size share them (caps of a
/// pill depend on its height, and share across widths).
std::string cornerKey(const ShapeTile& tile, const RoundRectSlices& slices, uint32_t rgb);

/// The tile's four corners packed together, top-left, top-right, bottom-left
/// and bottom-right, as roundRectSlices() measures them: cornerWidth() x
/// cornerHeight() pixels in `rgb` with the coverage in alpha. Null for a
/// tile that is drawn whole, or when the surface cannot be made.
SurfacePtr rasterizeCorners(const ShapeTile& tile, uint32_t rgb);

}  // namespace rt
