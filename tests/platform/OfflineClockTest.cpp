#include "platform/runtime/OfflineClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CoreFixture.h"
#include "platform/sound/Mixer.h"
#include "platform/sound/SoundPreparation.h"

using namespace rt;
using namespace core_fixture;
using namespace std::chrono_literals;

namespace {

constexpr int kRate = 48000;

// A recording made ready on the decoder thread, as a short one is: silent and
// of unknown length until its job has run, then a steady level.
class PreparedLater : public Sound {
 public:
  int64_t length() const override { return length_.load(); }
  int read(int64_t offset, float* out, int count) const override {
    const int64_t n = std::clamp<int64_t>(length() == kLengthUnknown ? 0 : length() - offset, 0, count);
    std::fill(out, out + n, 0.25f);
    return static_cast<int>(n);
  }
  bool ready() const override { return length() != kLengthUnknown; }
  void prepare(int64_t frames) { length_ = frames; }

 private:
  std::atomic<int64_t> length_{kLengthUnknown};
};

class OfflineClockTest : public CoreTest {
 protected:
  Mixer mixer{kRate};
  std::vector<std::string> hangs;
  OfflineClock clock{mixer, [this](const std::string& what) { hangs.push_back(what); }};

  void SetUp() override {
    CoreTest::SetUp();
    runtime->setMixer(&mixer);
    clock.start(*runtime);
  }
};

TEST_F(OfflineClockTest, ASoundIsHeardAsPreparedHoweverSlowlyItIsPrepared) {
  auto sound = std::make_shared<PreparedLater>();
  // The decoder thread slowed down, as on a loaded machine: the half-second
  // recording is ready only after its job has taken its time, while offline
  // time would run through the whole of it in a moment.
  SoundPreparation::queue([sound] {
    std::this_thread::sleep_for(300ms);
    sound->prepare(kRate / 2);
  });
  Channel voice = mixer.play(sound, 0, "slow");
  clock.advance(*runtime, 400);
  ASSERT_TRUE(mixer.isPlaying(voice));
  EXPECT_EQ(mixer.position(voice), 400 * kRate / 1000);
  clock.advance(*runtime, 200);
  EXPECT_FALSE(mixer.isPlaying(voice)) << "the recording should have ended with its half second";
  EXPECT_TRUE(hangs.empty());
}

TEST_F(OfflineClockTest, ALoadOnAnotherThreadCompletesWithinTheStepThatFollowsIt) {
  bool completed = false;
  runtime->beginLoad();
  // A slow load, as a file read on a loaded machine is; its completion runs
  // on the app thread, where it counts itself off.
  std::thread loader([this, &completed] {
    std::this_thread::sleep_for(200ms);
    runtime->post([this, &completed] {
      runtime->endLoad();
      completed = true;
    });
  });
  clock.advance(*runtime, 10);
  loader.join();
  EXPECT_TRUE(completed);
  EXPECT_FALSE(runtime->pendingLoads());
  EXPECT_EQ(runtime->now(), 10);
}

TEST_F(OfflineClockTest, TheAudioClockIsExactlyTheElapsedTimeWhateverTheSteps) {
  struct Case {
    int rate;
    int64_t stepMs;
    int steps;
  } cases[] = {{48000, 10, 100}, {44100, 1, 1000}, {22050, 7, 143}, {44100, 333, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz in steps of " + std::to_string(c.stepMs) + " ms");
    Mixer own(c.rate);
    runtime->setMixer(&own);
    OfflineClock offline(own);
    offline.start(*runtime);
    const int64_t from = runtime->now();
    for (int i = 0; i < c.steps; ++i) offline.advance(*runtime, c.stepMs);
    const int64_t elapsed = runtime->now() - from;
    EXPECT_EQ(elapsed, c.stepMs * c.steps);
    EXPECT_EQ(offline.framesRendered(), elapsed * c.rate / 1000);
    EXPECT_EQ(own.renderedFrames(), elapsed * c.rate / 1000);
    runtime->setMixer(&mixer);
  }
}

TEST_F(OfflineClockTest, TimersAndTicksRunAtTheirOwnTimesWithTheSoundHeardUpToThem) {
  // Each frame renders the sound up to its time before its timers and tick
  // run, so what they see of the mixer is what would be heard then.
  std::vector<std::string> seen;
  auto note = [&](const std::string& what) {
    seen.push_back(what + "@" + std::to_string(runtime->now()) + " heard " +
                   std::to_string(clock.framesRendered() * 1000 / kRate));
  };
  runtime->setTimeout(30, [&] {
    note("timer");
    runtime->setTimeout(0, [&] { note("at once"); });
  });
  const uint64_t ticker = runtime->addTicker([&](int64_t) { note("tick"); });
  clock.advance(*runtime, 90);
  runtime->removeTicker(ticker);
  EXPECT_EQ(seen, (std::vector<std::string>{"timer@30 heard 30", "at once@30 heard 30", "tick@41 heard 41",
                                            "tick@83 heard 83"}));
  EXPECT_EQ(runtime->now(), 90);
  EXPECT_EQ(clock.framesRendered(), 90 * kRate / 1000);
}

TEST_F(OfflineClockTest, WorkThatHangsIsToldAndTheClockGoesOn) {
  OfflineClock impatient(
      mixer, [this](const std::string& what) { hangs.push_back(what); }, 20ms);
  impatient.start(*runtime);
  runtime->beginLoad();  // never finished
  impatient.advance(*runtime, 50);
  EXPECT_EQ(runtime->now(), 50);
  ASSERT_FALSE(hangs.empty());
  EXPECT_EQ(hangs.front(), "a load did not finish within 0.02 s; going on without it");
  runtime->endLoad();
}

}  // namespace
