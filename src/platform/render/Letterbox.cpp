#include "platform/render/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace rt {

Letterbox Letterbox::fit(int stageWidth, int stageHeight, int pixelWidth, int pixelHeight) {
  Letterbox box;
  if (stageWidth <= 0 || stageHeight <= 0 || pixelWidth <= 0 || pixelHeight <= 0) return box;
  box.stageWidth_ = stageWidth;
  box.stageHeight_ = stageHeight;
  double scale = std::min(double(pixelWidth) / stageWidth, double(pixelHeight) / stageHeight);
  // Whole-pixel edges keep the border columns cleanly black and the stage's
  // own edge from being smeared over two pixels.
  int w = std::clamp(int(std::lround(stageWidth * scale)), 1, pixelWidth);
  int h = std::clamp(int(std::lround(stageHeight * scale)), 1, pixelHeight);
  int x = (pixelWidth - w) / 2;
  int y = (pixelHeight - h) / 2;
  box.output_ = {double(x), double(y), double(w), double(h)};
  box.scale_ = scale;
  return box;
}

std::optional<Point> Letterbox::stageFromPixel(Point pixel) const {
  if (empty() || !output_.contains(pixel)) return std::nullopt;
  return clampedStageFromPixel(pixel);
}

Point Letterbox::clampedStageFromPixel(Point pixel) const {
  if (empty()) return {};
  // Map through the rounded rectangle, not the raw scale, so the stage's far
  // edge lands on the rectangle's far edge exactly.
  double sx = (pixel.x - output_.x) * stageWidth_ / output_.width;
  double sy = (pixel.y - output_.y) * stageHeight_ / output_.height;
  return {std::clamp(sx, 0.0, double(stageWidth_)), std::clamp(sy, 0.0, double(stageHeight_))};
}

Point Letterbox::pixelFromStage(Point stage) const {
  if (empty()) return {};
  return {output_.x + stage.x * output_.width / stageWidth_, output_.y + stage.y * output_.height / stageHeight_};
}

}  // namespace rt
