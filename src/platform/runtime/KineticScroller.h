#pragma once
#include <cstdint>
#include <memory>

#include "platform/base/Geometry.h"
#include "platform/base/Tween.h"

namespace rt {

class DisplayObject;

/// Drags a content object inside a window along one axis, with a hold
/// distance, elastic ends (half the finger's excess past either end), a release
/// glide and moves to a start position in percent. Positions are the content's
/// x (horizontal) or y (vertical) in its parent's space, between -travel and 0
/// when settled, where travel = max(0, content size - window size) and the
/// content size is its bounds' height (or width) in its parent's space.
///
/// The finger: nothing moves until it has gone the hold distance along the
/// axis from the press (9 of 10 stays, 10 moves); from then on the content
/// keeps the finger's whole offset from the press (start + finger - press), so
/// it sits exactly where it would had it followed from the first unit.
/// The release: past an end the content eases back to it; otherwise it glides
/// on with the finger's speed over its last 100 ms of moves, slowing by the
/// factor 0.998 every millisecond, and a glide that would run past an end
/// eases to that end instead. Eased moves use the ease over the move duration.
///
/// The wheel: a wheel or touchpad scroll moves the content at once by its
/// amount, held within the same ends a settled drag ends within (there is
/// no release to spring back from past one). It stops a glide or move; under
/// a pressed finger the drag carries on from where the wheel left the content.
///
/// The scroller animates through a ticker of the runtime that exists when it
/// is made (or first used), takes that runtime's wheel over its content
/// (Runtime::wheel), and removes both when destroyed. It holds the content
/// weakly: a content that goes away leaves it idle, never dangling.
class KineticScroller {
 public:
  enum class Orientation { Horizontal, Vertical };

  KineticScroller();
  ~KineticScroller();

  /// Sets the object to move (kept weakly). Does not move it; a drag or glide
  /// of the previous content ends.
  void setContent(const std::shared_ptr<DisplayObject>& content);
  /// The content, or null when none was set or it has been destroyed.
  DisplayObject* content() const;
  /// The window the content is seen through, in the content's parent's units.
  void setWindow(double width, double height);
  void setOrientation(Orientation o);
  void setEase(Ease ease);
  void setMoveDuration(double seconds);
  void setHoldDistance(double units);
  void setStickToEdges(bool stick);
  /// Moves the content to `percent` (0..100) of its travel (0 = start):
  /// animated over the move duration when the content overflows and is not
  /// there already; a content no larger than the window goes to 0 at once.
  /// A content set since the scroller last moved one starts the move from
  /// where the previous content was left. Ignored while the finger is down.
  void setStartPosition(double percent);
  /// Eases the content to `position` along the axis (held within the ends)
  /// over the move duration, from where it stands: a gentle move for a caller
  /// that keeps something in view. A call for the place a move under way is
  /// already going to lets that move run on. Ignored while the finger is down.
  void scrollTo(double position);

  /// Press at a stage point: the start of a possible drag. Stops a glide or
  /// move where the content is. Times come from the runtime's clock.
  void dragStart(Point stagePoint);
  /// A move of the pressed finger.
  void drag(Point stagePoint);
  /// The finger was lifted: glide on with the recent speed, or spring back.
  void release();
  /// A wheel or touchpad scroll of `units` along the axis, towards the end
  /// (the content moves up, or left) when positive. Returns whether the
  /// content moved; at an end, or without content, it stays.
  bool wheel(double units);

  /// Whether a press is being tracked (from dragStart to release).
  bool dragging() const;
  /// How many times a finger or the wheel has moved the content. A caller that
  /// moves the content itself tells from a change that the person took over.
  uint64_t handMoves() const;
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
