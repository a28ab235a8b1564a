#include "platform/display/Button.h"

namespace rt {

Button::Button() { mouseChildren = false; }

void Button::setStates(DisplayObjectPtr up, DisplayObjectPtr down, DisplayObjectPtr hit) {
  removeChildren();
  up_ = std::move(up);
  down_ = down ? std::move(down) : up_;
  hit_ = hit ? std::move(hit) : up_;
  DisplayObjectPtr shown = state_ == State::Down ? down_ : up_;
  if (shown) addChild(shown);
  markChanged();
}

void Button::setState(State s) {
  if (s == state_) return;
  state_ = s;
  DisplayObjectPtr shown = state_ == State::Down ? down_ : up_;
  if (shown && shown.get() == getChildAt(0) && numChildren() == 1) return;
  removeChildren();
  if (shown) addChild(shown);
  markChanged();
}

DisplayObject* Button::hitTest(Point local) {
  if (!visible) return nullptr;
  return hitProbe(local).target;
}

DisplayObject::HitResult Button::hitProbe(Point local) {
  // The hit art decides where the button takes input, whether or not it is
  // drawn, and the button itself is the target: never its state art.
  if (!mouseEnabled || !hit_) return {};
  if (!hit_->coversPoint(hit_->transform().invert(local))) return {};
  return {true, this};
}

Rect Button::localBounds() const {
  if (!up_) return {};
  return up_->transform().apply(up_->localBounds());
}

}  // namespace rt
