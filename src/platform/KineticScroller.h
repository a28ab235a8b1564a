#pragma once
#include <cstdint>
#include <memory>

#include "Geometry.h"
#include "Tween.h"

namespace rt {

class DisplayObject;

/// Drags a content object inside a window along one axis, with a hold
/// distance, elastic ends (half the finger's excess past either end), a release
/// glide and moves to a start position in percent. Positions are the content's
/// x (horizontal) or y (vertical) in its parent's space, between -travel and 0
/// when settled, where travel = max(0, content size - window size).
class KineticScroller {
 public:
  enum class Orientation { Horizontal, Vertical };

  KineticScroller();
  ~KineticScroller();

  void setContent(std::shared_ptr<DisplayObject> content);
  DisplayObject* content() const;
  void setWindow(double width, double height);
  void setOrientation(Orientation o);
  void setEase(Ease ease);
  void setMoveDuration(double seconds);
  void setHoldDistance(double units);
  void setStickToEdges(bool stick);
  /// Moves the content to `percent` of its travel (0 = start): animated over the
  /// move duration when the content overflows and is not there already.
  void setStartPosition(double percent);

  /// Press at a stage point: the start of a possible drag.
  void dragStart(Point stagePoint);
  /// A move of the pressed finger.
  void drag(Point stagePoint);
  /// The finger was lifted: glide on with the recent speed, or spring back.
  void release();

  bool dragging() const;
  /// The content's current offset along the axis.
  double position() const;
  double travel() const;

  /// Advances glides and moves to the app clock's `nowMs`; the runtime calls it each tick.
  void update(int64_t nowMs);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rt
