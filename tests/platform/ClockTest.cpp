/*
 * Drives a runtime by hand through advanceBy and advanceTo, so timers, frame ticks, posted work
 * and fades are checked at exact millisecond times. Callbacks write into a shared log that stamps
 * entries with the current time, so one comparison proves both order and timing. Within a step,
 * posted work runs first, then timers, then the timelines with their enterFrame listeners, then
 * tickers. The last tests check when ticks may be skipped and when a redraw is asked for.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "CoreFixture.h"
#include "platform/base/Tween.h"

using namespace rt;
using namespace core_fixture;

namespace {

class ClockTest : public CoreTest {
 protected:
  std::vector<std::string> log;
  void note(const std::string& what) { log.push_back(what + "@" + std::to_string(runtime->now())); }
};

}  // namespace

TEST_F(ClockTest, TimersFireInDueOrderAndOnesAddedByCallbacksWait) {
  runtime->setTimeout(100, [&] {
    note("a");
    runtime->setTimeout(50, [&] { note("b"); });
    runtime->setTimeout(0, [&] { note("d"); });  // due now, but after this step's timers
  });
  runtime->setTimeout(100, [&] { note("c"); });
  TimerId cleared = runtime->setTimeout(120, [&] { note("never"); });
  runtime->setTimeout(30, [&] {
    note("early");
    runtime->clearTimeout(cleared);
  });
  EXPECT_EQ(runtime->nextDueTime(), 30);
  runtime->advanceBy(99);
  EXPECT_EQ(log, (std::vector<std::string>{"early@30"}));
  runtime->advanceBy(1);
  EXPECT_EQ(log, (std::vector<std::string>{"early@30", "a@100", "c@100", "d@100"}));
  // One jump of 900 ms still stops at the due time on the way: b was set at 100 for 50 ms later,
  // and its entry reads 150, not 1000.
  runtime->advanceTo(1000);
  EXPECT_EQ(log, (std::vector<std::string>{"early@30", "a@100", "c@100", "d@100", "b@150"}));
  EXPECT_EQ(runtime->now(), 1000);
}

TEST_F(ClockTest, FrameTicksKeepExactTimeAtTwentyFourFramesPerSecond) {
  std::vector<int64_t> tickTimes;
  runtime->addTicker([&](int64_t now) { tickTimes.push_back(now); });
  runtime->advanceTo(10000);
  EXPECT_EQ(runtime->tickCount(), 240u) << "ten seconds at 24 fps, no drift";
  ASSERT_GE(tickTimes.size(), 4u);
  // Tick n falls at n * 1000 / 24 rounded down: 41.67 gives 41, 83.33 gives 83, and tick 24 lands
  // on exactly 1000. Adding a rounded 41 ms per tick instead would fit 243 ticks into ten seconds.
  EXPECT_EQ(tickTimes[0], 41);
  EXPECT_EQ(tickTimes[1], 83);
  EXPECT_EQ(tickTimes[2], 125);
  EXPECT_EQ(tickTimes[23], 1000);

  runtime->setFrameRate(30);
  uint64_t before = runtime->tickCount();
  runtime->advanceBy(1000);
  EXPECT_EQ(runtime->tickCount() - before, 30u);
}

TEST_F(ClockTest, PhasesRunInOrderWithinOneStep) {
  // At 125 ms a posted completion, a timer and a frame tick are all due.
  library.addSymbol(clip("player", 10));
  auto player = show("player");
  // Ticks at 41 and 83 have moved the player from frame 1 to 3, and the third tick is due at 125,
  // the same moment as the timer set next.
  runtime->advanceTo(100);
  runtime->setTimeout(25, [&] { note("timer frame " + std::to_string(player->currentFrame())); });
  player->addEventListener(EventType::kEnterFrame, ListenerKey::tagged(this, 0),
                           [&](Event&) { note("enterFrame frame " + std::to_string(player->currentFrame())); });
  runtime->addTicker([&](int64_t) { note("ticker"); });
  runtime->post([&] { note("posted"); });
  runtime->advanceTo(125);
  // Posted work does not wait for 125; it runs while the clock still reads 100. The timer then
  // sees frame 3 because the playhead has not moved yet, the listener sees frame 4, and the ticker
  // comes last.
  EXPECT_EQ(log, (std::vector<std::string>{"posted@100", "timer frame 3@125", "enterFrame frame 4@125", "ticker@125"}));
}

TEST_F(ClockTest, PostedWorkFromOtherThreadsRunsOnTheAppThread) {
  std::thread::id appThread = std::this_thread::get_id();
  std::thread::id ranOn;
  runtime->beginLoad();
  std::thread worker([&] {
    runtime->post([&] {
      ranOn = std::this_thread::get_id();
      runtime->endLoad();
    });
  });
  // Joining first guarantees the work is queued before the checks below. Had post() run it on the
  // worker, endLoad() would already have been called and pendingLoads() would be false.
  worker.join();
  EXPECT_TRUE(runtime->pendingLoads());
  EXPECT_EQ(runtime->nextDueTime(), runtime->now()) << "posted work is due at once";
  runtime->advanceBy(0);
  EXPECT_EQ(ranOn, appThread);
  EXPECT_FALSE(runtime->pendingLoads());
}

TEST_F(ClockTest, FadesFollowTheirEaseAndCompleteOnce) {
  auto target = shape(0, 0, 10, 10);
  stage().addChild(target);
  int completions = 0;
  // The duration is in seconds while the clock counts milliseconds, so 1.0 is half done at 500.
  // The start value is set by the call itself, before any step.
  runtime->fadeAlpha(target, 0, 1, 1.0, Ease::Linear, [&] { ++completions; });
  EXPECT_DOUBLE_EQ(target->alpha, 0);
  runtime->advanceTo(500);
  EXPECT_NEAR(target->alpha, 0.5, 1e-9);
  runtime->advanceTo(1100);
  EXPECT_DOUBLE_EQ(target->alpha, 1);
  EXPECT_EQ(completions, 1);
  runtime->advanceTo(2000);
  EXPECT_EQ(completions, 1);

  // A new fade on the same object replaces the old one, which never completes.
  int replaced = 0, second = 0;
  runtime->fadeAlpha(target, 1, 0, 1.0, Ease::Default, [&] { ++replaced; });
  runtime->advanceBy(200);
  runtime->fadeAlpha(target, 0.5, 0.25, 0.5, Ease::ExponentialOut, [&] { ++second; });
  // These 1000 ms cover the new fade's 500 and also the 800 the old one had left, so a surviving
  // first fade would have counted in replaced.
  runtime->advanceBy(1000);
  EXPECT_EQ(replaced, 0);
  EXPECT_EQ(second, 1);
  EXPECT_DOUBLE_EQ(target->alpha, 0.25);

  TweenId cancelled = runtime->fadeAlpha(target, 0, 1, 1.0, Ease::Linear, [&] { ++replaced; });
  runtime->cancelTween(cancelled);
  runtime->advanceBy(2000);
  EXPECT_EQ(replaced, 0);
}

TEST(EaseTest, CurvesStartAtZeroEndAtOneAndKeepTheirShape) {
  struct Case {
    Ease ease;
    const char* name;
    double lowAtHalf, highAtHalf;
  };
  for (const Case& c :
       {Case{Ease::Linear, "linear", 0.5, 0.5}, Case{Ease::Default, "default", 0.7, 0.8},
        Case{Ease::ExponentialOut, "exponential out", 0.96, 0.98}, Case{Ease::ElasticIn, "elastic in", -0.05, 0.05}}) {
    EXPECT_NEAR(applyEase(c.ease, 0.0), 0.0, 1e-12) << c.name;
    // The end has to be met exactly: a curve of the form 1 - 2^(-10t) alone stops near 0.99902 and
    // would fail here.
    EXPECT_NEAR(applyEase(c.ease, 1.0), 1.0, 1e-12) << c.name;
    double half = applyEase(c.ease, 0.5);
    EXPECT_GE(half, c.lowAtHalf) << c.name;
    EXPECT_LE(half, c.highAtHalf) << c.name;
    EXPECT_NEAR(applyEase(c.ease, -1.0), 0.0, 1e-12) << c.name << ": progress is clamped";
    EXPECT_NEAR(applyEase(c.ease, 2.0), 1.0, 1e-12) << c.name;
  }
  EXPECT_LT(applyEase(Ease::ElasticIn, 0.9), 0) << "the elastic curve swings below its start before the end";
}

TEST_F(ClockTest, IdleTicksDoNotAskForARedraw) {
  library.addSymbol(clip("still", 3));
  auto still = show("still");
  still->stop();
  runtime->addTicker([](int64_t) {});  // a scroller that is not moving anything
  // Showing the clip changes the tree, so the baseline is taken only after things have settled.
  // The counter belongs to the class, so only differences matter.
  runtime->advanceBy(100);
  uint64_t before = DisplayObject::changeCounter();
  runtime->advanceBy(1000);
  EXPECT_EQ(DisplayObject::changeCounter(), before);
  still->play();
  runtime->advanceBy(1000);
  EXPECT_EQ(DisplayObject::changeCounter(), before) << "a timeline playing over the same children draws nothing";
  library.addSymbol(box("dot", 10, 10));
  library.addSymbol(clip("blinking", 2, {place("dot", "dot", 2, 2)}));
  show("blinking");
  runtime->advanceBy(100);
  uint64_t shown = DisplayObject::changeCounter();
  EXPECT_GT(shown, before);
  // Integer division gives 41 + 1 = 42 ms. Ticks are 41 or 42 ms apart, so at least one falls
  // within it.
  runtime->advanceBy(1000 / 24 + 1);
  EXPECT_GT(DisplayObject::changeCounter(), shown) << "a frame whose children come or go is drawn";
}

// A page that only stands there: the ticks are counted, but nothing walks the
// tree and the loop may sleep until the next timer.
TEST_F(ClockTest, TicksThatWouldChangeNothingAreSkippedUntilSomethingMoves) {
  library.addSymbol(clip("page", 1));
  library.addSymbol(clip("strip", 10));
  auto page = show("page");
  auto strip = show("strip");
  strip->stop();
  int listened = 0;
  page->addEventListener(EventType::kEnterFrame, ListenerKey::tagged(this, 0), [&](Event&) { ++listened; });
  runtime->advanceBy(1000);
  EXPECT_EQ(runtime->tickCount(), 24u) << "still ticks are counted";
  EXPECT_LE(listened, 2) << "a still page should not be walked 24 times a second";
  EXPECT_TRUE(runtime->tickWouldChangeNothing());
  EXPECT_EQ(runtime->nextDueTime(), Runtime::kNothingDue);
  runtime->setTimeout(300, [] {});
  EXPECT_EQ(runtime->nextDueTime(), 1300) << "the loop sleeps until the timer";

  struct Case {
    const char* what;
    std::function<void()> start;
  };
  rt::Mixer mixer(48000);
  runtime->setMixer(&mixer);
  auto tone = std::make_shared<rt::DecodedSound>(std::vector<float>(4800, 0.1f));
  const Case cases[] = {
      {"a clip told to play", [&] { strip->play(); }},
      {"a voice in the mixer", [&] { mixer.play(tone); }},
      {"a fade", [&] { runtime->fadeAlpha(page, 0, 1, 0.5, Ease::Linear); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Lets the previous case run out, including the half-second fade, so each case starts from a
    // still tree.
    runtime->advanceBy(1000);
    ASSERT_TRUE(runtime->tickWouldChangeNothing());
    c.start();
    EXPECT_FALSE(runtime->tickWouldChangeNothing());
    EXPECT_LT(runtime->nextDueTime(), runtime->now() + 50) << "the next tick is due again";
    const int before = listened;
    // 200 ms holds at least four ticks, since they are at most 42 ms apart and 4 * 42 = 168.
    runtime->advanceBy(200);
    EXPECT_GE(listened - before, 4) << "the listeners run on every tick while something moves";
    strip->stop();
    mixer.stopAll();
  }
  // When a voice ends, one more full tick lets the listeners see it.
  runtime->advanceBy(1000);
  mixer.play(tone);
  runtime->advanceBy(200);
  std::vector<float> out(9600);
  // Asks for 9600 samples of a 4800-sample tone, so the voice reaches its end here, before the
  // listener count is taken.
  mixer.render(out.data(), 9600, 1);
  const int before = listened;
  runtime->advanceBy(200);
  EXPECT_GE(listened - before, 1) << "the tick after the voice ended should run";
  EXPECT_TRUE(runtime->tickWouldChangeNothing());
}
