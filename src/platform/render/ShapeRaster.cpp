#include "platform/render/ShapeRaster.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/render/PixelRect.h"

namespace rt {

namespace {

// Signed distance from a point to the outline of a shape centred at the
// origin: negative inside. Rounded rectangles are exact, ellipses close.
double roundRectDistance(double px, double py, double halfW, double halfH, double radius) {
  double qx = std::abs(px) - (halfW - radius), qy = std::abs(py) - (halfH - radius);
  double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
  return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

double ellipseDistance(double px, double py, double a, double b) {
  if (a <= 0 || b <= 0) return 1e9;
  double k0 = std::hypot(px / a, py / b);
  double k1 = std::hypot(px / (a * a), py / (b * b));
  if (k1 == 0) return -std::min(a, b);
  return k0 * (k0 - 1) / k1;
}

}  // namespace

std::string ShapeTile::key(uint32_t rgb) const {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%c%c%d,%d,%d,%d,%d,%d,%06x", kind == ShapeItem::Kind::Rect ? 'r' : 'e',
                stroke ? 's' : 'f', fx, fy, wq, hq, rq, sq, static_cast<unsigned>(rgb & 0xFFFFFF));
  return buf;
}

ShapeTile shapeTile(ShapeItem::Kind kind, bool stroke, const Rect& px, double radius, double strokeWidth) {
  ShapeTile tile;
  tile.kind = kind;
  tile.stroke = stroke;
  tile.strokeWidth = strokeWidth;
  tile.pad = strokeWidth / 2 + 1;
  double left = px.x - tile.pad, top = px.y - tile.pad;
  tile.originX = static_cast<int>(std::floor(left));
  tile.originY = static_cast<int>(std::floor(top));
  tile.fx = quarters(left - tile.originX);
  tile.fy = quarters(top - tile.originY);
  if (tile.fx == 4) ++tile.originX, tile.fx = 0;
  if (tile.fy == 4) ++tile.originY, tile.fy = 0;
  tile.wq = quarters(px.width);
  tile.hq = quarters(px.height);
  tile.rq = quarters(radius);
  tile.sq = quarters(strokeWidth);
  tile.width = static_cast<int>(std::ceil((tile.fx + tile.wq) / 4.0 + 2 * tile.pad)) + 1;
  tile.height = static_cast<int>(std::ceil((tile.fy + tile.hq) / 4.0 + 2 * tile.pad)) + 1;
  return tile;
}

double tileCoverage(const ShapeTile& tile, int x, int y) {
  const double w = tile.wq / 4.0, h = tile.hq / 4.0, rad = tile.rq / 4.0, sw = tile.sq / 4.0;
  const double cx = tile.fx / 4.0 + tile.pad + w / 2, cy = tile.fy / 4.0 + tile.pad + h / 2;
  const double px = x + 0.5 - cx, py = y + 0.5 - cy;
  double d = tile.kind == ShapeItem::Kind::Rect ? roundRectDistance(px, py, w / 2, h / 2, rad)
                                                : ellipseDistance(px, py, w / 2, h / 2);
  return tile.stroke ? std::clamp(sw / 2 + 0.5 - std::abs(d), 0.0, 1.0) : std::clamp(0.5 - d, 0.0, 1.0);
}

namespace {

// Fills `surface` with `rgb`, its alpha the tile's coverage at tile pixel
// (mapX(x), mapY(y)).
template <class MapX, class MapY>
void paintCoverage(SDL_Surface& surface, const ShapeTile& tile, uint32_t rgb, MapX mapX, MapY mapY) {
  SDL_LockSurface(&surface);
  for (int y = 0; y < surface.h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface.pixels) + ptrdiff_t(y) * surface.pitch);
    for (int x = 0; x < surface.w; ++x)
      row[x] = (static_cast<Uint32>(byteOf(tileCoverage(tile, mapX(x), mapY(y)))) << 24) | (rgb & 0xFFFFFF);
  }
  SDL_UnlockSurface(&surface);
}

}  // namespace

SurfacePtr rasterizeShape(const ShapeTile& tile, uint32_t rgb) {
  SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, tile.width, tile.height, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!surface) return surface;
  auto same = [](int v) { return v; };
  paintCoverage(*surface, tile, rgb, same, same);
  return surface;
}

RoundRectSlices roundRectSlices(const ShapeTile& tile) {
  RoundRectSlices out;
  const int texW = tile.width, texH = tile.height;
  const double edgeLeft = tile.fx / 4.0 + tile.pad, edgeTop = tile.fy / 4.0 + tile.pad;
  const double edgeRight = edgeLeft + tile.wq / 4.0, edgeBottom = edgeTop + tile.hq / 4.0;
  const double reach = tile.stroke ? tile.strokeWidth / 2 : 0;
  const double rad = tile.rq / 4.0;
  // Bands along the edges hold every pixel the edge's soft outline touches;
  // corners hold the curve, and at least the bands' width.
  const int bandL = static_cast<int>(std::ceil(edgeLeft + reach + 1));
  const int bandT = static_cast<int>(std::ceil(edgeTop + reach + 1));
  const int bandR = texW - static_cast<int>(std::floor(edgeRight - reach - 1));
  const int bandB = texH - static_cast<int>(std::floor(edgeBottom - reach - 1));
  int cl = std::max(bandL, static_cast<int>(std::ceil(edgeLeft + rad + 1)));
  int ct = std::max(bandT, static_cast<int>(std::ceil(edgeTop + rad + 1)));
  int cr = std::max(bandR, texW - static_cast<int>(std::floor(edgeRight - rad - 1)));
  int cb = std::max(bandB, texH - static_cast<int>(std::floor(edgeBottom - rad - 1)));
  // Corners shared between sizes must each lie wholly on their own side of
  // the centre, so keep a clear column (row) between them. Where they meet
  // across the height, the ends are caps of the whole height (a pill), and
  // likewise across the width; where they meet both ways the tile is whole.
  const double centreX = (edgeLeft + edgeRight) / 2, centreY = (edgeTop + edgeBottom) / 2;
  const bool splitX = cl + 1 <= centreX && texW - cr - 1 >= centreX;
  const bool splitY = ct + 1 <= centreY && texH - cb - 1 >= centreY;
  if (!splitX && !splitY) {
    out.whole = true;
    return out;
  }
  if (!splitY) ct = texH, cb = 0;
  if (!splitX) cl = texW, cr = 0;
  out.cornerL = cl, out.cornerT = ct, out.cornerR = cr, out.cornerB = cb;
  const int midW = texW - cl - cr, midH = texH - ct - cb;
  // In the middle columns the coverage depends on the row alone, and in the
  // middle rows on the column alone; one sample per line tells it.
  // Neighbouring lines of the same opacity (the solid rows of a thick
  // stroke) are one rectangle.
  auto line = [&out](SDL_Rect rect, double coverage) {
    if (byteOf(coverage) == 0 || rect.w <= 0 || rect.h <= 0) return;
    if (!out.edges.empty()) {
      RoundRectSlices::Line& last = out.edges.back();
      if (byteOf(last.coverage) == byteOf(coverage) && last.rect.x == rect.x && last.rect.w == rect.w &&
          last.rect.y + last.rect.h == rect.y) {
        last.rect.h += rect.h;
        return;
      }
    }
    out.edges.push_back({rect, coverage});
  };
  // When the bands along two opposite edges meet (a thin line), every line
  // between those edges is an edge line and nothing is plainly inside.
  const bool rowsMeet = bandT > texH - bandB, columnsMeet = bandL > texW - bandR;
  const int midX = cl + midW / 2, midY = ct + midH / 2;
  if (midW > 0) {
    for (int y = 0; y < texH; ++y) {
      if (!rowsMeet && y == bandT) y = texH - bandB;
      if (y >= texH) break;
      line({cl, y, midW, 1}, tileCoverage(tile, midX, y));
    }
  }
  if (midH > 0) {
    for (int x = 0; x < texW; ++x) {
      if (!columnsMeet && x == bandL) x = texW - bandR;
      if (x >= texW) break;
      line({x, ct, 1, midH}, tileCoverage(tile, x, midY));
    }
  }
  if (!tile.stroke) {
    const SDL_Rect none{0, 0, 0, 0};
    out.inside = {{
        // the middle rows, between the side bands
        columnsMeet ? none : SDL_Rect{bandL, ct, texW - bandR - bandL, midH},
        // the middle columns above and below them, inside the top and bottom bands
        rowsMeet ? none : SDL_Rect{cl, bandT, midW, std::min(ct, texH - bandB) - bandT},
        rowsMeet ? none : SDL_Rect{cl, std::max(texH - cb, bandT), midW, texH - bandB - std::max(texH - cb, bandT)},
    }};
  }
  return out;
}

std::string cornerKey(const ShapeTile& tile, const RoundRectSlices& slices, uint32_t rgb) {
  // Caps of the whole width or height depend on that size too.
  const int w = slices.cornerWidth() == tile.width ? tile.wq : -1;
  const int h = slices.cornerHeight() == tile.height ? tile.hq : -1;
  char buf[112];
  std::snprintf(buf, sizeof buf, "c%c%d,%d,%d,%d,%d,%d,%d,%d,%06x", tile.stroke ? 's' : 'f', tile.fx, tile.fy,
                (tile.fx + tile.wq) % 4, (tile.fy + tile.hq) % 4, tile.rq, tile.sq, w, h,
                static_cast<unsigned>(rgb & 0xFFFFFF));
  return buf;
}

SurfacePtr rasterizeCorners(const ShapeTile& tile, uint32_t rgb) {
  RoundRectSlices slices = roundRectSlices(tile);
  if (slices.whole) return nullptr;
  SurfacePtr surface(
      SDL_CreateRGBSurfaceWithFormat(0, slices.cornerWidth(), slices.cornerHeight(), 32, SDL_PIXELFORMAT_ARGB8888));
  if (!surface) return surface;
  const int skipX = tile.width - slices.cornerWidth(), skipY = tile.height - slices.cornerHeight();
  paintCoverage(
      *surface, tile, rgb, [&](int x) { return x < slices.cornerL ? x : x + skipX; },
      [&](int y) { return y < slices.cornerT ? y : y + skipY; });
  return surface;
}

}  // namespace rt
