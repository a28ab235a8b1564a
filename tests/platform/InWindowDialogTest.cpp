/*
 * Tests the message box drawn inside the app's own window: its layout, its keys and taps, the
 * queue of requests and its place between window input and app. A request is shown, then ended by
 * a key, a tap or a direct choice, and its callback receives the index of the button, or -1 when
 * it closes without one. The next waiting request is then shown. The later tests send SDL events
 * through DesktopInput, where an open dialog takes the input before the app can, and finally draw
 * the dialog over a stage and read the pixels back.
 */
#include "platform/desktop/InWindowDialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include <string>
#include <vector>

#include "platform/desktop/DesktopInput.h"
#include "platform/display/Art.h"
#include "platform/display/Container.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/render/Renderer.h"
#include "platform/render/SdlTextEngine.h"
#include "platform/runtime/Runtime.h"

namespace {

// After the labels come the index that Return takes at first, 0 for yes, and the index that Escape
// takes, 1 for no. An Escape index of -1 stands for no such button.
rt::MessageBoxRequest yesNo() { return {"Confirmation", "क्या आप बन्द करना चाहते हैं?", {"हाँ!", "नहीं!"}, 0, 1, true}; }

// Its labels are too long to fit side by side, which forces the stacked layout. Escape maps to 1,
// so leaving the dialog means "later" and not "never".
rt::MessageBoxRequest ratePrompt() {
  return {"Velmi Torvel भाग 2",
          "If you like this app, please rate it.",
          {"OK", "Maybe another time", "Don't ask again"},
          0,
          1,
          true};
}

rt::Point centre(const rt::Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

/// Every text the dialog's tree shows, in tree order.
void textsOf(const rt::DisplayObject& object, std::vector<std::string>& out) {
  // Adds the object's own text before descending, so a parent comes before its children. An object
  // that is neither a text field nor a container adds nothing.
  if (auto* field = dynamic_cast<const rt::TextField*>(&object)) out.push_back(field->text());
  if (auto* container = object.asContainer())
    for (const auto& child : container->children()) textsOf(*child, out);
}

/// A dialog measured by the real text engine, and the answers it gave.
class InWindowDialogTest : public ::testing::Test {
 protected:
  // Declared before the dialog, which keeps a pointer to it: members are built in this order and
  // destroyed in reverse, so the engine outlives the dialog.
  rt::SdlTextEngine text;
  rt::InWindowDialog dialog{&text};
  std::vector<int> answers;

  // Makes a callback that appends the chosen index to answers, so a test sees how often a dialog
  // answered as well as what it chose.
  rt::InWindowDialog::Answer record() {
    return [this](int chosen) { answers.push_back(chosen); };
  }
  // Press and release at the same point. A choice needs both on the same button, so neither half
  // alone would answer.
  void tap(rt::Point p) {
    dialog.pointerDown(p);
    dialog.pointerUp(p);
  }
};

TEST_F(InWindowDialogTest, ButtonsSitInsideACentredPanelAndTakeTheirOwnTaps) {
  struct Case {
    const char* name;
    rt::MessageBoxRequest request;
    bool stacked;
  };
  const Case cases[] = {
      {"yes/no: short labels side by side", yesNo(), false},
      {"rate: long labels one under another", ratePrompt(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answers.clear();
    // The same dialog object serves all cases, so each case has to end with it closed; otherwise
    // this request would wait in the queue and the old panel would be measured.
    dialog.show(c.request, record());
    ASSERT_TRUE(dialog.active());
    rt::Rect panel = dialog.panelBounds();
    // The middle of the 750 by 1334 stage is (375, 667); one unit of slack leaves room for
    // rounding in the layout.
    EXPECT_NEAR(panel.x + panel.width / 2, 375, 1) << "centred across";
    EXPECT_NEAR(panel.y + panel.height / 2, 667, 1) << "centred down";
    EXPECT_EQ(dialog.stacked(), c.stacked);

    std::vector<rt::Rect> buttons = dialog.buttonBounds();
    ASSERT_EQ(buttons.size(), c.request.buttons.size());
    for (size_t i = 0; i < buttons.size(); ++i) {
      const rt::Rect& b = buttons[i];
      EXPECT_TRUE(b.x >= panel.x && b.right() <= panel.right() && b.y >= panel.y && b.bottom() <= panel.bottom())
          << "button " << i << " leaves the panel";
      // Ties the two views of the layout together: the rectangle that is reported must be the one
      // that hit testing uses.
      EXPECT_EQ(dialog.buttonAt(centre(b)), int(i));
      if (i > 0) {
        const rt::Rect& prev = buttons[i - 1];
        if (c.stacked)
          EXPECT_GT(b.y, prev.bottom()) << "button " << i << " is not below the one before";
        else
          EXPECT_GT(b.x, prev.right()) << "button " << i << " is not right of the one before";
      }
      EXPECT_GT(b.height, 60) << "too small to tap";
    }
    // Between the buttons, on the panel, and on the shade: no button.
    const rt::Rect& a = buttons[0];
    // The point between the first two buttons lies in the vertical gap when they are stacked and
    // in the horizontal gap otherwise, so one check covers both layouts.
    const rt::Rect& b = buttons[1];
    rt::Point between =
        c.stacked ? rt::Point{a.x + 10, (a.bottom() + b.y) / 2} : rt::Point{(a.right() + b.x) / 2, a.y + a.height / 2};
    for (rt::Point p : {between, rt::Point{panel.x + 5, panel.y + 5}, rt::Point{10, 10}, rt::Point{375, 1300}})
      EXPECT_EQ(dialog.buttonAt(p), -1) << p.x << "," << p.y;

    // The title, message and labels are all in the tree.
    std::vector<std::string> texts;
    // Texts are searched for and not compared in order, so the tree may hold other texts or be
    // arranged differently.
    textsOf(dialog.stage(), texts);
    for (const std::string& t : {c.request.title, c.request.message})
      EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
    for (const std::string& label : c.request.buttons)
      EXPECT_NE(std::find(texts.begin(), texts.end(), label), texts.end()) << label;

    // A tap in the gap or on the shade must neither answer nor close the dialog, or a near miss
    // would count as a choice.
    tap({between.x, between.y});
    tap({10, 10});
    EXPECT_TRUE(answers.empty()) << "a tap beside the buttons answered";
    // Taps the last button: index 1 for yes/no and 2 for the rating prompt.
    tap(centre(buttons.back()));
    EXPECT_EQ(answers, std::vector<int>{int(buttons.size()) - 1});
    EXPECT_FALSE(dialog.active());
    EXPECT_EQ(dialog.buttonAt(centre(buttons.back())), -1) << "a closed dialog still takes taps";
  }
}

TEST_F(InWindowDialogTest, ALongMessageWrapsInsideThePanel) {
  rt::MessageBoxRequest request = yesNo();
  dialog.show(request, record());
  double shortHeight = dialog.panelBounds().height;
  // Closes the first dialog, because a second show would otherwise only queue the long message and
  // the panel would keep its old height.
  dialog.choose(1);
  request.message = "";
  for (int i = 0; i < 8; ++i) request.message += "क्या आप बन्द करना चाहते हैं? ";
  dialog.show(request, record());
  rt::Rect panel = dialog.panelBounds();
  EXPECT_GT(panel.height, shortHeight + 60) << "the message did not wrap onto more lines";
  // At most 750 - 80 = 670 units wide, which leaves a margin of 40 on each side however long the
  // message is.
  EXPECT_LE(panel.width, 750 - 2 * 40);

  // Changes the stage while the dialog is open. The panel must be laid out again at once, with its
  // middle moving from 375 to 600 / 2 = 300.
  dialog.setStageSize(600, 900);
  panel = dialog.panelBounds();
  EXPECT_NEAR(panel.x + panel.width / 2, 300, 1) << "not laid out again for the new stage";
  EXPECT_LE(panel.right(), 600);
}

TEST_F(InWindowDialogTest, KeysMoveTheFocusAndChoose) {
  struct Case {
    const char* name;
    rt::MessageBoxRequest request;
    std::vector<std::pair<SDL_Keycode, Uint16>> keys;
    int chosen;
  };
  const Uint16 shift = KMOD_LSHIFT;
  // Arrows stop at the ends while Tab wraps. With two buttons, Right twice stays at 1, but Tab
  // twice goes 0, 1, 0; with three, Tab three times returns to 0. Return and Space take the
  // focused button, whereas Escape and Backspace go straight to the request's Escape index.
  const Case cases[] = {
      {"Return takes yes", yesNo(), {{SDLK_RETURN, 0}}, 0},
      {"keypad Enter takes yes", yesNo(), {{SDLK_KP_ENTER, 0}}, 0},
      {"Escape says no", yesNo(), {{SDLK_ESCAPE, 0}}, 1},
      {"Backspace is back: no", yesNo(), {{SDLK_BACKSPACE, 0}}, 1},
      {"Right then Return", yesNo(), {{SDLK_RIGHT, 0}, {SDLK_RETURN, 0}}, 1},
      {"Right stops at the last", yesNo(), {{SDLK_RIGHT, 0}, {SDLK_RIGHT, 0}, {SDLK_RETURN, 0}}, 1},
      {"Left stops at the first", yesNo(), {{SDLK_LEFT, 0}, {SDLK_RETURN, 0}}, 0},
      {"Right, Left", yesNo(), {{SDLK_RIGHT, 0}, {SDLK_LEFT, 0}, {SDLK_RETURN, 0}}, 0},
      {"Tab goes round", yesNo(), {{SDLK_TAB, 0}, {SDLK_TAB, 0}, {SDLK_RETURN, 0}}, 0},
      {"Shift+Tab goes back round", yesNo(), {{SDLK_TAB, shift}, {SDLK_RETURN, 0}}, 1},
      {"Space takes the focused", yesNo(), {{SDLK_TAB, 0}, {SDLK_SPACE, 0}}, 1},
      {"Escape ignores the focus", yesNo(), {{SDLK_LEFT, 0}, {SDLK_ESCAPE, 0}}, 1},
      {"other keys do nothing", yesNo(), {{SDLK_a, 0}, {SDLK_F3, 0}, {SDLK_RETURN, 0}}, 0},
      {"rate: Return rates", ratePrompt(), {{SDLK_RETURN, 0}}, 0},
      {"rate: Escape is later", ratePrompt(), {{SDLK_ESCAPE, 0}}, 1},
      {"rate: Down twice is never", ratePrompt(), {{SDLK_DOWN, 0}, {SDLK_DOWN, 0}, {SDLK_RETURN, 0}}, 2},
      {"rate: Tab three times is rate again",
       ratePrompt(),
       {{SDLK_TAB, 0}, {SDLK_TAB, 0}, {SDLK_TAB, 0}, {SDLK_RETURN, 0}},
       0},
      {"no Escape button: closed without a choice", {"T", "M", {"A", "B"}, 1, -1, true}, {{SDLK_ESCAPE, 0}}, -1},
      {"the Return button has the focus first", {"T", "M", {"A", "B"}, 1, -1, true}, {{SDLK_RETURN, 0}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answers.clear();
    dialog.show(c.request, record());
    for (auto [key, mod] : c.keys) {
      // All keys but the last may only move the focus. An early answer would close the dialog and
      // the remaining keys would prove nothing.
      ASSERT_TRUE(answers.empty()) << "answered before the last key";
      dialog.keyDown(key, mod);
    }
    // Comparing the whole vector also rules out a second answer from the same key.
    EXPECT_EQ(answers, std::vector<int>{c.chosen});
    EXPECT_FALSE(dialog.active());
  }
}

TEST_F(InWindowDialogTest, ThePressedButtonChoosesOnlyWhenReleasedOnIt) {
  dialog.show(yesNo(), record());
  std::vector<rt::Rect> buttons = dialog.buttonBounds();
  rt::Point yes = centre(buttons[0]), no = centre(buttons[1]);

  // The release alone does not choose. The button under the press is remembered, and sliding to
  // another one before letting go gives no answer.
  dialog.pointerDown(yes);
  dialog.pointerMove(no);
  dialog.pointerUp(no);
  EXPECT_TRUE(answers.empty()) << "pressed on yes, released on no";

  dialog.pointerDown({10, 10});
  dialog.pointerUp(no);
  EXPECT_TRUE(answers.empty()) << "pressed on the shade, released on no";

  // The release before has ended the press, so nothing is remembered and this one must be ignored,
  // even though it lies on a button.
  dialog.pointerUp(no);
  EXPECT_TRUE(answers.empty()) << "a release without a press";

  // Leaving the button does not cancel the press for good; what counts is where the pointer is
  // when it is let go.
  dialog.pointerDown(no);
  dialog.pointerMove({10, 10});
  dialog.pointerMove(no);  // back onto it before letting go
  dialog.pointerUp(no);
  EXPECT_EQ(answers, std::vector<int>{1});
}

TEST_F(InWindowDialogTest, ASecondRequestWaitsForTheFirst) {
  std::vector<std::string> order;
  // Shown at once because nothing is open. The requests after it are queued in order, and each
  // callback notes its title with the index it got.
  dialog.show({"First", "1", {"a", "b"}, 0, 1, true}, [&](int c) { order.push_back("first " + std::to_string(c)); });
  dialog.show({"Second", "2", {"x", "y", "z"}, 0, 1, true}, [&](int c) {
    order.push_back("second " + std::to_string(c));
    // An answer that asks again waits behind the one already waiting.
    dialog.show({"Fourth", "4", {"p", "q"}, 0, 1, true},
                [&](int c) { order.push_back("fourth " + std::to_string(c)); });
  });
  dialog.show({"Third", "3", {"m", "n"}, 0, 1, true}, [&](int c) { order.push_back("third " + std::to_string(c)); });
  ASSERT_EQ(dialog.request()->title, "First");
  // Counts the requests behind the open one, here Second and Third.
  EXPECT_EQ(dialog.waiting(), 2u);

  std::vector<std::string> shown;
  // Set after First is already on screen, so the list starts with Second.
  dialog.onShown = [&](const rt::InWindowDialog& d) { shown.push_back(d.request()->title); };
  dialog.keyDown(SDLK_ESCAPE, 0);
  ASSERT_TRUE(dialog.active());
  EXPECT_EQ(dialog.request()->title, "Second");
  EXPECT_EQ(dialog.buttonBounds().size(), 3u) << "the second dialog's own buttons";
  // Focus belongs to the request and not to the dialog object: each request starts on its own
  // Return button, whatever was focused before.
  EXPECT_EQ(dialog.focused(), 0) << "the focus starts afresh";
  // Index 2 exists only in the second request, so this tap also proves that the buttons were
  // rebuilt and not carried over.
  tap(centre(dialog.buttonBounds()[2]));
  // Fourth was requested inside the callback of Second, while Third was already waiting, so Third
  // comes first.
  EXPECT_EQ(dialog.request()->title, "Third");
  dialog.keyDown(SDLK_RETURN, 0);
  EXPECT_EQ(dialog.request()->title, "Fourth");
  dialog.keyDown(SDLK_RETURN, 0);
  EXPECT_FALSE(dialog.active());
  EXPECT_EQ(order, (std::vector<std::string>{"first 1", "second 2", "third 0", "fourth 0"}));
  EXPECT_EQ(shown, (std::vector<std::string>{"Second", "Third", "Fourth"}));

  // Nothing could ever answer a dialog without buttons, and it would block the queue and the app's
  // input. It closes with -1 even though its Return and Escape indexes name buttons.
  dialog.show({"Empty", "no buttons", {}, 0, 1, true}, record());
  EXPECT_EQ(answers, std::vector<int>{-1}) << "a request without buttons is closed at once";
  EXPECT_FALSE(dialog.active());
}

/// The dialog between the window's input and a runtime whose stage and keys
/// record everything that reaches the app.
class InWindowDialogInputTest : public InWindowDialogTest {
 protected:
  // Built before the input object, which takes the runtime by reference and must not outlive it.
  rt::Runtime runtime;
  rt::DesktopInput input{runtime};
  std::vector<std::string> appSaw;
  // The height limits the fit: 1000 / 1334 is about 0.75, so the stage covers some 562 pixels of
  // the width and the rest is split into two borders of about 219 each.
  rt::Letterbox box = rt::Letterbox::fit(750, 1334, 1000, 1000);

  void SetUp() override {
    for (const char* type :
         {rt::EventType::kMouseDown, rt::EventType::kMouseMove, rt::EventType::kMouseUp, rt::EventType::kTap}) {
      // One key serves all four types because a key has to be unique only within its event type.
      // The type is captured by value so that each listener logs its own name.
      runtime.stage().addEventListener(type, rt::ListenerKey::tagged(this, 0),
                                       [this, type](rt::Event&) { appSaw.push_back(type); });
    }
    // Keys are listened for on the application and not on the stage, and logged as a plain "key"
    // whatever was pressed.
    runtime.application().addEventListener(rt::EventType::kKeyDown, rt::ListenerKey::tagged(this, 1),
                                           [this](rt::Event&) { appSaw.push_back("key"); });
    // A square window: pointer positions cross side borders to reach the stage.
    input.setGeometry(1000, 1000, 1000, 1000, box);
    // Puts the dialog ahead of the app. While no request is open, input must pass through as if it
    // were not there.
    input.setModal(&dialog);
  }
  // Takes a stage point and builds the event in window pixels, so handling it runs the letterbox
  // conversion backwards. Cutting to whole pixels can move the point by a little over one stage
  // unit, so aim well inside a button.
  SDL_Event mouse(Uint32 type, rt::Point stage) const {
    SDL_Event e{};
    e.type = type;
    rt::Point pixel = box.pixelFromStage(stage);
    int x = int(pixel.x), y = int(pixel.y);
    // SDL_Event is a union in which motion and button events lay out their fields differently, so
    // the coordinates must go into the member that fits the type.
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    return e;
  }
  static SDL_Event key(Uint32 type, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    return e;
  }
  void click(rt::Point stage) {
    input.handle(mouse(SDL_MOUSEBUTTONDOWN, stage));
    input.handle(mouse(SDL_MOUSEBUTTONUP, stage));
  }
};

TEST_F(InWindowDialogInputTest, WhileShownNoInputReachesTheApp) {
  dialog.show(yesNo(), record());
  // Taken while the dialog is open, since the bounds describe the request on screen.
  rt::Point no = centre(dialog.buttonBounds()[1]);
  input.handle(mouse(SDL_MOUSEMOTION, {375, 100}));
  click({375, 100});  // on the shade
  input.handle(key(SDL_KEYDOWN, SDLK_F3));
  input.handle(key(SDL_KEYDOWN, SDLK_TAB));
  // Typed text arrives as an event separate from the key press, so it has to be held back from the
  // app as well.
  SDL_Event typed{};
  typed.type = SDL_TEXTINPUT;
  std::snprintf(typed.text.text, sizeof typed.text.text, "x");
  input.handle(typed);
  EXPECT_TRUE(appSaw.empty()) << appSaw.front();
  // F3 did nothing and Tab moved the focus from 0 to 1, so the keys were delivered to the dialog
  // and not just dropped.
  EXPECT_EQ(dialog.focused(), 1) << "Tab reached the dialog";

  click(no);
  EXPECT_EQ(answers, std::vector<int>{1}) << "a click through the letterbox on no";
  EXPECT_TRUE(appSaw.empty());

  // The same point that was swallowed before now gives mouseDown, mouseUp and tap, and Escape
  // reaches the application, because the answer closed the dialog.
  click({375, 100});
  input.handle(key(SDL_KEYDOWN, SDLK_ESCAPE));
  EXPECT_EQ(appSaw, (std::vector<std::string>{"mouseDown", "mouseUp", "tap", "key"})) << "the app's input came back";
}

TEST_F(InWindowDialogInputTest, APressEndsWhereItBegan) {
  // The app's press, cut off by a dialog: its release reaches nobody.
  input.handle(mouse(SDL_MOUSEBUTTONDOWN, {375, 100}));
  // Opened between press and release. From here the pointer belongs to neither side: the app must
  // not see the move or the release, and the dialog did not see the press.
  dialog.show(yesNo(), record());
  rt::Point yes = centre(dialog.buttonBounds()[0]);
  input.handle(mouse(SDL_MOUSEMOTION, yes));
  input.handle(mouse(SDL_MOUSEBUTTONUP, yes));
  EXPECT_EQ(appSaw, std::vector<std::string>{"mouseDown"}) << "the app saw more than its own press";
  EXPECT_TRUE(answers.empty()) << "a release of the app's press chose a button";

  // The dialog's press, whose dialog was answered by a key meanwhile: its
  // release does not leak to the app either.
  input.handle(mouse(SDL_MOUSEBUTTONDOWN, yes));
  // Escape closes the dialog while the mouse button is still down on yes. The answer is 1 from the
  // key, and the later release must add neither an answer nor a mouseUp for the app.
  input.handle(key(SDL_KEYDOWN, SDLK_ESCAPE));
  EXPECT_EQ(answers, std::vector<int>{1});
  input.handle(mouse(SDL_MOUSEBUTTONUP, yes));
  EXPECT_EQ(appSaw, std::vector<std::string>{"mouseDown"});

  // A held key's repeats do not answer the next dialog.
  dialog.show(yesNo(), record());
  // Stands for Return still held down from before the dialog opened. SDL marks such events with a
  // nonzero repeat, which is how they can be told from a fresh press.
  SDL_Event held = key(SDL_KEYDOWN, SDLK_RETURN);
  held.key.repeat = 1;
  input.handle(held);
  EXPECT_TRUE(dialog.active());
}

TEST_F(InWindowDialogTest, DrawnOverTheStageDimmedWithADarkPanel) {
  // A surface in memory lets the test read pixels without a window. This format keeps the bytes in
  // the order red, green, blue, alpha on every machine, which the reading below depends on.
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 1000, 1000, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(target, nullptr);
  SDL_Renderer* window = SDL_CreateSoftwareRenderer(target);
  ASSERT_NE(window, nullptr);
  {
    // The drawer uses the SDL renderer, so the block makes it go away before that renderer and the
    // surface are destroyed.
    rt::Renderer drawer(window, text);
    rt::Stage app(750, 1334);
    rt::Letterbox placement = rt::Letterbox::fit(750, 1334, 1000, 1000);
    dialog.show(yesNo(), record());
    drawer.draw(app, placement);
    // Must follow draw, as it adds the dialog's stage on top of the picture already there, with
    // the same placement so that both line up.
    drawer.drawOver(dialog.stage(), placement);
    // SDL may batch drawing commands. The pixels are read straight from the surface, so the batch
    // has to be carried out first.
    SDL_RenderFlush(window);
    auto at = [&](rt::Point stage) {
      rt::Point p = placement.pixelFromStage(stage);
      // Rows are pitch bytes apart, which may be more than the width times 4, so the row offset
      // must use pitch.
      const uint8_t* px = static_cast<uint8_t*>(target->pixels) + int(p.y) * target->pitch + int(p.x) * 4;
      return std::vector<int>{px[0], px[1], px[2]};
    };
    // A negative x lies left of the stage, about 75 pixels into the side border. The shade must
    // cover the stage and leave the border alone.
    EXPECT_EQ(at({-100, 500}), (std::vector<int>{0, 0, 0})) << "the border stays black";
    std::vector<int> dimmed = at({375, 100});
    // White is 255 and 102 is 0.4 of it, so the shade lets 40 percent of the stage through; the
    // slack of 3 allows for rounding in the blend.
    EXPECT_NEAR(dimmed[0], 102, 3) << "the white stage under the shade";
    rt::Rect panel = dialog.panelBounds();
    // Ten units in from the edge at half height is clear of the text, so the panel's own colour
    // can be compared exactly.
    EXPECT_EQ(at({panel.x + 10, panel.y + panel.height / 2}), (std::vector<int>{0x20, 0x21, 0x24})) << "the panel";

    // Light ink where the message stands.
    int brightest = 0;
    // Scans the upper half of the panel. A step of one stage unit is about 0.75 of a pixel, so no
    // pixel row or column is jumped over and thin strokes are not missed.
    for (double x = panel.x; x < panel.right(); x += 1)
      for (double y = panel.y; y < panel.y + panel.height / 2; y += 1) brightest = std::max(brightest, at({x, y})[0]);
    EXPECT_GT(brightest, 180) << "no light text on the panel";
    // The drawer remembers which overlay belonged to the last picture. The same pair needs no new
    // draw, while passing nullptr for a closed dialog does, or its image would stay on screen.
    EXPECT_FALSE(drawer.needsRedraw(app, placement, &dialog.stage())) << "drawing over counts as part of the same draw";
    EXPECT_TRUE(drawer.needsRedraw(app, placement, nullptr)) << "the dialog went";
  }
  // The software renderer draws into the surface, so it has to be destroyed before the surface is
  // freed.
  SDL_DestroyRenderer(window);
  SDL_FreeSurface(target);
}

}  // namespace
