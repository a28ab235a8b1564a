#pragma once
#include "platform/base/Geometry.h"

namespace rt {

/// The enlargement of one area of the stage (the viewport, in stage units):
/// a factor from 1 (as authored) to kMaxFactor, and which part of what the
/// area holds shows in it. That part is kept by its top-left corner in the
/// area's unenlarged units (the origin), and always lies inside the area, so
/// the enlarged picture never leaves a gap at an edge.
class ZoomView {
 public:
  static constexpr double kMinFactor = 1.0;
  static constexpr double kMaxFactor = 2.5;
  /// The keys step through whole quarters: 100 %, 125 %, ... 250 %.
  static constexpr double kKeyStep = 0.25;
  /// A wheel notch (Ctrl held) enlarges by this ratio, or shrinks by its inverse.
  static constexpr double kWheelNotchRatio = 1.2;

  ZoomView() = default;
  explicit ZoomView(const Rect& viewport) : viewport_(viewport), origin_{viewport.x, viewport.y} {}

  const Rect& viewport() const { return viewport_; }
  /// A new viewport keeps the factor; the origin is pulled back inside it.
  void setViewport(const Rect& viewport);

  double factor() const { return factor_; }
  Point origin() const { return origin_; }
  bool enlarged() const { return factor_ > kMinFactor; }

  /// Sets the factor (clamped to the limits) so that what lies under
  /// `anchor` (a stage point; one outside the viewport is taken at its
  /// nearest edge) stays under it, then keeps the shown part inside the area.
  /// Returns whether anything changed.
  bool zoomAt(double factor, Point anchor);
  /// The next quarter up (steps > 0) or down from the factor now, as the keys do.
  bool stepAt(int steps, Point anchor);
  /// Sets factor and origin as they were kept (clamped).
  bool restore(double factor, Point origin);

  /// Moves the picture by `dx`, `dy` stage units as a finger would (positive:
  /// the picture goes right and down, showing what lies left and above).
  /// Returns the part of the move that an edge stopped, in stage units.
  Point panBy(double dx, double dy);

  /// The stage point where an unenlarged point of the area is shown.
  Point stageFromContent(Point content) const;
  /// The unenlarged point of the area shown at a stage point.
  Point contentFromStage(Point stage) const;
  /// The transform from the area's unenlarged stage units to the stage.
  Transform transform() const;

 private:
  void clampOrigin();

  Rect viewport_;
  double factor_ = kMinFactor;
  Point origin_;
};

}  // namespace rt
