#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreFixture.h"
#include "platform/display/TextField.h"
#include "platform/services/Services.h"

using namespace rt;
using namespace core_fixture;

namespace {

// Services that only count exits; everything else is inert.
class ExitCounter : public Services {
 public:
  int exits = 0;
  bool nativeSupported() const override { return false; }
  void showDialog(const std::string&, const std::string&, const std::string&, const std::string&,
                  std::function<void(const std::string&)>) override {}
  void setDarkTheme() override {}
  void registerNotifications() override {}
  void cancelAllNotifications() override {}
  void scheduleNotification(int, int64_t, const std::string&, const std::string&, const std::string&) override {}
  bool shareSupported() const override { return false; }
  bool genericShareAvailable() const override { return false; }
  void share(const std::string&, const std::string&, const Image&, int, int) override {}
  bool mailAvailable() const override { return false; }
  void composeMail(const std::string&, const std::string&, const std::string&,
                   std::function<void(MailResult)>) override {}
  bool rateSupported() const override { return false; }
  void configureRate(const RatePromptConfig&) override {}
  void rateLaunch() override {}
  void showRatePrompt() override {}
  bool openAddress(const std::string&, const std::string&) override { return false; }
  void exitApp() override { ++exits; }
  void keepAwake() override {}
  void log(LogLevel, const std::string&) override {}
};

// The panel's background covers 0 to 400 on both axes. The left button spans x 0 to 100 and the
// right one 200 to 300, both y 0 to 100, so (150, 300) hits bare panel and (600, 900) bare stage.
class InputTest : public CoreTest {
 protected:
  std::vector<std::string> log;
  std::shared_ptr<Container> panel;
  std::shared_ptr<Button> left, right;

  void SetUp() override {
    CoreTest::SetUp();
    panel = std::make_shared<Container>();
    panel->name = "panel";
    panel->addChild(shape(0, 0, 400, 400));
    // makeButton adds to the panel, so the panel must exist by now.
    left = makeButton("left", 0);
    right = makeButton("right", 200);
    stage().addChild(panel);
    for (const char* type : {EventType::kMouseDown, EventType::kMouseUp, EventType::kTap, EventType::kClick}) {
      // The right button gets no listener of its own; an event that starts there is first logged
      // at the panel.
      listen(*left, type);
      listen(*panel, type);
      listen(stage(), type);
    }
  }

  std::shared_ptr<Button> makeButton(const std::string& name, double x) {
    auto b = std::make_shared<Button>();
    b->name = name;
    b->x = x;
    // The two shapes cover the same area but are separate objects, which lets a test tell by
    // pointer which one is showing.
    b->setStates(shape(0, 0, 100, 100), shape(0, 0, 100, 100), nullptr);
    panel->addChild(b);
    return b;
  }

  void listen(DisplayObject& o, const std::string& type) {
    // Tests that add their own mouseUp listener to the left button use tags 1 and 2, keeping their
    // keys distinct from this one. The type is captured by value because the listener outlives
    // this call.
    o.addEventListener(type, ListenerKey::tagged(this, 0), [this, type](Event& e) {
      DisplayObject* cur = e.currentTargetObject();
      // The current target changes as the event bubbles, so one event logs a different name at
      // each level. The stage is recognised by address, not by name.
      log.push_back(type + "@" + (cur == &stage() ? std::string("stage") : cur->name));
    });
  }
};

}  // namespace

TEST_F(InputTest, ReleaseBubblesToTheStageThenTapAndClickFollow) {
  tapAt(50, 50);
  EXPECT_EQ(log, (std::vector<std::string>{"mouseDown@left", "mouseDown@panel", "mouseDown@stage", "mouseUp@left",
                                           "mouseUp@panel", "mouseUp@stage", "tap@left", "tap@panel", "tap@stage",
                                           "click@left", "click@panel", "click@stage"}));
}

TEST_F(InputTest, TapOnlyWhenPressAndReleaseHitTheSameObject) {
  struct Case {
    const char* what;
    Point press, release;
    bool tap;
  };
  for (const Case& c :
       {Case{"same button", {10, 10}, {90, 90}, true}, Case{"button to its neighbour", {10, 10}, {210, 10}, false},
        Case{"button to the panel", {10, 10}, {150, 300}, false}, Case{"panel to panel", {150, 300}, {300, 300}, true},
        Case{"stage to stage", {600, 900}, {700, 1000}, true}}) {
    log.clear();
    runtime->pointerDown(c.press);
    // Passes through the midpoint so the pointer travels rather than jumps: from (10, 10) to (210,
    // 10) it crosses (110, 10), the gap between the buttons.
    runtime->pointerMove({(c.press.x + c.release.x) / 2, (c.press.y + c.release.y) / 2});
    runtime->pointerUp(c.release);
    // Matches a tap on any logged object, so going from one button to its neighbour also fails if
    // the tap is delivered to the panel they share.
    bool tapped =
        std::find_if(log.begin(), log.end(), [](const std::string& s) { return s.rfind("tap@", 0) == 0; }) != log.end();
    bool clicked = std::find_if(log.begin(), log.end(),
                                [](const std::string& s) { return s.rfind("click@", 0) == 0; }) != log.end();
    EXPECT_EQ(tapped, c.tap) << c.what;
    EXPECT_EQ(clicked, c.tap) << c.what;
  }
}

TEST_F(InputTest, NoTapWhenTheReleaseHandlerTookTheTargetOffTheStage) {
  left->addEventListener(EventType::kMouseUp, ListenerKey::tagged(this, 1), [this](Event&) {
    panel->removeChild(left.get());  // as a swipe that turns the page would
  });
  tapAt(50, 50);
  // The release was logged and bubbled, but a target that left the stage during it must get
  // neither tap nor click.
  EXPECT_EQ(std::count(log.begin(), log.end(), "tap@left"), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "click@left"), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "mouseUp@stage"), 1) << "the release itself still bubbled";
}

TEST_F(InputTest, ReleaseHandlerThatFreesTheTargetsParentsIsSafe) {
  // A chapter button's release turns the page: the page's containers go while
  // the button itself is still held by the running dispatch.
  left->addEventListener(EventType::kMouseUp, ListenerKey::tagged(this, 2), [this](Event&) {
    stage().removeChild(panel.get());
    // Drops the fixture's own reference after the stage's. The button survives through the left
    // member, which is why its parent can still be read below and must be null rather than point
    // at a destroyed panel.
    panel.reset();
  });
  tapAt(50, 50);
  EXPECT_EQ(std::count(log.begin(), log.end(), "tap@left"), 0);
  EXPECT_EQ(left->parent(), nullptr);
}

TEST_F(InputTest, HiddenObjectsTakeNoInputAndMovesArriveUnpressed) {
  left->visible = false;
  tapAt(50, 50);
  // The first entry names the deepest listening object hit. With the button hidden, the press
  // falls through to the panel's background at the same spot.
  EXPECT_EQ(log.front(), "mouseDown@panel");
  panel->visible = false;
  log.clear();
  tapAt(50, 50);
  EXPECT_EQ(log.front(), "mouseDown@stage");

  int moves = 0;
  stage().addEventListener(EventType::kMouseMove, ListenerKey::tagged(&moves, 0), [&](Event&) { ++moves; });
  runtime->pointerMove({5, 5});
  EXPECT_EQ(moves, 1);
  EXPECT_FALSE(runtime->pointerIsDown());
}

TEST_F(InputTest, ButtonShowsItsDownArtOnlyWhilePressedOnIt) {
  runtime->pointerDown({50, 50});
  EXPECT_EQ(left->state(), Button::State::Down);
  // Child 0 is the art on display, so this checks the picture as well as the state value.
  EXPECT_EQ(left->getChildAt(0), left->downState());
  // Leaving the button with the pointer still down shows the up art; coming back restores the down
  // art without a new press.
  runtime->pointerMove({300, 300});
  EXPECT_EQ(left->state(), Button::State::Up);
  runtime->pointerMove({60, 60});
  EXPECT_EQ(left->state(), Button::State::Down);
  runtime->pointerUp({60, 60});
  EXPECT_EQ(left->state(), Button::State::Up);
  EXPECT_EQ(left->getChildAt(0), left->upState());
}

TEST_F(InputTest, TappingAnInputFieldFocusesItAndTappingElsewhereClearsIt) {
  auto field = std::make_shared<TextField>();
  field->input = true;
  // Puts the field below the panel, over x 0 to 200 and y 500 to 550, so (10, 510) hits it and
  // (600, 1000) misses.
  field->y = 500;
  field->boxWidth = 200;
  field->boxHeight = 50;
  field->setRestrict("0-9");
  field->maxChars = 2;
  stage().addChild(field);
  int changes = 0;
  field->addEventListener(EventType::kChange, ListenerKey::tagged(&changes, 0), [&](Event&) { ++changes; });

  runtime->textInput("1");
  EXPECT_EQ(field->text(), "") << "no field has focus yet";
  tapAt(10, 510);
  EXPECT_EQ(stage().focus(), field.get());
  // The letters are filtered out, 4 and 2 fill the two allowed characters, and 7 no longer fits.
  // The whole string raises a single change event.
  runtime->textInput("a4x27");
  EXPECT_EQ(field->text(), "42");
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(runtime->deleteBackward());
  EXPECT_EQ(field->text(), "4");
  tapAt(600, 1000);
  EXPECT_EQ(stage().focus(), nullptr);
  // The result tells whether a field took the deletion; without focus there is none, although the
  // text still holds "4".
  EXPECT_FALSE(runtime->deleteBackward());
}

TEST_F(InputTest, BackKeyExitsUnlessTheKeyHandlerPreventsIt) {
  ExitCounter services;
  runtime->setServices(&services);
  std::vector<Key> keys;
  bool suppress = false;
  runtime->application().addEventListener(EventType::kKeyDown, ListenerKey::tagged(&keys, 0), [&](Event& e) {
    // The cast is unchecked and relies on key-down events being KeyboardEvent objects.
    auto& k = static_cast<KeyboardEvent&>(e);
    keys.push_back(k.key());
    // Captured by reference, so the test can switch prevention on between two key presses without
    // adding another listener.
    if (suppress) e.preventDefault();
  });
  runtime->keyDown(Key::Menu);
  EXPECT_EQ(services.exits, 0) << "only back has a default action";
  runtime->keyDown(Key::Back);
  EXPECT_EQ(services.exits, 1);
  suppress = true;
  runtime->keyDown(Key::Back);
  EXPECT_EQ(services.exits, 1);
  // The second back press did reach the handler, so the unchanged exit count comes from
  // preventDefault and not from a lost key.
  EXPECT_EQ(keys, (std::vector<Key>{Key::Menu, Key::Back, Key::Back}));
}
