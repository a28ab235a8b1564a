#include "platform/desktop/DesktopInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/display/Art.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/runtime/KineticScroller.h"
#include "platform/runtime/Runtime.h"

namespace {

/// Pointer events as the stage saw them, and the hardware keys the app got.
class DesktopInputTest : public ::testing::Test {
 protected:
  rt::Runtime runtime;
  rt::DesktopInput input{runtime};
  std::vector<std::string> seen;

  void SetUp() override {
    for (const char* type : {rt::EventType::kMouseDown, rt::EventType::kMouseMove, rt::EventType::kMouseUp}) {
      runtime.stage().addEventListener(type, rt::ListenerKey::tagged(this, 0), [this, type](rt::Event& e) {
        auto& m = static_cast<rt::MouseEvent&>(e);
        // Adding a half before the cast rounds to the nearest unit, which works for coordinates of
        // zero and up. The scale is not a round number, so the exact values would make poor text
        // to compare.
        seen.push_back(std::string(type) + " " + std::to_string(int(m.stageX() + 0.5)) + "," +
                       std::to_string(int(m.stageY() + 0.5)));
      });
    }
    auto onKey = [this](rt::Event& e) {
      auto& k = static_cast<rt::KeyboardEvent&>(e);
      // Indexed by the key's numeric value, so the order here has to match the order of the
      // enumerators; a key added in their middle would shift the names after it.
      static const char* const names[] = {"back",    "menu",      "search", "left",  "right",
                                          "page-up", "page-down", "home",   "space", "other"};
      seen.push_back(std::string("key ") + names[int(k.key())]);
    };
    runtime.application().addEventListener(rt::EventType::kKeyDown, rt::ListenerKey::tagged(this, 1), onKey);
  }

  /// A window whose pixels are `density` times its window coordinates.
  void window(int w, int h, int density = 1) {
    // The letterbox is worked out in pixels while mouse events come in window coordinates, which
    // is why both sizes are passed.
    input.setGeometry(w, h, w * density, h * density, rt::Letterbox::fit(750, 1334, w * density, h * density));
  }

  static SDL_Event mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    // SDL_Event is a union, so the type decides which member may be filled; motion and button
    // events lay out their fields differently.
    if (type == SDL_MOUSEMOTION) {
      e.motion.which = which;
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.which = which;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    return e;
  }
  // SDL gives finger positions as fractions of the window, not as pixels: 0.5 in a window 450 wide
  // is 225, the middle of the stage at 375.
  static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
  static SDL_Event key(SDL_Keycode sym, Uint16 mod = 0, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
  }
  // Dropped events must also count as handled: the expectation holds for a press in the border
  // just as for one on the stage.
  void send(const SDL_Event& e) { EXPECT_TRUE(input.handle(e)); }
  using Lines = std::vector<std::string>;
};

TEST_F(DesktopInputTest, TheMouseReachesTheStageThroughTheBorders) {
  window(1000, 800);                           // stage at x 275..725
  send(mouse(SDL_MOUSEMOTION, 100, 400));      // hover over the border: nothing
  send(mouse(SDL_MOUSEBUTTONDOWN, 100, 400));  // press in the border: dropped
  send(mouse(SDL_MOUSEMOTION, 500, 400));      // ...so this is a hover on the stage
  send(mouse(SDL_MOUSEBUTTONUP, 500, 400));    // ...and this release belongs to no press
  // The scale is 800 / 1334, about 0.6, and the stage is about 450 wide, leaving 275 on either
  // side. So x is (500 - 275) / 0.6 = 375 and y is 400 / 0.6 = 667.
  EXPECT_EQ(seen, (Lines{"mouseMove 375,667"}));

  seen.clear();
  send(mouse(SDL_MOUSEBUTTONDOWN, 500, 400));
  send(mouse(SDL_MOUSEMOTION, 50, 400));     // dragged out to the left: pulled onto the edge
  send(mouse(SDL_MOUSEBUTTONUP, 990, 900));  // released beyond the corner
  // Once a press has begun on the stage, later positions are clamped to it instead of dropped, so
  // a drag that leaves the stage still gets its release. Here x 50 lies left of 275 and becomes 0,
  // and 990,900 becomes the far corner.
  EXPECT_EQ(seen, (Lines{"mouseDown 375,667", "mouseMove 0,667", "mouseUp 750,1334"}));
  EXPECT_FALSE(input.pressed());
}

TEST_F(DesktopInputTest, DenserPixelsMapLikeTheWindow) {
  // The window has 900 by 1600 pixels but the mouse still reports 0 to 450 and 0 to 800. Position
  // 225 is pixel 450, and at about 1.2 pixels a stage unit that is 375 again.
  window(450, 800, 2);
  send(mouse(SDL_MOUSEBUTTONDOWN, 225, 400));
  send(mouse(SDL_MOUSEBUTTONUP, 450, 800));
  EXPECT_EQ(seen, (Lines{"mouseDown 375,667", "mouseUp 750,1334"}));
}

TEST_F(DesktopInputTest, OneFingerIsThePointerAndTouchMadeMiceAreDropped) {
  window(450, 800);
  send(finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f));
  send(mouse(SDL_MOUSEBUTTONDOWN, 225, 400, SDL_TOUCH_MOUSEID));  // SDL's copy of the touch
  send(mouse(SDL_MOUSEMOTION, 10, 10, SDL_TOUCH_MOUSEID));
  send(finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f));  // a second finger
  send(finger(SDL_FINGERMOTION, 8, 0.2f, 0.2f));
  send(finger(SDL_FINGERUP, 8, 0.2f, 0.2f));
  // This press uses the default mouse id 0, so it cannot be told from a touch copy by its id; it
  // has to be dropped because finger 7 holds the pointer.
  send(mouse(SDL_MOUSEBUTTONDOWN, 0, 0));  // the real mouse while the finger is down
  send(mouse(SDL_MOUSEMOTION, 0, 0));
  send(finger(SDL_FINGERMOTION, 7, 0.0f, 0.5f));
  send(finger(SDL_FINGERUP, 7, 0.0f, 0.5f));
  // Arrives after the finger has lifted, so the id alone has to mark it as a copy. Otherwise it
  // could show up as a second mouseUp.
  send(mouse(SDL_MOUSEBUTTONUP, 225, 400, SDL_TOUCH_MOUSEID));
  EXPECT_EQ(seen, (Lines{"mouseDown 375,667", "mouseMove 0,667", "mouseUp 0,667"}));
}

TEST_F(DesktopInputTest, KeysBecomeTheAppsHardwareKeys) {
  struct Case {
    SDL_Keycode sym;
    Uint16 mod;
    const char* expected;
  };
  const Case cases[] = {
      {SDLK_ESCAPE, 0, "key back"},
      {SDLK_AC_BACK, 0, "key back"},
      {SDLK_BACKSPACE, 0, "key back"},
      {SDLK_MENU, 0, "key menu"},
      {SDLK_APPLICATION, 0, "key menu"},
      {SDLK_F2, 0, "key menu"},
      {SDLK_F3, 0, "key search"},
      {SDLK_AC_SEARCH, 0, "key search"},
      {SDLK_f, KMOD_LCTRL, "key search"},
      {SDLK_f, 0, "key other"},
      {SDLK_F4, 0, "key other"},
      {SDLK_RIGHT, 0, "key right"},
      {SDLK_LEFT, 0, "key left"},
      {SDLK_PAGEDOWN, 0, "key page-down"},
      {SDLK_PAGEUP, 0, "key page-up"},
      {SDLK_HOME, 0, "key home"},
      {SDLK_SPACE, 0, "key space"},
      {SDLK_RIGHT, KMOD_LSHIFT, "key right"},
      // With Ctrl, Alt or the logo key the page keys are the desktop's shortcuts.
      {SDLK_LEFT, KMOD_LALT, "key other"},
      {SDLK_HOME, KMOD_LCTRL, "key other"},
      {SDLK_SPACE, KMOD_LGUI, "key other"},
  };
  for (const Case& c : cases) {
    seen.clear();
    send(key(c.sym, c.mod));
    EXPECT_EQ(seen, (Lines{c.expected})) << SDL_GetKeyName(c.sym) << " mod " << c.mod;
  }
  seen.clear();
  // The repeat flag is what SDL sets on key-down events of a key that stays pressed. The same flag
  // on Backspace in a focused field does keep deleting.
  send(key(SDLK_ESCAPE, 0, true));
  EXPECT_TRUE(seen.empty()) << "a held key repeats no back";
}

TEST_F(DesktopInputTest, ALetterWithCtrlAltOrTheLogoKeyHeldIsTheDesktopsShortcut) {
  std::vector<int> codes;
  runtime.application().addEventListener(rt::EventType::kKeyDown, rt::ListenerKey::tagged(this, 2), [&](rt::Event& e) {
    codes.push_back(static_cast<rt::KeyboardEvent&>(e).rawCode());
  });
  struct Case {
    Uint16 mod;
    int code;
  };
  const Case cases[] = {
      {0, 's'},        {KMOD_LSHIFT, 's'}, {KMOD_CAPS, 's'}, {KMOD_NUM, 's'}, {KMOD_LCTRL, 0},
      {KMOD_RCTRL, 0}, {KMOD_LALT, 0},     {KMOD_RALT, 0},   {KMOD_LGUI, 0},  {KMOD_LCTRL | KMOD_LSHIFT, 0},
  };
  for (const Case& c : cases) {
    codes.clear();
    seen.clear();
    send(key(SDLK_s, c.mod));
    EXPECT_EQ(codes, (std::vector<int>{c.code})) << "mod " << c.mod;
    EXPECT_EQ(seen, (Lines{"key other"})) << "mod " << c.mod;
  }
}

TEST_F(DesktopInputTest, BackspaceAndTypingGoToAFocusedField) {
  auto field = std::make_shared<rt::TextField>();
  field->input = true;
  runtime.stage().addChild(field);
  runtime.stage().setFocus(field.get());

  field->setText("123");
  // Two deletions turn 123 into 1, and the typed 45 then makes 145.
  send(key(SDLK_BACKSPACE));
  send(key(SDLK_BACKSPACE, 0, true));  // held down: keeps deleting
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  // SDL's text event holds a fixed-size character array; snprintf with its size cuts longer text
  // and always ends it with a zero.
  std::snprintf(text.text.text, sizeof text.text.text, "%s", "45");
  send(text);
  EXPECT_EQ(field->text(), "145");
  EXPECT_TRUE(seen.empty()) << "backspace in a field is no back key";

  // With the focus gone the same Backspace has to turn into the back key and leave the field's
  // text alone.
  runtime.stage().setFocus(nullptr);
  send(key(SDLK_BACKSPACE));
  EXPECT_EQ(seen, (Lines{"key back"}));
  EXPECT_EQ(field->text(), "145");
}

TEST_F(DesktopInputTest, TheWheelScrollsTheContentUnderThePointerANotchAtATime) {
  window(450, 800);  // 0.6 pixels a stage unit, no borders
  auto content = std::make_shared<rt::Container>();
  auto art = std::make_shared<rt::Shape>();
  rt::ShapeItem item;
  // Content of 3000 units in a window of 1334 leaves 1666 units to scroll, so there is room for
  // the steps below to move without stopping at an end.
  item.bounds = {0, 0, 750, 3000};
  item.fill = rt::Color{0x808080, 1};
  art->items.push_back(item);
  content->addChild(art);
  runtime.stage().addChild(content);
  rt::KineticScroller scroller;
  scroller.setContent(content);
  scroller.setWindow(750, 1334);
  auto wheel = [](float notches, bool flipped = false, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.which = which;
    // The whole-number field cuts -0.25 down to 0, so the touchpad step can only pass if the
    // handler reads preciseY.
    e.wheel.y = static_cast<Sint32>(notches);
    e.wheel.preciseY = notches;
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    e.wheel.mouseX = 225;
    e.wheel.mouseY = 400;
    return e;
  };
  struct Step {
    SDL_Event event;
    double y;
    const char* name;
  };
  const double notch = rt::DesktopInput::kWheelNotchUnits;
  // The positions add up from step to step, so the order matters: -3, then +1 gives -2, then -0.25
  // gives -2.25, and the flipped -1 counts as +1 and gives -1.25. The dropped event leaves it
  // there.
  const Step steps[] = {
      {wheel(-3), -3 * notch, "turned towards the user: three notches down the content"},
      {wheel(1), -2 * notch, "away from the user: back up"},
      {wheel(-0.25f), -2.25 * notch, "a touchpad's fraction of a notch"},
      {wheel(-1, true), -1.25 * notch, "a flipped wheel turns back"},
      {wheel(-1, false, SDL_TOUCH_MOUSEID), -1.25 * notch, "a wheel made up from a touch is dropped"},
  };
  for (const Step& step : steps) {
    send(step.event);
    EXPECT_DOUBLE_EQ(content->y, step.y) << step.name;
  }
  window(1000, 800);  // the stage at x 275..725
  SDL_Event border = wheel(-1);
  // x 100 lies left of the stage, which now begins at 275, so the content must stay where the last
  // step left it.
  border.wheel.mouseX = 100;
  send(border);
  EXPECT_DOUBLE_EQ(content->y, -1.25 * notch) << "a wheel over the border scrolled the stage";
}

/// A page the zoom may enlarge: the stage below a band of 100 units.
class DesktopZoomTest : public DesktopInputTest {
 protected:
  std::shared_ptr<rt::Container> page = std::make_shared<rt::Container>();
  bool taps = false;

  void SetUp() override {
    DesktopInputTest::SetUp();
    auto art = std::make_shared<rt::Shape>();
    rt::ShapeItem item;
    item.bounds = {0, 0, 750, 1334};
    item.fill = rt::Color{0x808080, 1};
    art->items.push_back(item);
    page->addChild(art);
    page->addEventListener(rt::EventType::kTap, rt::ListenerKey::tagged(this, 2), [this](rt::Event&) { taps = true; });
    runtime.stage().addChild(page);
    rt::Runtime::ZoomArea area;
    area.viewport = {0, 100, 750, 1234};
    area.parts = [this] { return std::vector<rt::DisplayObject*>{page.get()}; };
    runtime.setZoomArea(area);
    window(450, 800);  // 0.6 pixels a stage unit, no borders
  }
  double percent() const { return std::round(runtime.zoomView().factor() * 100); }
  static SDL_Event ctrlWheel(float notches, int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = notches;
    e.wheel.y = static_cast<Sint32>(notches);
    e.wheel.mouseX = x;
    e.wheel.mouseY = y;
    return e;
  }
};

TEST_F(DesktopZoomTest, CtrlWithPlusMinusAndZeroZoomAroundThePointerAndReachNoAppKey) {
  send(mouse(SDL_MOUSEMOTION, 225, 400));  // the stage's middle, 375,667
  struct Step {
    SDL_Keycode sym;
    Uint16 mod;
    double percent;
  };
  const Step steps[] = {
      {SDLK_EQUALS, KMOD_LCTRL, 125}, {SDLK_PLUS, KMOD_RCTRL | KMOD_LSHIFT, 150}, {SDLK_KP_PLUS, KMOD_LCTRL, 175},
      {SDLK_MINUS, KMOD_LCTRL, 150},  {SDLK_KP_MINUS, KMOD_LCTRL, 125},           {SDLK_0, KMOD_LCTRL, 100},
      {SDLK_EQUALS, 0, 100},  // plain = is no zoom key
  };
  for (const Step& step : steps) {
    send(key(step.sym, step.mod));
    EXPECT_EQ(percent(), step.percent) << SDL_GetKeyName(step.sym);
  }
  EXPECT_EQ(seen, (Lines{"mouseMove 375,667", "key other"})) << "only the plain = reached the app";
  send(key(SDLK_EQUALS, KMOD_LCTRL));
  const rt::Point under = runtime.zoomView().contentFromStage({375, 667});
  EXPECT_NEAR(under.x, 375, 1e-9);
  EXPECT_NEAR(under.y, 667, 1e-9);
}

TEST_F(DesktopZoomTest, CtrlWheelZoomsAroundThePointerAndTheArrowsPanOnlyWhatIsEnlarged) {
  SDL_SetModState(KMOD_LCTRL);  // the keyboard's state is SDL's: the test sets it
  send(ctrlWheel(1, 90, 300));
  SDL_SetModState(KMOD_NONE);
  EXPECT_EQ(percent(), 120);
  const rt::Point pointer{150, 300.0 * 1334 / 800};
  const rt::Point under = runtime.zoomView().contentFromStage(pointer);
  EXPECT_NEAR(under.x, pointer.x, 1e-9);
  EXPECT_NEAR(under.y, pointer.y, 1e-9);
  const rt::Point before = runtime.zoomView().origin();
  send(key(SDLK_DOWN));
  EXPECT_GT(runtime.zoomView().origin().y, before.y) << "Down shows what lies below";
  send(key(SDLK_LEFT, KMOD_LCTRL));
  EXPECT_LT(runtime.zoomView().origin().x, before.x);
  EXPECT_TRUE(seen.empty()) << "the pan keys were the app's too";
  // Back at 100 % the wheel scrolls and Down is the app's again.
  send(key(SDLK_0, KMOD_LCTRL));
  send(key(SDLK_DOWN));
  EXPECT_EQ(seen, (Lines{"key other"}));
}

TEST_F(DesktopZoomTest, TwoFingersPinchAndTheFirstFingersPressIsNoTap) {
  send(finger(SDL_FINGERDOWN, 1, 0.4f, 0.5f));
  send(finger(SDL_FINGERDOWN, 2, 0.6f, 0.5f));  // 90 pixels apart
  send(finger(SDL_FINGERMOTION, 1, 0.3f, 0.5f));
  send(finger(SDL_FINGERMOTION, 2, 0.7f, 0.5f));  // twice as far apart
  EXPECT_EQ(percent(), 200);
  send(finger(SDL_FINGERUP, 1, 0.3f, 0.5f));
  send(finger(SDL_FINGERMOTION, 2, 0.2f, 0.5f));  // one finger left of a pinch moves nothing
  send(finger(SDL_FINGERUP, 2, 0.2f, 0.5f));
  EXPECT_EQ(seen, (Lines{"mouseDown 300,667", "mouseUp 300,667"}));
  EXPECT_FALSE(taps);
  EXPECT_FALSE(input.pressed());
  // After the pinch a finger is a pointer again.
  send(finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f));
  send(finger(SDL_FINGERUP, 3, 0.5f, 0.5f));
  EXPECT_TRUE(taps);
}

}  // namespace
