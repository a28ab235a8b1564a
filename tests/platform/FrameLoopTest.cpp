#include "platform/runtime/FrameLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreFixture.h"

using namespace rt;
using namespace core_fixture;

namespace {

class FrameLoopTest : public CoreTest {
 protected:
  std::vector<std::string> log;
  void note(const std::string& what) { log.push_back(what + "@" + std::to_string(runtime->now())); }

  /// Hooks that note every phase they are asked for.
  FrameHooks notingHooks() {
    FrameHooks hooks;
    hooks.takeInput = [this] { note("input"); };
    hooks.renderSoundTo = [this](int64_t time) { note("sound to " + std::to_string(time)); };
    hooks.syncTextInput = [this] { note("text"); };
    hooks.needsDrawing = [] { return true; };
    hooks.draw = [this] { note("draw"); };
    return hooks;
  }
};

TEST_F(FrameLoopTest, PhasesRunInTheirDocumentedOrder) {
  // By 50 ms a posted completion, a timer (30 ms) and the first tick (41 ms at 24 fps) are due.
  runtime->setTimeout(30, [&] { note("timer"); });
  runtime->addTicker([&](int64_t) { note("tick"); });
  runtime->post([&] { note("posted"); });
  auto clock = [&] {
    note("clock");
    return int64_t(50);
  };
  FrameOutcome frame = runFrame(*runtime, notingHooks(), clock);
  EXPECT_EQ(log, (std::vector<std::string>{"input@0", "clock@0", "posted@0", "sound to 50@0", "timer@30", "tick@41",
                                           "text@50", "draw@50"}));
  EXPECT_FALSE(frame.stopped);
  EXPECT_TRUE(frame.drew);
  EXPECT_EQ(frame.nextDue, 83) << "the second tick";
  EXPECT_FALSE(frame.loadsOutstanding);
}

TEST_F(FrameLoopTest, AStopRequestEndsTheFrameWhereItIsAsked) {
  struct Case {
    int stopAtQuestion;  // 1: after the input, 2: after the clock
    int64_t clockAfter;
    std::vector<std::string> phases;
  } cases[] = {
      // In this order: the first case leaves the clock where it was.
      {1, 0, {"input@0"}},
      {2, 50, {"input@0", "sound to 50@0"}},
  };
  for (const Case& c : cases) {
    log.clear();
    FrameHooks hooks = notingHooks();
    int questions = 0;
    hooks.stopRequested = [&] { return ++questions == c.stopAtQuestion; };
    FrameOutcome frame = runFrame(*runtime, hooks, 50);
    EXPECT_TRUE(frame.stopped) << "stop at question " << c.stopAtQuestion;
    EXPECT_FALSE(frame.drew) << "stop at question " << c.stopAtQuestion;
    EXPECT_EQ(runtime->now(), c.clockAfter) << "stop at question " << c.stopAtQuestion;
    EXPECT_EQ(log, c.phases) << "stop at question " << c.stopAtQuestion;
  }
}

TEST_F(FrameLoopTest, DrawsOnlyWhenThePictureIsOutOfDateAndNeverTurnsTheClockBack) {
  runtime->advanceTo(200);
  FrameHooks hooks = notingHooks();
  hooks.needsDrawing = [] { return false; };
  runtime->beginLoad();
  FrameOutcome frame = runFrame(*runtime, hooks, 100);
  EXPECT_FALSE(frame.drew);
  EXPECT_EQ(runtime->now(), 200);
  EXPECT_TRUE(frame.loadsOutstanding);
  EXPECT_EQ(log, (std::vector<std::string>{"input@200", "sound to 200@200", "text@200"}));
  runtime->endLoad();
}

TEST_F(FrameLoopTest, ASleepingLoopWakesForTheNextDueTimeOrSoonerWhileLoadsAreOut) {
  struct Case {
    int64_t nextDue, now;
    bool loads;
    int64_t sleep;
  } cases[] = {
      {1041, 1000, false, 41},                            // the next tick
      {9000, 1000, false, 500},                           // nothing due for long: look in at the longest sleep
      {9000, 1000, true, 5},                              // completions wake no one: poll
      {1041, 1039, true, 2},    {1000, 1003, false, -3},  // already late: no sleep
  };
  for (const Case& c : cases) {
    FrameOutcome frame;
    frame.nextDue = c.nextDue;
    frame.loadsOutstanding = c.loads;
    EXPECT_EQ(sleepAfter(frame, c.now, 500, 5), c.sleep) << "due " << c.nextDue << " at " << c.now;
  }
}

}  // namespace
