#pragma once
#include <memory>
#include <string>

#include "platform/base/Geometry.h"

namespace rt {

class DisplayObject;
class EventDispatcher;

/// Event types the runtime itself dispatches. Apps may use any other type text.
namespace EventType {
inline constexpr const char* kMouseDown = "mouseDown";          ///< primary pointer pressed
inline constexpr const char* kMouseMove = "mouseMove";          ///< primary pointer moved (pressed or not)
inline constexpr const char* kMouseUp = "mouseUp";              ///< primary pointer released
inline constexpr const char* kTap = "tap";                      ///< press and release on the same object
inline constexpr const char* kClick = "click";                  ///< dispatched right after kTap, same rules
inline constexpr const char* kEnterFrame = "enterFrame";        ///< once per tick, after the timelines moved
inline constexpr const char* kComplete = "complete";            ///< a load finished
inline constexpr const char* kIoError = "ioError";              ///< a load failed to read
inline constexpr const char* kSecurityError = "securityError";  ///< a load was refused (path escaped)
inline constexpr const char* kChange = "change";                ///< a text field's text changed by input
inline constexpr const char* kEnter = "enter";                  ///< Return in a focused input field (bubbles)
inline constexpr const char* kKeyDown = "keyDown";              ///< application-wide hardware key
}  // namespace EventType

/// An event travelling through the display tree. Events that bubble visit the
/// target, then each parent up to the stage; `currentTarget` is the object whose
/// listener is running.
class Event {
 public:
  Event(std::string type, bool bubbles = false, bool cancelable = false)
      : type_(std::move(type)), bubbles_(bubbles), cancelable_(cancelable) {}
  virtual ~Event() = default;

  const std::string& type() const { return type_; }
  bool bubbles() const { return bubbles_; }
  bool cancelable() const { return cancelable_; }

  /// The object the event was dispatched to (for pointer events: the topmost
  /// interactive object under the point).
  EventDispatcher* target() const { return target_; }
  /// The object whose listener is running now.
  EventDispatcher* currentTarget() const { return currentTarget_; }
  /// Convenience casts; null when the dispatcher is not a display object.
  DisplayObject* targetObject() const;
  DisplayObject* currentTargetObject() const;

  /// Suppresses the default action of a cancelable event. No effect otherwise.
  void preventDefault() {
    if (cancelable_) defaultPrevented_ = true;
  }
  bool isDefaultPrevented() const { return defaultPrevented_; }
  /// No further objects on the path receive the event (listeners of the current object still run).
  void stopPropagation() { propagationStopped_ = true; }
  /// No further listener at all receives the event.
  void stopImmediatePropagation() { propagationStopped_ = immediateStopped_ = true; }
  bool isPropagationStopped() const { return propagationStopped_; }
  bool isImmediatePropagationStopped() const { return immediateStopped_; }

  /// A copy that keeps the type, flags and payload, ready to be dispatched again.
  virtual std::unique_ptr<Event> clone() const { return std::make_unique<Event>(*this); }

 private:
  friend class EventDispatcher;
  std::string type_;
  bool bubbles_ = false;
  bool cancelable_ = false;
  bool defaultPrevented_ = false;
  bool propagationStopped_ = false;
  bool immediateStopped_ = false;
  EventDispatcher* target_ = nullptr;
  EventDispatcher* currentTarget_ = nullptr;
};

/// A pointer event of the primary touch point (mouse or finger).
class MouseEvent : public Event {
 public:
  MouseEvent(std::string type, Point stagePoint, bool bubbles = true)
      : Event(std::move(type), bubbles, false), stage_(stagePoint) {}
  double stageX() const { return stage_.x; }
  double stageY() const { return stage_.y; }
  Point stagePoint() const { return stage_; }
  /// The point in the coordinates of the current target (or of `target()` when
  /// dispatched outside the tree).
  Point localPoint() const;
  std::unique_ptr<Event> clone() const override { return std::make_unique<MouseEvent>(*this); }

 private:
  Point stage_;
};

/// Keys the app reacts to: the hardware keys of a phone (back, menu, search)
/// and a keyboard's page keys; everything else arrives as Other.
enum class Key { Back, Menu, Search, Left, Right, PageUp, PageDown, Home, Space, Other };

/// An application-wide key press. Cancelable: preventDefault() suppresses the
/// platform's default action (for Back: leaving the app).
class KeyboardEvent : public Event {
 public:
  KeyboardEvent(Key key, int rawCode = 0) : Event(EventType::kKeyDown, false, true), key_(key), rawCode_(rawCode) {}
  Key key() const { return key_; }
  int rawCode() const { return rawCode_; }
  std::unique_ptr<Event> clone() const override { return std::make_unique<KeyboardEvent>(*this); }

 private:
  Key key_;
  int rawCode_;
};

}  // namespace rt
