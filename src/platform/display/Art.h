#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/display/DisplayObject.h"

namespace rt {

/// One drawn primitive of a shape, in the shape's own space.
struct ShapeItem {
  enum class Kind { Rect, Ellipse };
  Kind kind = Kind::Rect;
  Rect bounds;
  double cornerRadius = 0;  ///< rounded corners of a Rect
  std::optional<Color> fill;
  std::optional<Color> stroke;
  double strokeWidth = 0;

  /// A rectangle with rounded corners of `radius` (0: square), filled and/or stroked.
  static ShapeItem rect(Rect bounds, double radius, std::optional<Color> fill,
                        std::optional<Color> stroke = std::nullopt, double strokeWidth = 0) {
    return {Kind::Rect, bounds, radius, fill, stroke, strokeWidth};
  }
  static ShapeItem ellipse(Rect bounds, std::optional<Color> fill, std::optional<Color> stroke = std::nullopt,
                           double strokeWidth = 0) {
    return {Kind::Ellipse, bounds, 0, fill, stroke, strokeWidth};
  }
};

/// Vector art: rectangles (optionally rounded) and ellipses, filled and/or stroked.
class Shape : public DisplayObject {
 public:
  std::vector<ShapeItem> items;
  Rect localBounds() const override;
  bool hitTestArt(Point local) const override;
};

/// A PNG picture drawn into a box of the given size.
class Bitmap : public DisplayObject {
 public:
  /// Path relative to the content pack (or absolute for images loaded at run time).
  std::string file;
  double boxWidth = 0, boxHeight = 0;
  bool smoothing = true;
  Rect localBounds() const override { return {0, 0, boxWidth, boxHeight}; }
  bool hitTestArt(Point local) const override { return localBounds().contains(local); }
};

}  // namespace rt
