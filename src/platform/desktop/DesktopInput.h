#pragma once
#include <SDL.h>

#include <optional>
#include <vector>

#include "platform/display/Event.h"
#include "platform/render/Letterbox.h"

namespace rt {

class Runtime;

/// Something drawn over the app that takes all of its input while it shows
/// (an in-window dialog). Points are in stage units, through the same
/// letterbox as the app's own input.
class ModalInput {
 public:
  virtual ~ModalInput() = default;
  /// Whether it shows now; only then does it take input.
  virtual bool active() const = 0;
  virtual void pointerDown(Point stagePoint) = 0;
  /// A move of the pointer, pressed or not (a press that began on it).
  virtual void pointerMove(Point stagePoint) = 0;
  /// The release of a press that began on it.
  virtual void pointerUp(Point stagePoint) = 0;
  /// A key press (held-key repeats are not passed on).
  virtual void keyDown(SDL_Keycode key, Uint16 modifiers) = 0;
};

/// Turns SDL's input events into the runtime's: the mouse and the first finger
/// down both act as the one primary pointer, positions go through the stage's
/// letterbox, and the keys the app knows become its hardware keys.
class DesktopInput {
 public:
  explicit DesktopInput(Runtime& runtime) : runtime_(runtime) {}

  /// The window's size in SDL's window coordinates (mouse positions), its size
  /// in output pixels (denser on a high-density screen), and the stage's
  /// placement in those pixels.
  void setGeometry(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight, const Letterbox& box);

  /// Stage units one notch of a mouse wheel scrolls; touchpads scroll by
  /// fractions of a notch.
  static constexpr double kWheelNotchUnits = 100;
  /// Stage units an arrow key moves an enlarged page.
  static constexpr double kKeyPanUnits = 100;

  /// Hands one event to the runtime when it is input. Returns whether it was
  /// pointer, key or text input (consumed or deliberately dropped).
  ///
  /// The wheel and the touchpad's scrolling go to the scroller under the
  /// pointer (Runtime::wheel), kWheelNotchUnits a notch; over a border, or
  /// while the modal input is active, they scroll nothing.
  ///
  /// Backspace, Delete and Return go to a focused input field (deleting, or
  /// its kEnter) and not to the app's keys.
  ///
  /// Enlarging (Runtime's zoom, where the app has an area for it): Ctrl with
  /// plus (or =), minus and 0 zooms in, out and back to 100 % around the
  /// mouse pointer (the area's middle when the pointer is elsewhere); the
  /// wheel with Ctrl held zooms around the pointer; where zooming is
  /// available two fingers pinch (the press of the first is cancelled, no
  /// tap) and move the page between them, else the second is ignored. The Up and Down keys, and the arrows with Ctrl,
  /// move an enlarged page; these keys do not reach the app when they moved it.
  ///
  /// A press in a border is dropped, and so is everything until its release;
  /// while pressed on the stage, moves and the release outside it are pulled
  /// onto the stage's edge so the press always ends. Mouse events that SDL
  /// made up from a touch are dropped, the finger itself is used instead; a
  /// second finger, or the mouse while a finger is down, is ignored.
  ///
  /// While the modal input is active, pointer and key input go to it and
  /// none reaches the app; typed text is dropped. A press that began on the
  /// app before it showed is forgotten, its release never reaches the app;
  /// a press that began on it ends with it, even after it has gone.
  bool handle(const SDL_Event& event);

  /// Gives all input to `modal` whenever it is active (null for none). Not owned.
  void setModal(ModalInput* modal) { modal_ = modal; }

  /// The app's key for an SDL key (a hardware key, or a page key without
  /// Ctrl, Alt or the logo key), or nothing for other keys. Backspace maps to
  /// back here; `handle` first offers it to a focused input field.
  static std::optional<Key> hardwareKey(SDL_Keycode key, Uint16 modifiers);

  /// The raw code the app gets with a key: the SDL key (a printable key's
  /// character), or 0 while Ctrl, Alt or the logo key is held, so that no
  /// letter shortcut of the app answers the desktop's.
  static int rawCode(SDL_Keycode key, Uint16 modifiers);

  /// Starts SDL's text input (and the on-screen keyboard where there is one)
  /// while an input field has focus, and stops it when none has.
  void syncTextInput();

  bool pressed() const { return source_ != Source::None; }

 private:
  enum class Source { None, Mouse, Finger };
  std::optional<Point> toStage(double windowX, double windowY, bool clamp) const;
  void press(Source source, SDL_FingerID finger, double windowX, double windowY);
  void move(double windowX, double windowY);
  void release(double windowX, double windowY);
  void wheel(const SDL_MouseWheelEvent& event);
  /// A zoom or pan key; whether it was one (and is not the app's).
  bool zoomKey(SDL_Keycode key, Uint16 modifiers);
  /// Where the zoom keys zoom around: the pointer on the stage, or the area's middle.
  Point zoomAnchor() const;
  void fingerDown(const SDL_TouchFingerEvent& finger);
  void fingerMotion(const SDL_TouchFingerEvent& finger);
  void fingerUp(const SDL_TouchFingerEvent& finger);

  bool modalActive() const { return modal_ && modal_->active(); }

  Runtime& runtime_;
  ModalInput* modal_ = nullptr;
  bool modalPress_ = false;  // the press in progress began on the modal input
  int windowWidth_ = 0, windowHeight_ = 0;
  int pixelWidth_ = 0, pixelHeight_ = 0;
  Letterbox box_;
  Source source_ = Source::None;
  SDL_FingerID finger_ = 0;
  bool textInputOn_ = true;  // SDL starts with text input on; the first sync turns it off
  // The mouse's last place in window coordinates, for the zoom keys.
  std::optional<Point> mouseAt_;
  // Wheel notches with Ctrl held too small to zoom yet (a touchpad's).
  double zoomNotches_ = 0;
  // Fingers down (window coordinates) and, with two, the pinch they make: the
  // distance and middle when the zoom last changed or the pinch began.
  struct Finger {
    SDL_FingerID id;
    Point at;
  };
  std::vector<Finger> fingers_;
  bool pinching_ = false;
  double pinchDistance_ = 0;
  Point pinchMiddle_;
};

}  // namespace rt
