#include "Canvas.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace vt::gen {

Canvas::Canvas(int width, int height, Rgba background)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height * 4) {
  for (size_t i = 0; i < pixels_.size(); i += 4) {
    pixels_[i] = background.r;
    pixels_[i + 1] = background.g;
    pixels_[i + 2] = background.b;
    pixels_[i + 3] = background.a;
  }
}

// Source-over compositing on straight alpha: coverage scales the source alpha, and the mixed
// colour is divided by the resulting alpha. Opaque white at coverage 0.5 on a clear pixel gives sa
// = oa = 0.5, so the colour is 255 and alpha 128. Pixels outside the canvas are dropped here.
void Canvas::blend(int x, int y, Rgba c, double coverage) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0) return;
  uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  double sa = c.a / 255.0 * coverage;
  double da = p[3] / 255.0;
  double oa = sa + da * (1 - sa);
  if (oa <= 0) return;
  auto mix = [&](uint8_t s, uint8_t d) { return static_cast<uint8_t>(std::lround((s * sa + d * da * (1 - sa)) / oa)); };
  p[0] = mix(c.r, p[0]);
  p[1] = mix(c.g, p[1]);
  p[2] = mix(c.b, p[2]);
  p[3] = static_cast<uint8_t>(std::lround(oa * 255));
}

void Canvas::fill(double x0, double y0, double x1, double y1, const std::function<bool(double, double)>& inside,
                  Rgba colour) {
  int ix0 = std::max(0, static_cast<int>(std::floor(x0)));
  int iy0 = std::max(0, static_cast<int>(std::floor(y0)));
  int ix1 = std::min(width_ - 1, static_cast<int>(std::ceil(x1)));
  int iy1 = std::min(height_ - 1, static_cast<int>(std::ceil(y1)));
  const int n = 4;
  for (int y = iy0; y <= iy1; ++y)
    for (int x = ix0; x <= ix1; ++x) {
      int hits = 0;
      // Samples sit at 0.125, 0.375, 0.625 and 0.875 on both axes, so 8 hits of 16 give coverage
      // 0.5. Blending once per pixel keeps a translucent shape even where its own parts overlap.
      for (int sy = 0; sy < n; ++sy)
        for (int sx = 0; sx < n; ++sx)
          if (inside(x + (sx + 0.5) / n, y + (sy + 0.5) / n)) ++hits;
      if (hits) blend(x, y, colour, hits / double(n * n));
    }
}

void Canvas::polygon(const std::vector<Pt>& pts, Rgba colour) {
  if (pts.size() < 3) return;
  double x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0;
  for (const Pt& p : pts) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  fill(
      x0, y0, x1, y1,
      [&](double x, double y) {
        bool in = false;
        // Even-odd rule: an edge crossed to the right of the sample flips `in`. j starts at the
        // last point, so the outline closes by itself. Horizontal edges fail the first test, which
        // keeps the division from meeting a zero height.
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
          const Pt &a = pts[i], &b = pts[j];
          if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
        }
        return in;
      },
      colour);
}

void Canvas::ellipse(double cx, double cy, double rx, double ry, Rgba colour) {
  fill(
      cx - rx, cy - ry, cx + rx, cy + ry,
      [&](double x, double y) {
        double dx = (x - cx) / rx, dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1;
      },
      colour);
}

void Canvas::circle(double cx, double cy, double r, Rgba colour) { ellipse(cx, cy, r, r, colour); }

void Canvas::ring(double cx, double cy, double outer, double inner, Rgba colour) {
  fill(
      cx - outer, cy - outer, cx + outer, cy + outer,
      [&](double x, double y) {
        double d = std::hypot(x - cx, y - cy);
        return d <= outer && d >= inner;
      },
      colour);
}

void Canvas::crescent(double cx, double cy, double r, double cutX, double cutY, double cutR, Rgba colour) {
  fill(
      cx - r, cy - r, cx + r, cy + r,
      [&](double x, double y) { return std::hypot(x - cx, y - cy) <= r && std::hypot(x - cutX, y - cutY) > cutR; },
      colour);
}

void Canvas::arc(double cx, double cy, double outer, double inner, double fromDeg, double toDeg, Rgba colour) {
  fill(
      cx - outer, cy - outer, cx + outer, cy + outer,
      [&](double x, double y) {
        double d = std::hypot(x - cx, y - cy);
        if (d > outer || d < inner) return false;
        double a = std::atan2(y - cy, x - cx) * 180 / M_PI;
        // atan2 yields -180 to 180, so negatives move up to match bounds folded into 0 to 360. A
        // span of 350 to 10 has from > to and takes the wrapping test: 355 and 5 pass, 180 fails.
        if (a < 0) a += 360;
        double from = std::fmod(fromDeg + 360, 360), to = std::fmod(toDeg + 360, 360);
        return from <= to ? (a >= from && a <= to) : (a >= from || a <= to);
      },
      colour);
}

void Canvas::roundRect(double x, double y, double w, double h, double r, Rgba colour) {
  // A radius above half a side would reverse the clamp bounds below. With w = 100, h = 20 and r =
  // 30 it becomes 10.
  r = std::min({r, w / 2, h / 2});
  fill(
      x, y, x + w, y + h,
      [&](double px, double py) {
        if (px < x || px > x + w || py < y || py > y + h) return false;
        // This is the nearest point of the rectangle inset by r; both axes differ from the sample
        // only near a corner, which rounds it.
        double cx = std::clamp(px, x + r, x + w - r), cy = std::clamp(py, y + r, y + h - r);
        return std::hypot(px - cx, py - cy) <= r;
      },
      colour);
}

void Canvas::line(Pt a, Pt b, double t, Rgba colour) {
  double r = t / 2;
  fill(
      std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::max(a.x, b.x) + r, std::max(a.y, b.y) + r,
      [&](double x, double y) {
        double vx = b.x - a.x, vy = b.y - a.y;
        double len2 = vx * vx + vy * vy;
        // k is the sample's projection on the segment, 0 at a and 1 at b; clamping it makes the
        // round ends. Equal end points would divide by zero, so k = 0 draws a dot.
        double k = len2 > 0 ? std::clamp(((x - a.x) * vx + (y - a.y) * vy) / len2, 0.0, 1.0) : 0;
        return std::hypot(x - (a.x + k * vx), y - (a.y + k * vy)) <= r;
      },
      colour);
}

void Canvas::verticalGradient(double x, double y, double w, double h, Rgba top, Rgba bottom) {
  int y0 = std::max(0, static_cast<int>(y)), y1 = std::min(height_, static_cast<int>(y + h));
  int x0 = std::max(0, static_cast<int>(x)), x1 = std::min(width_, static_cast<int>(x + w));
  for (int py = y0; py < y1; ++py) {
    // Measured from the unclipped y, so a gradient cut by the canvas top keeps its slope. The
    // floor below makes the bands: with h = 257 they are four rows high until the last row reaches
    // t = 1.
    double t = h > 1 ? (py - y) / (h - 1) : 0;
    // Bands of four rows keep the PNG small without visible steps.
    t = std::floor(t * 64) / 64;
    Rgba c{static_cast<uint8_t>(std::lround(top.r + (bottom.r - top.r) * t)),
           static_cast<uint8_t>(std::lround(top.g + (bottom.g - top.g) * t)),
           static_cast<uint8_t>(std::lround(top.b + (bottom.b - top.b) * t)),
           static_cast<uint8_t>(std::lround(top.a + (bottom.a - top.a) * t))};
    for (int px = x0; px < x1; ++px) blend(px, py, c, 1);
  }
}

Canvas Canvas::halved() const {
  // An odd last row or column is dropped, which keeps the 2 x 2 reads inside the source.
  Canvas out(width_ / 2, height_ / 2);
  for (int y = 0; y < out.height_; ++y)
    for (int x = 0; x < out.width_; ++x) {
      // Averaged with alpha weighting, so transparent corners do not darken the edges.
      double r = 0, g = 0, b = 0, a = 0;
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          const uint8_t* p = &pixels_[(static_cast<size_t>(2 * y + dy) * width_ + 2 * x + dx) * 4];
          double w = p[3] / 255.0;
          r += p[0] * w, g += p[1] * w, b += p[2] * w, a += w;
        }
      uint8_t* o = &out.pixels_[(static_cast<size_t>(y) * out.width_ + x) * 4];
      if (a > 0) {
        o[0] = static_cast<uint8_t>(std::lround(r / a));
        o[1] = static_cast<uint8_t>(std::lround(g / a));
        o[2] = static_cast<uint8_t>(std::lround(b / a));
      }
      // Alpha averages over all four pixels, colour only by alpha weight: one opaque red pixel and
      // three clear ones give red 255 and alpha 64.
      o[3] = static_cast<uint8_t>(std::lround(a / 4 * 255));
    }
  return out;
}

std::vector<uint8_t> Canvas::png() const {
  // The surface borrows pixels_ without copying, and freeing it leaves them alone.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(pixels_.data()), width_, height_, 32,
                                                            width_ * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) throw std::runtime_error(std::string("SDL cannot make a surface: ") + SDL_GetError());
  std::vector<uint8_t> out;
  // SDL_RWFromMem needs a fixed buffer; a generous one holds any picture we draw.
  std::vector<uint8_t> buffer(static_cast<size_t>(width_) * height_ * 4 + 65536);
  SDL_RWops* rw = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
  if (!rw || IMG_SavePNG_RW(surface, rw, 0) != 0) {
    SDL_FreeSurface(surface);
    if (rw) SDL_RWclose(rw);
    throw std::runtime_error(std::string("cannot encode PNG: ") + IMG_GetError());
  }
  // Encoding starts at offset 0, so the end position is the PNG's length; it must be read before
  // the close.
  Sint64 size = SDL_RWtell(rw);
  SDL_RWclose(rw);
  SDL_FreeSurface(surface);
  out.assign(buffer.begin(), buffer.begin() + size);
  return out;
}

}  // namespace vt::gen
