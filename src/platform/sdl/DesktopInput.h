#pragma once
#include <SDL.h>

#include <optional>

#include "platform/Event.h"
#include "platform/sdl/Letterbox.h"

namespace rt {

class Runtime;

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

  /// Hands one event to the runtime when it is input. Returns whether it was
  /// pointer, key or text input (consumed or deliberately dropped).
  ///
  /// A press in a border is dropped, and so is everything until its release;
  /// while pressed on the stage, moves and the release outside it are pulled
  /// onto the stage's edge so the press always ends. Mouse events that SDL
  /// made up from a touch are dropped, the finger itself is used instead; a
  /// second finger, or the mouse while a finger is down, is ignored.
  bool handle(const SDL_Event& event);

  /// The app's hardware key for an SDL key, or nothing for other keys.
  /// Backspace maps to back here; `handle` first offers it to a focused input field.
  static std::optional<Key> hardwareKey(SDL_Keycode key, Uint16 modifiers);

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

  Runtime& runtime_;
  int windowWidth_ = 0, windowHeight_ = 0;
  int pixelWidth_ = 0, pixelHeight_ = 0;
  Letterbox box_;
  Source source_ = Source::None;
  SDL_FingerID finger_ = 0;
  bool textInputOn_ = true;  // SDL starts with text input on; the first sync turns it off
};

}  // namespace rt
