#include "platform/desktop/DesktopInput.h"

#include <algorithm>
#include <cmath>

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
  if (SDL_GetModState() & KMOD_CTRL) {
    // Turned away from the user it enlarges, as in every reader.
    zoomNotches_ += flip * event.preciseY;
    if (runtime_.zoomBy(std::pow(ZoomView::kWheelNotchRatio, zoomNotches_), *point)) zoomNotches_ = 0;
    return;
  }
  // SDL counts a turn away from the user as positive: that scrolls back up.
  runtime_.wheel(*point, flip * event.preciseX * kWheelNotchUnits, -flip * event.preciseY * kWheelNotchUnits);
}

Point DesktopInput::zoomAnchor() const {
  const Rect& area = runtime_.zoomView().viewport();
  Point middle{area.x + area.width / 2, area.y + area.height / 2};
  if (!mouseAt_) return middle;
  auto point = toStage(mouseAt_->x, mouseAt_->y, false);
  return point ? *point : middle;
}

bool DesktopInput::zoomKey(SDL_Keycode key, Uint16 modifiers) {
  const bool ctrl = modifiers & KMOD_CTRL;
  if (ctrl && !(modifiers & (KMOD_ALT | KMOD_GUI))) {
    switch (key) {
      case SDLK_PLUS:
      case SDLK_EQUALS:  // plus without Shift on most layouts
      case SDLK_KP_PLUS: runtime_.zoomStep(1, zoomAnchor()); return true;
      case SDLK_MINUS:
      case SDLK_KP_MINUS: runtime_.zoomStep(-1, zoomAnchor()); return true;
      case SDLK_0:
      case SDLK_KP_0: runtime_.zoomReset(); return true;
      default: break;
    }
  }
  if (modifiers & (KMOD_ALT | KMOD_GUI | KMOD_SHIFT)) return false;
  // The picture follows the key as the page would under a finger moved the
  // other way: Down shows what lies below.
  double dx = 0, dy = 0;
  switch (key) {
    case SDLK_UP: dy = kKeyPanUnits; break;
    case SDLK_DOWN: dy = -kKeyPanUnits; break;
    case SDLK_LEFT: dx = ctrl ? kKeyPanUnits : 0; break;
    case SDLK_RIGHT: dx = ctrl ? -kKeyPanUnits : 0; break;
    default: return false;
  }
  if (dx == 0 && dy == 0) return false;
  return runtime_.zoomPan(dx, dy);
}

void DesktopInput::fingerDown(const SDL_TouchFingerEvent& finger) {
  const Point at{double(finger.x) * windowWidth_, double(finger.y) * windowHeight_};
  fingers_.push_back({finger.fingerId, at});
  if (fingers_.size() == 2 && !modalActive() && !modalPress_ && runtime_.zoomAvailable()) {
    // A second finger makes a pinch of what the first began: its press
    // ends with no tap, and neither finger presses anything until both lift.
    if (source_ == Source::Finger) runtime_.cancelPointer();
    source_ = Source::None;
    pinching_ = true;
    const Point a = fingers_[0].at, b = fingers_[1].at;
    pinchDistance_ = std::hypot(b.x - a.x, b.y - a.y);
    pinchMiddle_ = {(a.x + b.x) / 2, (a.y + b.y) / 2};
    return;
  }
  if (pinching_ || fingers_.size() > 1) return;
  press(Source::Finger, finger.fingerId, at.x, at.y);
}

void DesktopInput::fingerMotion(const SDL_TouchFingerEvent& finger) {
  const Point at{double(finger.x) * windowWidth_, double(finger.y) * windowHeight_};
  for (Finger& f : fingers_)
    if (f.id == finger.fingerId) f.at = at;
  if (pinching_) {
    if (fingers_.size() < 2) return;
    const Point a = fingers_[0].at, b = fingers_[1].at;
    const double distance = std::hypot(b.x - a.x, b.y - a.y);
    const Point middle{(a.x + b.x) / 2, (a.y + b.y) / 2};
    auto stageMiddle = toStage(middle.x, middle.y, true);
    auto stageBefore = toStage(pinchMiddle_.x, pinchMiddle_.y, true);
    if (!stageMiddle || !stageBefore) return;
    // The page moves with the fingers' middle, and grows as they part.
    if (runtime_.zoomPan(stageMiddle->x - stageBefore->x, stageMiddle->y - stageBefore->y)) pinchMiddle_ = middle;
    if (pinchDistance_ > 0 && runtime_.zoomBy(distance / pinchDistance_, *stageMiddle)) pinchDistance_ = distance;
    return;
  }
  if (source_ == Source::Finger && finger.fingerId == finger_) move(at.x, at.y);
}

void DesktopInput::fingerUp(const SDL_TouchFingerEvent& finger) {
  const Point at{double(finger.x) * windowWidth_, double(finger.y) * windowHeight_};
  std::erase_if(fingers_, [&](const Finger& f) { return f.id == finger.fingerId; });
  if (pinching_) {
    if (fingers_.empty()) pinching_ = false;
    return;
  }
  if (source_ == Source::Finger && finger.fingerId == finger_) release(at.x, at.y);
}

bool DesktopInput::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return true;
      mouseAt_ = Point{double(event.button.x), double(event.button.y)};
      if (!fingers_.empty()) return true;  // the fingers have the pointer (or pinch)
      press(Source::Mouse, 0, event.button.x, event.button.y);
      return true;
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID || source_ == Source::Finger) return true;
      mouseAt_ = Point{double(event.motion.x), double(event.motion.y)};
      move(event.motion.x, event.motion.y);
      return true;
    case SDL_MOUSEBUTTONUP:
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return true;
      if (source_ == Source::Mouse) release(event.button.x, event.button.y);
      return true;
    case SDL_MOUSEWHEEL:
      if (event.wheel.which != SDL_TOUCH_MOUSEID) wheel(event.wheel);
      return true;
    case SDL_FINGERDOWN: fingerDown(event.tfinger); return true;
    case SDL_FINGERMOTION: fingerMotion(event.tfinger); return true;
    case SDL_FINGERUP: fingerUp(event.tfinger); return true;
    case SDL_MULTIGESTURE: return true;  // the two fingers themselves make the pinch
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
      // Zoom keys repeat while held, as the desktop's readers do; a pan too.
      if (zoomKey(sym, event.key.keysym.mod)) return true;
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
