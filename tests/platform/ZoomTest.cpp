#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "platform/runtime/ZoomView.h"

using namespace rt;
using namespace core_fixture;

namespace {

// The area the tests enlarge: a band of 100 units above it stays as it is.
const Rect kArea{0, 100, 400, 400};

void expectNear(Point a, Point b, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, 1e-9) << what;
  EXPECT_NEAR(a.y, b.y, 1e-9) << what;
}

TEST(ZoomViewTest, WhatLiesUnderThePointerStaysThereWhileTheEdgesAllowIt) {
  struct Case {
    Point anchor;
    std::vector<double> factors;
    const char* name;
  };
  const Case cases[] = {
      {{200, 300}, {1.25, 2.5, 1.5, 1.0}, "the middle, up and down"},
      {{120, 180}, {1.5, 2.0, 2.5}, "off the middle"},
      {{330, 420}, {2.0, 1.25}, "towards a corner"},
  };
  for (const Case& c : cases) {
    ZoomView zoom(kArea);
    for (double factor : c.factors) {
      const Point under = zoom.contentFromStage(c.anchor);
      EXPECT_TRUE(zoom.zoomAt(factor, c.anchor)) << c.name;
      EXPECT_DOUBLE_EQ(zoom.factor(), factor) << c.name;
      expectNear(zoom.stageFromContent(under), c.anchor, std::string(c.name) + " at " + std::to_string(factor));
    }
  }
}

TEST(ZoomViewTest, TheShownPartNeverLeavesTheArea) {
  // Enlarged at the area's own corner, the corner stays on the corner.
  ZoomView zoom(kArea);
  zoom.zoomAt(2.5, {400, 500});
  expectNear(zoom.origin(), {400 - 400 / 2.5, 500 - 400 / 2.5}, "bottom right");
  // An anchor out of the area (the title band) is taken at its edge.
  zoom.zoomAt(1, {200, 300});
  zoom.zoomAt(2, {200, 20});
  expectNear(zoom.origin(), {100, 100}, "anchored in the band");
  // Shrinking around the far corner's opposite would keep that corner's
  // point under the pointer and leave a gap at the far edges: the edges win.
  zoom.zoomAt(1, {0, 100});
  zoom.zoomAt(2.5, {400, 500});
  zoom.zoomAt(1.25, {0, 100});
  expectNear(zoom.origin(), {400 - 400 / 1.25, 500 - 400 / 1.25}, "pulled in");
  zoom.zoomAt(1, {0, 0});
  expectNear(zoom.origin(), {0, 100}, "at 100 %");
}

TEST(ZoomViewTest, FactorsStayBetweenTheLimitsAndKeysStepByQuarters) {
  ZoomView zoom(kArea);
  EXPECT_FALSE(zoom.zoomAt(0.5, {200, 300})) << "already at the least";
  EXPECT_FALSE(zoom.stepAt(-1, {200, 300}));
  EXPECT_EQ(zoom.factor(), 1);
  std::vector<double> seen;
  for (int i = 0; i < 8; ++i) {
    zoom.stepAt(1, {200, 300});
    seen.push_back(zoom.factor());
  }
  EXPECT_EQ(seen, (std::vector<double>{1.25, 1.5, 1.75, 2, 2.25, 2.5, 2.5, 2.5}));
  EXPECT_FALSE(zoom.zoomAt(40, {200, 300}));
  EXPECT_EQ(zoom.factor(), ZoomView::kMaxFactor);
  EXPECT_FALSE(zoom.zoomAt(NAN, {200, 300}));
  // Between quarters (a wheel left it there) a key goes to the next quarter that way.
  zoom.zoomAt(1.4, {200, 300});
  zoom.stepAt(1, {200, 300});
  EXPECT_DOUBLE_EQ(zoom.factor(), 1.5);
  zoom.zoomAt(1.4, {200, 300});
  zoom.stepAt(-1, {200, 300});
  EXPECT_DOUBLE_EQ(zoom.factor(), 1.25);
}

TEST(ZoomViewTest, PanningStopsAtTheEdgesAndSaysWhatWasLeft) {
  ZoomView zoom(kArea);
  // At 100 % there is nothing to pan: all of a move is left over.
  expectNear(zoom.panBy(30, -40), {30, -40}, "at 100 %");
  zoom.zoomAt(2, {0, 100});  // shows the top-left quarter: 200 x 200 units
  expectNear(zoom.panBy(50, 50), {50, 50}, "already at the top left");
  expectNear(zoom.panBy(-100, -60), {0, 0}, "moved within the area");
  expectNear(zoom.origin(), {50, 130}, "a finger's 100 units are 50 of the page at 200 %");
  // 150 units of the page are left to the right (300 stage units), 170 below.
  expectNear(zoom.panBy(-1000, -300), {-700, 0}, "stopped at the right edge");
  expectNear(zoom.origin(), {200, 280}, "the far corner");
  expectNear(zoom.panBy(NAN, 0), {0, 0}, "no number moves nothing");
  // A kept choice is put back inside the area however it was written.
  zoom.restore(2, {-50, 900});
  expectNear(zoom.origin(), {0, 300}, "restored");
}

// The runtime puts the zoom on the area's parts: drawing, hit-testing and
// stage bounds go through it; what is not a part stays as authored.
class RuntimeZoomTest : public CoreTest {
 protected:
  std::shared_ptr<Container> page;
  std::shared_ptr<Button> left, right, band;
  std::vector<std::string> events, effects;
  bool pageIsPart = true;

  void SetUp() override {
    CoreTest::SetUp();
    page = container("page");
    page->addChild(shape(0, 0, 750, 1334));
    left = makeButton("left", 0, 100);
    right = makeButton("right", 200, 100);
    stage().addChild(page);
    band = makeButton("band", 0, 0);
    band->scaleX = 2;  // 400 x 100, the band above the area
    band->scaleY = 0.5;
    stage().addChild(band);
    runtime->setEffectSink([this](const std::string& line) { effects.push_back(line); });
    Runtime::ZoomArea area;
    area.viewport = kArea;
    area.parts = [this] {
      return pageIsPart ? std::vector<DisplayObject*>{page.get()} : std::vector<DisplayObject*>{};
    };
    runtime->setZoomArea(area);
  }

  std::shared_ptr<Button> makeButton(const std::string& name, double x, double y) {
    auto b = std::make_shared<Button>();
    b->name = name;
    b->x = x;
    b->y = y;
    b->setStates(shape(0, 0, 200, 200), shape(0, 0, 200, 200), nullptr);
    if (name != "band") page->addChild(b);
    for (const char* type : {EventType::kMouseDown, EventType::kMouseUp, EventType::kTap})
      b->addEventListener(type, ListenerKey::tagged(this, 0),
                          [this, name, type](Event&) { events.push_back(name + " " + type); });
    return b;
  }

  std::string hit(double x, double y) {
    DisplayObject* target = runtime->pointerTarget({x, y});
    return target == &stage() ? "stage" : target->name;
  }
};

TEST_F(RuntimeZoomTest, APointerFindsWhatIsShownUnderItEnlarged) {
  EXPECT_EQ(hit(300, 250), "right");
  ASSERT_TRUE(runtime->zoomStep(4, {0, 100}));  // 200 %, from the area's top-left corner
  EXPECT_EQ(effects.back(), "zoom 200 0,100");
  // The left button now fills the area; the right one starts past its edge.
  EXPECT_EQ(hit(300, 300), "left");
  EXPECT_EQ(hit(399, 499), "left");
  // Past the area's edge the enlarged page is clipped: neither drawn nor hit.
  EXPECT_EQ(hit(450, 300), "stage");
  EXPECT_EQ(hit(100, 700), "stage");
  // The band above the area is no part and keeps its place.
  EXPECT_EQ(hit(300, 50), "band");
  const Rect shown = left->boundsIn(nullptr);
  EXPECT_DOUBLE_EQ(shown.height, 400);
  EXPECT_DOUBLE_EQ(left->y, 100) << "the authored placement is untouched";

  runtime->zoomPan(-200, 0);  // 100 page units to the right
  EXPECT_EQ(hit(300, 300), "right");
  tapAt(300, 300);
  EXPECT_EQ(events, (std::vector<std::string>{"right mouseDown", "right mouseUp", "right tap"}));
}

TEST_F(RuntimeZoomTest, ADragOnTheEnlargedPagePansAndPressesNothingAShortOneStaysATap) {
  runtime->zoomStep(4, {0, 100});
  runtime->pointerDown({100, 200});
  EXPECT_TRUE(events.empty()) << "a press waits to be a tap or a pan";
  runtime->pointerMove({100 - Runtime::kPanSlop + 1, 200});  // within the slop: nothing yet
  runtime->pointerMove({60, 200});
  runtime->pointerMove({40, 180});
  runtime->pointerUp({40, 180});
  EXPECT_TRUE(events.empty()) << "a pan is neither press, release nor tap";
  expectNear(runtime->zoomView().origin(), {30, 110}, "the page followed the finger, at half its pace");
  EXPECT_FALSE(runtime->pointerIsDown());

  // A finger that wobbles less than the slop taps where it went down.
  runtime->pointerDown({100, 200});
  runtime->pointerMove({105, 203});
  runtime->pointerUp({105, 203});
  EXPECT_EQ(events, (std::vector<std::string>{"left mouseDown", "left mouseUp", "left tap"}));

  // A press held while the wheel moves the page lies over something else
  // by its release: no tap.
  events.clear();
  runtime->pointerDown({100, 200});
  runtime->wheel({100, 200}, 0, 100);
  runtime->pointerUp({100, 200});
  EXPECT_TRUE(events.empty());

  // Off the enlarged area (the band) a press is the app's at once.
  events.clear();
  runtime->pointerDown({300, 50});
  EXPECT_EQ(events, (std::vector<std::string>{"band mouseDown"}));
  runtime->pointerUp({300, 50});
}

TEST_F(RuntimeZoomTest, TheWheelMovesTheEnlargedPageFirstThenScrollsWhatIsUnderIt) {
  std::vector<double> scrolled;
  runtime->addWheelScroller([&](const DisplayObject* over, double, double dy) {
    if (over != page.get()) return false;
    scrolled.push_back(dy);
    return true;
  });
  // At 100 % the wheel is the scroller's, as before.
  runtime->wheel({200, 250}, 0, 100);
  EXPECT_EQ(scrolled, (std::vector<double>{100}));
  scrolled.clear();
  runtime->zoomStep(4, {0, 100});
  runtime->wheel({200, 300}, 0, 100);
  EXPECT_TRUE(scrolled.empty());
  expectNear(runtime->zoomView().origin(), {0, 150}, "100 units down the screen are 50 of the page");
  // 150 page units are left below (300 on the screen): the rest of 500 scrolls
  // the page, in its own units.
  runtime->wheel({200, 300}, 0, 500);
  EXPECT_EQ(scrolled, (std::vector<double>{100}));

  // A finger does the same: at the bottom edge already, a drag up by 100
  // scrolls the page 50 of its units on.
  scrolled.clear();
  runtime->pointerDown({200, 400});
  runtime->pointerMove({200, 300});
  runtime->pointerUp({200, 300});
  EXPECT_EQ(scrolled, (std::vector<double>{50}));
  EXPECT_TRUE(events.empty());
}

TEST_F(RuntimeZoomTest, APartThatIsNoLongerOneIsShownAsAuthoredAndTheKeysRest) {
  runtime->zoomStep(2, {200, 300});
  EXPECT_TRUE(page->viewClip.has_value());
  pageIsPart = false;
  runtime->applyZoom();
  EXPECT_FALSE(page->viewClip.has_value());
  EXPECT_DOUBLE_EQ(page->transform().scaleX, 1);
  EXPECT_EQ(hit(300, 250), "right");
  EXPECT_FALSE(runtime->zoomAvailable());
  EXPECT_FALSE(runtime->zoomStep(1, {200, 300}));
  EXPECT_FALSE(runtime->zoomPan(0, 50));
  // The factor is kept for when there is a page again.
  pageIsPart = true;
  runtime->applyZoom();
  EXPECT_DOUBLE_EQ(page->transform().scaleX, 1.5);
}

TEST_F(RuntimeZoomTest, ACancelledPressEndsWhereItBeganWithNoTap) {
  runtime->pointerDown({300, 250});
  runtime->cancelPointer();
  EXPECT_EQ(events, (std::vector<std::string>{"right mouseDown", "right mouseUp"}));
  EXPECT_EQ(right->state(), Button::State::Up);
}

}  // namespace
