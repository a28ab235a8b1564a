#pragma once
#include <memory>

#include "platform/display/Container.h"

namespace rt {

/// A tappable object with up, down and hit states. It is always the target of
/// the pointer events that land on it: its state art never is.
class Button : public Container {
 public:
  enum class State { Up, Down };

  Button();
  /// The art of each state; `hit` defines where the button takes input (the up art when null).
  void setStates(DisplayObjectPtr up, DisplayObjectPtr down, DisplayObjectPtr hit);
  State state() const { return state_; }
  /// Shows the down art while the primary pointer is pressed on the button.
  void setState(State s);

  DisplayObject* hitTest(Point local) override;
  HitResult hitProbe(Point local) override;
  Rect localBounds() const override;
  /// The art of each state (down and hit are the up art when not given).
  DisplayObject* upState() const { return up_.get(); }
  DisplayObject* downState() const { return down_.get(); }
  DisplayObject* hitState() const { return hit_.get(); }

 private:
  DisplayObjectPtr up_, down_, hit_;
  State state_ = State::Up;
};

}  // namespace rt
