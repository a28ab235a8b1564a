#include "platform/runtime/ZoomView.h"

#include <algorithm>
#include <cmath>

namespace rt {

void ZoomView::setViewport(const Rect& viewport) {
  viewport_ = viewport;
  clampOrigin();
}

bool ZoomView::zoomAt(double factor, Point anchor) {
  if (!std::isfinite(factor) || viewport_.empty()) return false;
  const double next = std::clamp(factor, kMinFactor, kMaxFactor);
  const Point before = origin_;
  const double was = factor_;
  Point a{std::clamp(anchor.x, viewport_.x, viewport_.right()), std::clamp(anchor.y, viewport_.y, viewport_.bottom())};
  Point under = contentFromStage(a);
  factor_ = next;
  origin_ = {under.x - (a.x - viewport_.x) / factor_, under.y - (a.y - viewport_.y) / factor_};
  clampOrigin();
  return factor_ != was || origin_.x != before.x || origin_.y != before.y;
}

bool ZoomView::stepAt(int steps, Point anchor) {
  if (steps == 0) return false;
  // From between two quarters (a wheel or a pinch left it there) a key goes
  // to the next quarter that way, not a whole quarter past it.
  const double quarters = factor_ / kKeyStep;
  const double nearest = std::round(quarters);
  const double base =
      std::abs(quarters - nearest) < 1e-6 ? nearest : (steps > 0 ? std::floor(quarters) : std::ceil(quarters));
  return zoomAt((base + steps) * kKeyStep, anchor);
}

bool ZoomView::restore(double factor, Point origin) {
  if (!std::isfinite(factor) || !std::isfinite(origin.x) || !std::isfinite(origin.y)) return false;
  const double was = factor_;
  const Point before = origin_;
  factor_ = std::clamp(factor, kMinFactor, kMaxFactor);
  origin_ = origin;
  clampOrigin();
  return factor_ != was || origin_.x != before.x || origin_.y != before.y;
}

Point ZoomView::panBy(double dx, double dy) {
  if (!std::isfinite(dx) || !std::isfinite(dy)) return {};
  const Point before = origin_;
  origin_.x -= dx / factor_;
  origin_.y -= dy / factor_;
  clampOrigin();
  // What moved, back in stage units; the rest is what the edges stopped.
  const double movedX = (before.x - origin_.x) * factor_;
  const double movedY = (before.y - origin_.y) * factor_;
  return {dx - movedX, dy - movedY};
}

Point ZoomView::stageFromContent(Point content) const { return transform().apply(content); }

Point ZoomView::contentFromStage(Point stage) const { return transform().invert(stage); }

Transform ZoomView::transform() const {
  return {viewport_.x - origin_.x * factor_, viewport_.y - origin_.y * factor_, factor_, factor_};
}

void ZoomView::clampOrigin() {
  // The shown part is the viewport's size over the factor, and stays inside it.
  const double shownWidth = viewport_.width / factor_;
  const double shownHeight = viewport_.height / factor_;
  origin_.x = std::clamp(origin_.x, viewport_.x, std::max(viewport_.x, viewport_.right() - shownWidth));
  origin_.y = std::clamp(origin_.y, viewport_.y, std::max(viewport_.y, viewport_.bottom() - shownHeight));
}

}  // namespace rt
