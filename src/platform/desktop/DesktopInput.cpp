#include "platform/desktop/DesktopInput.h"

#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/runtime/Runtime.h"

namespace rt {

void DesktopInput::setGeometry(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight,
                               const Letterbox& box) {
  windowWidth_ = windowWidth;
  windowHeight_ = windowHeight;
  pixelWidth_ = pixelWidth;
  pixelHeight_ = pixelHeight;
  box_ = box;
}

std::optional<Point> DesktopInput::toStage(double windowX, double windowY, bool clamp) const {
  if (windowWidth_ <= 0 || windowHeight_ <= 0 || box_.empty()) return std::nullopt;
  // The letterbox is in output pixels; window coordinates differ from them on
  // high-density screens, so scale over by the ratio of the two sizes.
  Point pixel{windowX * pixelWidth_ / windowWidth_, windowY * pixelHeight_ / windowHeight_};
  if (clamp) return box_.clampedStageFromPixel(pixel);
  return box_.stageFromPixel(pixel);
}

void DesktopInput::press(Source source, SDL_FingerID finger, double windowX, double windowY) {
  if (source_ != Source::None) return;
  auto point = toStage(windowX, windowY, false);
  if (!point) return;
  source_ = source;
  finger_ = finger;
  modalPress_ = modalActive();
  if (modalPress_)
    modal_->pointerDown(*point);
  else
    runtime_.pointerDown(*point);
}

void DesktopInput::move(double windowX, double windowY) {
  // A hover over the border has no stage point; a drag does, on the edge.
  bool pressed = source_ != Source::None;
  auto point = toStage(windowX, windowY, pressed);
  if (!point) return;
  if (pressed && modalPress_) {
    if (modalActive()) modal_->pointerMove(*point);
  } else if (modalActive()) {
    // A drag the app began goes unseen while the modal input shows.
    if (!pressed) modal_->pointerMove(*point);
  } else {
    runtime_.pointerMove(*point);
  }
}

void DesktopInput::release(double windowX, double windowY) {
  auto point = toStage(windowX, windowY, true);
  bool modalPress = modalPress_;
  source_ = Source::None;
  modalPress_ = false;
  if (!point) return;
  if (modalPress) {
    if (modalActive()) modal_->pointerUp(*point);
    return;
  }
  // The app's press was cut off by the modal input: the app must not see a
  // release, which could tap whatever lies under the dialog.
  if (modalActive()) return;
  runtime_.pointerUp(*point);
}

void DesktopInput::wheel(const SDL_MouseWheelEvent& event) {
  // While a dialog shows, nothing beneath it scrolls.
  if (modalActive()) return;
  auto point = toStage(event.mouseX, event.mouseY, false);
  if (!point) return;
  const double flip = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
  // SDL counts a turn away from the user as positive: that scrolls back up.
  runtime_.wheel(*point, flip * event.preciseX * kWheelNotchUnits, -flip * event.preciseY * kWheelNotchUnits);
}

bool DesktopInput::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return true;
      press(Source::Mouse, 0, event.button.x, event.button.y);
      return true;
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID || source_ == Source::Finger) return true;
      move(event.motion.x, event.motion.y);
      return true;
    case SDL_MOUSEBUTTONUP:
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return true;
      if (source_ == Source::Mouse) release(event.button.x, event.button.y);
      return true;
    case SDL_MOUSEWHEEL:
      if (event.wheel.which != SDL_TOUCH_MOUSEID) wheel(event.wheel);
      return true;
    case SDL_FINGERDOWN:
      press(Source::Finger, event.tfinger.fingerId, double(event.tfinger.x) * windowWidth_,
            double(event.tfinger.y) * windowHeight_);
      return true;
    case SDL_FINGERMOTION:
      if (source_ == Source::Finger && event.tfinger.fingerId == finger_)
        move(double(event.tfinger.x) * windowWidth_, double(event.tfinger.y) * windowHeight_);
      return true;
    case SDL_FINGERUP:
      if (source_ == Source::Finger && event.tfinger.fingerId == finger_)
        release(double(event.tfinger.x) * windowWidth_, double(event.tfinger.y) * windowHeight_);
      return true;
    case SDL_KEYDOWN: {
      SDL_Keycode sym = event.key.keysym.sym;
      if (modalActive()) {
        if (!event.key.repeat) modal_->keyDown(sym, event.key.keysym.mod);
        return true;
      }
      // A focused field takes its editing keys, so they never act as the
      // app's keys: Backspace is no back key there. A held backspace or
      // delete keeps deleting; a held hardware key acts once.
      if (sym == SDLK_BACKSPACE && runtime_.deleteBackward()) return true;
      if (sym == SDLK_DELETE && runtime_.deleteForward()) return true;
      if (event.key.repeat) return true;
      if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && runtime_.enterInField()) return true;
      auto key = hardwareKey(sym, event.key.keysym.mod);
      runtime_.keyDown(key.value_or(Key::Other), rawCode(sym, event.key.keysym.mod));
      return true;
    }
    case SDL_TEXTINPUT:
      if (!modalActive()) runtime_.textInput(event.text.text);
      return true;
    default: return false;
  }
}

std::optional<Key> DesktopInput::hardwareKey(SDL_Keycode key, Uint16 modifiers) {
  switch (key) {
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_AC_BACK: return Key::Back;
    case SDLK_MENU:
    case SDLK_APPLICATION:  // the context-menu key of PC keyboards
    case SDLK_F2: return Key::Menu;
    case SDLK_F3:
    case SDLK_AC_SEARCH:
    case SDLK_FIND: return Key::Search;
    case SDLK_f:
      if (modifiers & KMOD_CTRL) return Key::Search;
      return std::nullopt;
    default: break;
  }
  // With Ctrl, Alt or the logo key held a page key is the desktop's shortcut.
  if (modifiers & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) return std::nullopt;
  switch (key) {
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_PAGEUP: return Key::PageUp;
    case SDLK_PAGEDOWN: return Key::PageDown;
    case SDLK_HOME: return Key::Home;
    case SDLK_SPACE: return Key::Space;
    default: return std::nullopt;
  }
}

int DesktopInput::rawCode(SDL_Keycode key, Uint16 modifiers) {
  // With Ctrl, Alt or the logo key held a letter is the desktop's shortcut, as
  // a page key is: the app's letter keys must not see it.
  if (modifiers & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) return 0;
  return int(key);
}

void DesktopInput::syncTextInput() {
  bool focused = runtime_.stage().focus() != nullptr;
  if (focused == textInputOn_) return;
  textInputOn_ = focused;
  if (focused)
    SDL_StartTextInput();
  else
    SDL_StopTextInput();
}

}  // namespace rt
