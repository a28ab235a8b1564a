#include "platform/base/ColorScheme.h"

#include <algorithm>
#include <cmath>

namespace rt {

namespace {

struct Hsl {
  double h = 0, s = 0, l = 0;  // h in 0..6 (sextants), s and l in 0..1
  double chroma = 0;           // max - min channel, 0..1: how much colour there is at all
};

Hsl toHsl(uint32_t rgb) {
  double r = ((rgb >> 16) & 0xFF) / 255.0, g = ((rgb >> 8) & 0xFF) / 255.0, b = (rgb & 0xFF) / 255.0;
  double hi = std::max({r, g, b}), lo = std::min({r, g, b}), d = hi - lo;
  Hsl out;
  out.l = (hi + lo) / 2;
  out.chroma = d;
  if (d <= 0) return out;
  out.s = d / (1 - std::abs(2 * out.l - 1));
  if (hi == r)
    out.h = std::fmod((g - b) / d + 6, 6);
  else if (hi == g)
    out.h = (b - r) / d + 2;
  else
    out.h = (r - g) / d + 4;
  return out;
}

uint32_t toRgb(Hsl c) {
  double chroma = (1 - std::abs(2 * c.l - 1)) * c.s;
  double x = chroma * (1 - std::abs(std::fmod(c.h, 2) - 1));
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(c.h) % 6) {
    case 0: r = chroma, g = x; break;
    case 1: r = x, g = chroma; break;
    case 2: g = chroma, b = x; break;
    case 3: g = x, b = chroma; break;
    case 4: r = x, b = chroma; break;
    default: r = chroma, b = x; break;
  }
  double m = c.l - chroma / 2;
  auto byte = [m](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v + m, 0.0, 1.0) * 255)); };
  return (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

double linear(uint32_t channel) {
  double v = channel / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// A surface at least this bright is paper, a card or a light face: it turns
// into the dark greys. Anything darker already carries light ink.
constexpr double kLightSurface = 0.5;
// The greys light surfaces become: white the darkest, as the desktop's own
// dialogs are, and a surface a little darker than white a little lighter,
// so cards, edges and pressed faces stay apart.
constexpr double kDarkestSurface = 0.13;
constexpr double kSurfaceStep = 0.55;
// Tints survive as a hint only: the dark page is grey, not brown or blue.
constexpr double kSurfaceTint = 0.08;
// A light colour with this much colour in it is a light (a highlight, the
// slowed speed's pill), not paper: it keeps its hue and strength, as a deep
// tone dark enough for light ink.
constexpr double kLightChroma = 0.35;
constexpr double kDeepLight = 0.22;
// Ink darker than this was meant for a light surface and is turned light,
// never less light than kLeastInk, which reads on every grey above.
constexpr double kDarkInk = 0.3;
constexpr double kLeastInk = 0.82;
constexpr double kInkTint = 0.6;

}  // namespace

double relativeLuminance(uint32_t rgb) {
  return 0.2126 * linear((rgb >> 16) & 0xFF) + 0.7152 * linear((rgb >> 8) & 0xFF) + 0.0722 * linear(rgb & 0xFF);
}

double contrastRatio(uint32_t a, uint32_t b) {
  double la = relativeLuminance(a), lb = relativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

uint32_t themedArt(uint32_t rgb, ColorScheme scheme) {
  rgb &= 0xFFFFFF;
  if (scheme == ColorScheme::Light || relativeLuminance(rgb) < kLightSurface) return rgb;
  Hsl c = toHsl(rgb);
  if (c.chroma >= kLightChroma) {
    c.l = kDeepLight;
    return toRgb(c);
  }
  c.l = kDarkestSurface + (1 - c.l) * kSurfaceStep;
  c.s = std::min(c.s, kSurfaceTint);
  return toRgb(c);
}

uint32_t themedInk(uint32_t rgb, ColorScheme scheme) {
  rgb &= 0xFFFFFF;
  if (scheme == ColorScheme::Light || relativeLuminance(rgb) >= kDarkInk) return rgb;
  Hsl c = toHsl(rgb);
  c.l = std::max(1 - c.l, kLeastInk);
  c.s = std::min(c.s, kInkTint);
  return toRgb(c);
}

}  // namespace rt
