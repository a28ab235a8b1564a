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

SurfacePtr rasterizeShape(const ShapeTile& tile, uint32_t rgb) {
  SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, tile.width, tile.height, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!surface) return surface;
  const double w = tile.wq / 4.0, h = tile.hq / 4.0, rad = tile.rq / 4.0, sw = tile.sq / 4.0;
  const double cx = tile.fx / 4.0 + tile.pad + w / 2, cy = tile.fy / 4.0 + tile.pad + h / 2;
  SDL_LockSurface(surface.get());
  for (int y = 0; y < tile.height; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
    double py = y + 0.5 - cy;
    for (int x = 0; x < tile.width; ++x) {
      double pxl = x + 0.5 - cx;
      double d = tile.kind == ShapeItem::Kind::Rect ? roundRectDistance(pxl, py, w / 2, h / 2, rad)
                                                    : ellipseDistance(pxl, py, w / 2, h / 2);
      double coverage = tile.stroke ? std::clamp(sw / 2 + 0.5 - std::abs(d), 0.0, 1.0) : std::clamp(0.5 - d, 0.0, 1.0);
      row[x] = (static_cast<Uint32>(byteOf(coverage)) << 24) | (rgb & 0xFFFFFF);
    }
  }
  SDL_UnlockSurface(surface.get());
  return surface;
}

RoundRectPieces roundRectPieces(const ShapeTile& tile) {
  RoundRectPieces out;
  const int texW = tile.width, texH = tile.height;
  const double edgeLeft = tile.fx / 4.0 + tile.pad, edgeTop = tile.fy / 4.0 + tile.pad;
  const double edgeRight = edgeLeft + tile.wq / 4.0, edgeBottom = edgeTop + tile.hq / 4.0;
  const double reach = tile.stroke ? tile.strokeWidth / 2 : 0;
  const double rad = tile.rq / 4.0;
  const int bandL = static_cast<int>(std::ceil(edgeLeft + reach + 1));
  const int bandT = static_cast<int>(std::ceil(edgeTop + reach + 1));
  const int bandR = texW - static_cast<int>(std::floor(edgeRight - reach - 1));
  const int bandB = texH - static_cast<int>(std::floor(edgeBottom - reach - 1));
  const int cornerL = std::max(bandL, static_cast<int>(std::ceil(edgeLeft + rad + 1)));
  const int cornerT = std::max(bandT, static_cast<int>(std::ceil(edgeTop + rad + 1)));
  const int cornerR = std::max(bandR, texW - static_cast<int>(std::floor(edgeRight - rad - 1)));
  const int cornerB = std::max(bandB, texH - static_cast<int>(std::floor(edgeBottom - rad - 1)));
  if (cornerL + cornerR >= texW || cornerT + cornerB >= texH) {
    out.whole = true;
    return out;
  }
  const int midW = texW - cornerL - cornerR, midH = texH - cornerT - cornerB;
  out.blended = {{
      {0, 0, cornerL, cornerT},
      {texW - cornerR, 0, cornerR, cornerT},
      {0, texH - cornerB, cornerL, cornerB},
      {texW - cornerR, texH - cornerB, cornerR, cornerB},
      {cornerL, 0, midW, bandT},
      {cornerL, texH - bandB, midW, bandB},
      {0, cornerT, bandL, midH},
      {texW - bandR, cornerT, bandR, midH},
  }};
  if (!tile.stroke) {
    out.inside = {{
        {cornerL, bandT, midW, texH - bandT - bandB},
        {bandL, cornerT, cornerL - bandL, midH},
        {texW - cornerR, cornerT, cornerR - bandR, midH},
    }};
  }
  return out;
}

}  // namespace rt
