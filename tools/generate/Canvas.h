#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace vt::gen {

/// An RGBA colour with straight (not premultiplied) alpha.
struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  static Rgba hex(uint32_t rgb, uint8_t alpha = 255) {
    return {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb), alpha};
  }
};

struct Pt {
  double x = 0, y = 0;
};

/// A small software painter for the pack's pictures (icons, the start-screen
/// scene): filled polygons, circles, rings and rounded rectangles with 4 x 4
/// supersampled edges, blended over what is already there. Deterministic, so
/// the same drawing gives the same PNG bytes.
class Canvas {
 public:
  Canvas(int width, int height, Rgba background = {0, 0, 0, 0});

  int width() const { return width_; }
  int height() const { return height_; }

  void polygon(const std::vector<Pt>& points, Rgba colour);
  void circle(double cx, double cy, double r, Rgba colour);
  void ellipse(double cx, double cy, double rx, double ry, Rgba colour);
  void ring(double cx, double cy, double outer, double inner, Rgba colour);
  /// The disc at (cx, cy) less the disc of radius `cutR` at (cutX, cutY): a
  /// crescent, with nothing painted where the cut is, so what lies behind
  /// (a sky, its stars) shows through it.
  void crescent(double cx, double cy, double r, double cutX, double cutY, double cutR, Rgba colour);
  /// A ring drawn only between two angles (degrees, 0 = right, clockwise as y grows down).
  void arc(double cx, double cy, double outer, double inner, double fromDeg, double toDeg, Rgba colour);
  void roundRect(double x, double y, double w, double h, double radius, Rgba colour);
  /// A thick line segment with round ends.
  void line(Pt a, Pt b, double thickness, Rgba colour);
  /// Vertical gradient fill of a rectangle, top colour to bottom colour.
  void verticalGradient(double x, double y, double w, double h, Rgba top, Rgba bottom);

  /// The picture at half its width and height, each pixel the average of four.
  Canvas halved() const;

  /// Writes the picture as a PNG (SDL_image). Returns the encoded bytes so the
  /// caller can write only what changed.
  std::vector<uint8_t> png() const;

 private:
  void fill(double x0, double y0, double x1, double y1, const std::function<bool(double, double)>& inside, Rgba colour);
  void blend(int x, int y, Rgba c, double coverage);

  int width_, height_;
  std::vector<uint8_t> pixels_;  // RGBA rows
};

}  // namespace vt::gen
