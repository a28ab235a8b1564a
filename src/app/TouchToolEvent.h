#pragma once
#include <memory>
#include <string>

#include "platform/base/Geometry.h"
#include "platform/display/Event.h"

namespace vt {

/// A press, move or release of the primary touch point seen by the swipe input.
class TouchToolEvent : public rt::Event {
 public:
  static inline const std::string TOUCH_DOWN = "touchToolDown";
  static inline const std::string TOUCH_UP = "touchToolUp";
  static inline const std::string TOUCH_MOVE = "touchToolMove";

  TouchToolEvent(std::string type, rt::Point position, bool bubbles = false, bool cancelable = false)
      : rt::Event(std::move(type), bubbles, cancelable), params(position) {}

  /// The pointer position in root coordinates (design stage units).
  rt::Point params;

  std::unique_ptr<rt::Event> clone() const override { return std::make_unique<TouchToolEvent>(*this); }
};

}  // namespace vt
