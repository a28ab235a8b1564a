#pragma once
#include <optional>

#include "platform/base/Geometry.h"

namespace rt {

/// The show-all placement of the design stage inside a window: one uniform
/// scale that fits the whole stage, centred, with borders on the two sides
/// (or top and bottom) where the window's shape differs from the stage's.
/// Works in real output pixels so text can be drawn at the size it is seen.
class Letterbox {
 public:
  Letterbox() = default;

  /// The placement of a `stageWidth` x `stageHeight` stage in an output of
  /// `pixelWidth` x `pixelHeight` pixels. The output rectangle has whole-pixel
  /// edges and never exceeds the output. A zero or negative size gives an
  /// empty placement whose mappings return nothing.
  static Letterbox fit(int stageWidth, int stageHeight, int pixelWidth, int pixelHeight);

  /// Output pixels covered by the stage: x, y, width, height (whole numbers).
  const Rect& outputRect() const { return output_; }
  /// Output pixels per stage unit (the same on both axes).
  double scale() const { return scale_; }
  bool empty() const { return output_.empty(); }

  /// The stage point under an output pixel position, or nothing when the
  /// position lies in a border or outside the output.
  std::optional<Point> stageFromPixel(Point pixel) const;
  /// The stage point under an output pixel position, pulled onto the stage's
  /// edge when it lies outside (for a drag that leaves the stage while pressed).
  Point clampedStageFromPixel(Point pixel) const;
  /// The output pixel position of a stage point.
  Point pixelFromStage(Point stage) const;

 private:
  Rect output_;
  double scale_ = 0;
  int stageWidth_ = 0, stageHeight_ = 0;
};

}  // namespace rt
