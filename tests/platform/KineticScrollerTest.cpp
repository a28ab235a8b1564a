#include <gtest/gtest.h>

#include <cmath>

#include "platform/display/Art.h"
#include "platform/display/Container.h"
#include "platform/display/Stage.h"
#include "platform/runtime/KineticScroller.h"
#include "platform/runtime/Runtime.h"

namespace {

using rt::KineticScroller;
using rt::Point;

constexpr double kWindow = 610;
constexpr double kTall = 1610;  // travel 1000

std::shared_ptr<rt::Container> contentOf(double width, double height) {
  auto content = std::make_shared<rt::Container>();
  auto art = std::make_shared<rt::Shape>();
  rt::ShapeItem item;
  item.bounds = {0, 0, width, height};
  item.fill = rt::Color{0x808080, 1};
  art->items.push_back(item);
  content->addChild(art);
  return content;
}

void resize(rt::Container& content, double width, double height) {
  static_cast<rt::Shape*>(content.getChildAt(0))->items[0].bounds = {0, 0, width, height};
}

class KineticScrollerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime_.stage().addChild(page_);
    content_ = add(contentOf(750, kTall));
    scroller_ = std::make_unique<KineticScroller>();
    configure(*scroller_, content_, KineticScroller::Orientation::Vertical, 750, kWindow);
  }

  std::shared_ptr<rt::Container> add(std::shared_ptr<rt::Container> content) {
    page_->addChild(content);
    return content;
  }

  /// The settings the app's scrolled lists use.
  static void configure(KineticScroller& s, std::shared_ptr<rt::DisplayObject> content, KineticScroller::Orientation o,
                        double w, double h) {
    s.setContent(std::move(content));
    s.setWindow(w, h);
    s.setOrientation(o);
    s.setEase(rt::Ease::ExponentialOut);
    s.setMoveDuration(0.5);
    s.setHoldDistance(10);
    s.setStickToEdges(false);
    s.setStartPosition(0);
  }

  void press(double y) {
    fingerY_ = y;
    scroller_->dragStart({375, y});
  }
  void moveTo(double y, double x = 375) {
    fingerY_ = y;
    scroller_->drag({x, y});
  }
  /// Moves the finger by `total` in steps of `step` units, one step every `ms`.
  void swipe(double total, double step, int ms) {
    for (double done = 0; std::abs(done) < std::abs(total);) {
      runtime_.advanceBy(ms);
      done += step;
      moveTo(fingerY_ + step);
    }
  }
  /// Lets time pass in frame-sized steps, reporting every position seen.
  template <class F>
  void wait(int ms, F&& each) {
    for (int t = 0; t < ms; t += 10) {
      runtime_.advanceBy(10);
      each(scroller_->position());
    }
  }
  void wait(int ms) {
    wait(ms, [](double) {});
  }
  /// Brings the content from the top to `offset` with a plain drag and lets it rest there.
  void restAt(double offset) {
    scroller_->content()->y = 0;
    press(700);
    moveTo(700 - 20);
    moveTo(700 + offset);
    scroller_->release();
    wait(600);
    ASSERT_DOUBLE_EQ(scroller_->position(), offset);
  }

  rt::Runtime runtime_;
  std::shared_ptr<rt::Container> page_ = std::make_shared<rt::Container>();
  std::shared_ptr<rt::Container> content_;
  std::unique_ptr<KineticScroller> scroller_;
  double fingerY_ = 0;
};

TEST_F(KineticScrollerTest, TravelIsWhatTheContentOverflowsTheWindowBy) {
  EXPECT_DOUBLE_EQ(scroller_->travel(), kTall - kWindow);
  content_->scaleY = 2;  // bounds in the parent's space count
  EXPECT_DOUBLE_EQ(scroller_->travel(), 2 * kTall - kWindow);
  content_->scaleY = 1;
  resize(*content_, 750, 300);
  EXPECT_DOUBLE_EQ(scroller_->travel(), 0);
}

TEST_F(KineticScrollerTest, TheContentWaitsForTheHoldDistanceThenKeepsTheFingersOffset) {
  struct Case {
    double finger;    // along the axis from the press
    double across;    // across the axis
    double expected;  // the content's offset
  } cases[] = {
      {-9, 0, 0},        {-9.99, 0, 0}, {-10, 0, -10},
      {-37.5, 0, -37.5}, {0, -200, 0},  // movement across the axis does not count
      {9, 0, 0},         {10, 0, 5},    // down from the top is past the end: half
  };
  for (const Case& c : cases) {
    content_->y = 0;
    press(700);
    moveTo(700 + c.finger, 375 + c.across);
    EXPECT_DOUBLE_EQ(scroller_->position(), c.expected) << "finger " << c.finger << " across " << c.across;
    EXPECT_DOUBLE_EQ(content_->y, scroller_->position());
    scroller_->release();
    wait(600);
  }

  // Once following, the content stays with the finger even back inside the hold distance.
  press(700);
  moveTo(680);
  moveTo(695);
  EXPECT_DOUBLE_EQ(scroller_->position(), -5);
  moveTo(700);
  EXPECT_DOUBLE_EQ(scroller_->position(), 0);
}

TEST_F(KineticScrollerTest, PastEitherEndTheContentMovesHalfTheExcessAndSpringsBack) {
  // Past the top.
  press(700);
  moveTo(700 + 100);
  EXPECT_DOUBLE_EQ(scroller_->position(), 50);
  scroller_->release();
  double previous = scroller_->position();
  bool monotonic = true;
  wait(250, [&](double p) {
    monotonic = monotonic && p <= previous && p >= 0;
    previous = p;
  });
  EXPECT_GT(scroller_->position(), 0) << "the way back takes the move duration";
  EXPECT_LT(scroller_->position(), 50);
  wait(300, [&](double p) {
    monotonic = monotonic && p <= previous && p >= 0;
    previous = p;
  });
  EXPECT_TRUE(monotonic) << "springing back goes straight to the end";
  EXPECT_DOUBLE_EQ(scroller_->position(), 0);

  // Past the bottom: 60 of the finger's 1060 units lie beyond the end.
  press(1200);
  moveTo(1200 - 1060);
  EXPECT_DOUBLE_EQ(scroller_->position(), -1030);
  scroller_->release();
  wait(600);
  EXPECT_DOUBLE_EQ(scroller_->position(), -1000);

  // A finger that catches the content on its way back picks it up where it is.
  press(700);
  moveTo(700 - 100);
  EXPECT_DOUBLE_EQ(scroller_->position(), -1050);
  scroller_->release();
  wait(100);
  const double caught = scroller_->position();
  ASSERT_LT(caught, -1000);
  ASSERT_GT(caught, -1050);
  press(700);
  EXPECT_DOUBLE_EQ(scroller_->position(), caught);
  moveTo(690);
  EXPECT_NEAR(scroller_->position(), caught - 5, 1e-9) << "still past the end, still at half speed";
  scroller_->release();
  wait(600);
  EXPECT_DOUBLE_EQ(scroller_->position(), -1000);
}

TEST_F(KineticScrollerTest, StickingToTheEdgesStopsTheContentAtThem) {
  scroller_->setStickToEdges(true);
  press(700);
  moveTo(800);
  EXPECT_DOUBLE_EQ(scroller_->position(), 0);
  moveTo(700 - 2000);
  EXPECT_DOUBLE_EQ(scroller_->position(), -1000);
}

TEST_F(KineticScrollerTest, AReleaseGlidesOnWithTheFingersSpeedAndComesToRestWithinTravel) {
  // 1.25 units per ms upward over the last 100 ms.
  press(900);
  swipe(-200, -20, 16);
  const double atRelease = scroller_->position();
  ASSERT_DOUBLE_EQ(atRelease, -200);
  scroller_->release();

  // Speed decays by 0.998 per ms: after t ms the glide has gone v (1 - 0.998^t) / -ln 0.998.
  const double v = -1.25;
  const double k = -std::log(0.998);
  runtime_.advanceBy(200);
  scroller_->update(runtime_.now());
  EXPECT_NEAR(scroller_->position(), atRelease + v * (1 - std::pow(0.998, 200)) / k, 1.0);

  std::vector<double> seen;
  wait(6000, [&](double p) { seen.push_back(p); });
  const double rest = seen.back();
  EXPECT_NEAR(rest, atRelease + v / k, 1.0) << "a glide ends where the model says";
  EXPECT_GE(rest, -1000);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i], seen[i - 1]) << "never turns back, at " << i;
  // It slows down: each half second covers less than the one before.
  EXPECT_GT(std::abs(seen[49] - seen[0]), std::abs(seen[99] - seen[50]));
}

TEST_F(KineticScrollerTest, AGlideThatWouldPassAnEndSettlesThere) {
  press(1300);
  swipe(-400, -80, 16);  // 5 units per ms: would glide about 2500 on
  scroller_->release();
  bool inside = true;
  wait(2000, [&](double p) { inside = inside && p >= -1000 && p <= 0; });
  EXPECT_TRUE(inside);
  EXPECT_DOUBLE_EQ(scroller_->position(), -1000);
}

TEST_F(KineticScrollerTest, AFingerThatStoppedBeforeLiftingDoesNotFling) {
  press(900);
  swipe(-200, -20, 16);
  runtime_.advanceBy(150);  // held still
  scroller_->release();
  wait(1000);
  EXPECT_DOUBLE_EQ(scroller_->position(), -200);
}

TEST_F(KineticScrollerTest, TheStartPositionIsEasedToOverTheMoveDuration) {
  restAt(-600);
  scroller_->setStartPosition(0);
  EXPECT_DOUBLE_EQ(scroller_->position(), -600) << "the move is animated, not a jump";
  // Frame ticks need not fall on the half-way point; ask for that moment directly.
  runtime_.advanceBy(250);
  scroller_->update(runtime_.now());
  // Exponential ease-out at half the duration: 1 - 2^-5 of the way.
  EXPECT_NEAR(scroller_->position(), -600 * std::pow(2.0, -5.0), 1e-6);
  runtime_.advanceBy(250);
  scroller_->update(runtime_.now());
  EXPECT_DOUBLE_EQ(scroller_->position(), 0);

  // A quarter of the travel, the way the horizontal strip starts.
  scroller_->setStartPosition(25);
  wait(600);
  EXPECT_DOUBLE_EQ(scroller_->position(), -250);
  scroller_->setStartPosition(25);
  EXPECT_DOUBLE_EQ(scroller_->position(), -250);
}

TEST_F(KineticScrollerTest, ScrollToEasesThereWithinTheEndsAndAnAskAgainLetsTheMoveRunOn) {
  scroller_->scrollTo(-400);
  EXPECT_DOUBLE_EQ(scroller_->position(), 0) << "the move is animated, not a jump";
  runtime_.advanceBy(250);
  scroller_->update(runtime_.now());
  const double halfway = -400 * (1 - std::pow(2.0, -5.0));
  EXPECT_NEAR(scroller_->position(), halfway, 1e-6);
  // Asked again for the same place, the move goes on as it was rather than starting over.
  scroller_->scrollTo(-400);
  runtime_.advanceBy(250);
  scroller_->update(runtime_.now());
  EXPECT_DOUBLE_EQ(scroller_->position(), -400);

  // Past either end it stops at the end; under a finger it is not asked at all.
  scroller_->scrollTo(-5000);
  wait(600);
  EXPECT_DOUBLE_EQ(scroller_->position(), -1000);
  scroller_->scrollTo(300);
  wait(600);
  EXPECT_DOUBLE_EQ(scroller_->position(), 0);
  press(700);
  scroller_->scrollTo(-400);
  wait(600);
  EXPECT_DOUBLE_EQ(scroller_->position(), 0);
  scroller_->release();
}

TEST_F(KineticScrollerTest, HandMovesCountWhatAFingerOrTheWheelMovedAndNothingElse) {
  const uint64_t before = scroller_->handMoves();
  scroller_->scrollTo(-300);
  scroller_->setStartPosition(50);
  wait(600);
  press(700);
  moveTo(705);  // within the hold distance: the content stays
  scroller_->release();
  EXPECT_EQ(scroller_->handMoves(), before) << "moves asked for by code, and a tap, are not the person's";
  press(700);
  moveTo(650);
  EXPECT_GT(scroller_->handMoves(), before) << "a drag";
  scroller_->release();
  wait(1000);
  const uint64_t dragged = scroller_->handMoves();
  scroller_->wheel(40);
  EXPECT_GT(scroller_->handMoves(), dragged) << "the wheel";
  const uint64_t wheeled = scroller_->handMoves();
  scroller_->wheel(-100000);
  scroller_->wheel(-10);  // at the top already: nothing moves
  EXPECT_EQ(scroller_->handMoves(), wheeled + 1);
}

TEST_F(KineticScrollerTest, ANewContentStartsFromWhereTheLastOneWasLeft) {
  restAt(-600);
  auto next = add(contentOf(750, 3000));
  scroller_->setContent(next);
  EXPECT_DOUBLE_EQ(next->y, 0) << "setting a content does not move it";
  scroller_->setStartPosition(0);
  EXPECT_DOUBLE_EQ(next->y, -600);
  wait(600);
  EXPECT_DOUBLE_EQ(next->y, 0);
  EXPECT_DOUBLE_EQ(content_->y, -600) << "the old content is no longer moved";

  // A content no taller than the window goes to the top at once.
  auto small = add(contentOf(750, 200));
  small->y = -40;
  scroller_->setContent(small);
  scroller_->setStartPosition(0);
  EXPECT_DOUBLE_EQ(small->y, 0);
}

TEST_F(KineticScrollerTest, ContentShorterThanTheWindowFollowsAtHalfAndReturnsToTheTop) {
  auto small = add(contentOf(750, 400));
  scroller_->setContent(small);
  scroller_->setStartPosition(0);
  for (double finger : {-60.0, 60.0}) {
    press(700);
    moveTo(700 + finger);
    EXPECT_DOUBLE_EQ(small->y, finger / 2) << finger;
    scroller_->release();
    wait(600);
    EXPECT_DOUBLE_EQ(small->y, 0) << finger;
  }
  // Also when flung.
  press(900);
  swipe(-200, -40, 16);
  scroller_->release();
  wait(600);
  EXPECT_DOUBLE_EQ(small->y, 0);
}

TEST_F(KineticScrollerTest, HorizontalStripsMoveAlongXOnly) {
  auto strip = add(contentOf(1750, 158));
  KineticScroller s;
  configure(s, strip, KineticScroller::Orientation::Horizontal, 750, 158);
  s.setStartPosition(25);
  wait(600);
  EXPECT_DOUBLE_EQ(strip->x, -250);
  s.dragStart({400, 80});
  s.drag({400, 300});  // vertical only: no hold passed
  EXPECT_DOUBLE_EQ(strip->x, -250);
  s.drag({380, 300});
  EXPECT_DOUBLE_EQ(strip->x, -270);
  EXPECT_DOUBLE_EQ(strip->y, 0);
  s.release();
}

TEST_F(KineticScrollerTest, AContentThatShrinksOrGoesAwayIsHandledQuietly) {
  // Shrinks under a glide: settles inside the new travel.
  press(900);
  swipe(-300, -20, 16);
  scroller_->release();
  runtime_.advanceBy(50);
  resize(*content_, 750, 700);  // travel 90
  wait(1500);
  EXPECT_DOUBLE_EQ(scroller_->position(), -90);

  // Destroyed mid-glide, mid-drag and before any use: nothing moves, nothing breaks.
  restAt(-50);
  press(700);
  moveTo(650);
  scroller_->release();
  page_->removeChild(content_.get());
  content_.reset();
  wait(500);
  EXPECT_EQ(scroller_->content(), nullptr);
  press(700);
  moveTo(600);
  scroller_->release();
  scroller_->setStartPosition(50);
  EXPECT_FALSE(scroller_->dragging());

  // A scroller that goes away stops being ticked.
  scroller_.reset();
  runtime_.advanceBy(100);
}

TEST_F(KineticScrollerTest, TheWheelMovesAtOnceWithinTheEndsAndStopsAGlide) {
  struct Step {
    double units;
    double position;
    bool moved;
  };
  // Travel 1000: the wheel moves by its amount, never past either end.
  const Step steps[] = {{100, -100, true}, {250.5, -350.5, true}, {-50, -300.5, true}, {5000, -1000, true},
                        {1, -1000, false}, {-5000, 0, true},      {-1, 0, false}};
  for (const Step& s : steps) {
    EXPECT_EQ(scroller_->wheel(s.units), s.moved) << s.units;
    EXPECT_DOUBLE_EQ(scroller_->position(), s.position) << "after " << s.units;
  }
  wait(600);
  EXPECT_DOUBLE_EQ(scroller_->position(), 0) << "a wheel at the top sprang from somewhere";

  // A glide under way stops where the wheel leaves the content.
  press(900);
  swipe(-200, -20, 16);
  scroller_->release();
  runtime_.advanceBy(100);
  scroller_->update(runtime_.now());
  const double gliding = scroller_->position();
  ASSERT_LT(gliding, -200);
  scroller_->wheel(10);
  wait(1000);
  EXPECT_DOUBLE_EQ(scroller_->position(), gliding - 10);
}

TEST_F(KineticScrollerTest, UnderAPressedFingerTheDragGoesOnFromWhereTheWheelLeftTheContent) {
  restAt(-300);
  press(700);
  moveTo(650);  // following: -350
  ASSERT_DOUBLE_EQ(scroller_->position(), -350);
  scroller_->wheel(100);
  EXPECT_DOUBLE_EQ(scroller_->position(), -450);
  moveTo(640);
  EXPECT_DOUBLE_EQ(scroller_->position(), -460) << "the drag jumped back to where the finger had it";
  scroller_->release();
  wait(600);

  // Pressed but not yet following: the hold is still measured from the press.
  restAt(-300);
  press(700);
  scroller_->wheel(-100);
  moveTo(695);
  EXPECT_DOUBLE_EQ(scroller_->position(), -200);
  moveTo(690);
  EXPECT_DOUBLE_EQ(scroller_->position(), -210);
  scroller_->release();
}

TEST_F(KineticScrollerTest, TheRuntimesWheelReachesTheInnermostScrollerThatCanMove) {
  // The list is a scrolled content inside the page's own, as a bookmark list on a scrolled page.
  auto list = contentOf(300, 900);
  content_->addChild(list);
  list->y = 200;
  KineticScroller inner;
  configure(inner, list, KineticScroller::Orientation::Vertical, 300, 400);  // travel 500
  auto strip = add(contentOf(1750, 100));
  strip->y = 1500;
  KineticScroller sideways;
  configure(sideways, strip, KineticScroller::Orientation::Horizontal, 750, 100);  // travel 1000
  wait(600);

  EXPECT_TRUE(runtime_.wheel({100, 300}, 0, 300));
  EXPECT_DOUBLE_EQ(inner.position(), -300) << "the list under the pointer did not scroll";
  EXPECT_DOUBLE_EQ(scroller_->position(), 0) << "the page scrolled under the list";
  EXPECT_TRUE(runtime_.wheel({100, 300}, 0, 300));
  EXPECT_DOUBLE_EQ(inner.position(), -500) << "the list went past its end";
  EXPECT_DOUBLE_EQ(scroller_->position(), 0);
  EXPECT_TRUE(runtime_.wheel({100, 300}, 0, 100));
  EXPECT_DOUBLE_EQ(scroller_->position(), -100) << "a list at its end did not pass the wheel to the page";
  EXPECT_TRUE(runtime_.wheel({600, 300}, 0, 50));
  EXPECT_DOUBLE_EQ(scroller_->position(), -150) << "beside the list the page scrolls";
  EXPECT_DOUBLE_EQ(inner.position(), -500);

  // A wheel turned up or down moves a sideways strip; a touchpad's sideways scroll does too.
  EXPECT_TRUE(runtime_.wheel({375, 1550}, 0, 120));
  EXPECT_DOUBLE_EQ(strip->x, -120);
  EXPECT_TRUE(runtime_.wheel({375, 1550}, 80, 0));
  EXPECT_DOUBLE_EQ(strip->x, -200);

  EXPECT_FALSE(runtime_.wheel({375, 1650}, 0, 100)) << "nothing scrolls where no content is";
  sideways.setContent(nullptr);
  EXPECT_FALSE(runtime_.wheel({375, 1550}, 0, 100)) << "a scroller still took the wheel for a content it let go";
  {
    KineticScroller gone;
    configure(gone, strip, KineticScroller::Orientation::Horizontal, 750, 100);
  }
  EXPECT_FALSE(runtime_.wheel({375, 1550}, 0, 100)) << "a destroyed scroller still took the wheel";
}

}  // namespace
