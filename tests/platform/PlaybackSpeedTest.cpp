#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "platform/sound/Mixer.h"

using namespace rt;
using namespace core_fixture;

namespace {

constexpr int kRate = 24000;  // 1000 samples per frame at 24 fps

// A strip of 20 frames on the stage with a recording laid from frame 2 and an
// end script on frame 8 that stops it and counts its runs; the mixer is
// rendered in step with the clock, as the frame loop does without a device.
class PlaybackSpeedTest : public CoreTest {
 protected:
  Mixer mixer{kRate};
  std::shared_ptr<Clip> strip;
  int endRuns = 0;
  int64_t rendered = 0;

  void SetUp() override {
    CoreTest::SetUp();
    runtime->setMixer(&mixer);
    library.addSymbol(clip("strip", 20));
    library.addSymbol(clip("page", 1, {place("mcSound", "strip")}));
    auto page = show("page");
    strip = std::static_pointer_cast<Clip>(page->getChildByName("mcSound")->shared_from_this());
    strip->stop();
    strip->setRecording(std::make_shared<DecodedSound>(std::vector<float>(15 * 1000, 0.1f)), 2);
    strip->addFrameScript(8, [this] {
      ++endRuns;
      strip->stop();
    });
  }

  /// Moves the clock to `ms`, one millisecond at a time, sound first.
  void runTo(int64_t ms) {
    std::vector<float> buffer(kRate / 1000);
    for (int64_t t = runtime->now() + 1; t <= ms; ++t) {
      while (rendered < t * kRate / 1000) {
        mixer.render(buffer.data(), kRate / 1000, 1);
        rendered += kRate / 1000;
      }
      runtime->advanceTo(t);
    }
  }
};

}  // namespace

TEST_F(PlaybackSpeedTest, TimelinesAdvanceAtSpeedTimesTheFrameRateWhileTheRestKeepsIt) {
  struct Case {
    double speed;
    int framesPerSecond;
  } cases[] = {{1.0, 24}, {0.75, 18}, {0.5, 12}};
  for (const Case& c : cases) {
    library.addSymbol(clip("long", 1000));
    auto clipOnStage = show("long");
    runtime->setPlaybackSpeed(c.speed);
    int enterFrames = 0;
    int timerAt = -1;
    clipOnStage->addEventListener(EventType::kEnterFrame, ListenerKey::tagged(this, 0), [&](Event&) { ++enterFrames; });
    const int64_t start = runtime->now();
    runtime->setTimeout(500, [&] { timerAt = static_cast<int>(runtime->now() - start); });
    const uint64_t ticks = runtime->tickCount();
    clipOnStage->gotoAndPlay(1);
    runTo(start + 1000);
    EXPECT_EQ(clipOnStage->currentFrame(), 1 + c.framesPerSecond) << "speed " << c.speed;
    EXPECT_EQ(runtime->tickCount() - ticks, 24u) << "speed " << c.speed << ": the frame ticks keep the frame rate";
    EXPECT_EQ(enterFrames, 24) << "speed " << c.speed;
    EXPECT_EQ(timerAt, 500) << "speed " << c.speed << ": timers keep real time";
    stage().removeChild(clipOnStage.get());
  }
}

TEST_F(PlaybackSpeedTest, ASegmentEndsAfterItsFramesTimeOverTheSpeedWithItsRecordingHeardToTheEnd) {
  // Frames 2 to 8: six frames, 250 ms at 1.
  for (double speed : {1.0, 0.75, 0.5}) {
    runtime->setPlaybackSpeed(speed);
    endRuns = 0;
    const int64_t start = runtime->now();
    const int64_t length = static_cast<int64_t>(250 / speed);
    strip->gotoAndPlay(2);
    runTo(start + length - 30);
    EXPECT_EQ(strip->currentFrame(), 7) << "speed " << speed;
    EXPECT_TRUE(strip->recordingActive()) << "speed " << speed << ": the recording is heard up to the end frame";
    // The voice has played the samples of the frames the strip has shown.
    const int64_t position = mixer.position(strip->recordingChannel());
    EXPECT_NEAR(double(position), (length - 30) * speed * kRate / 1000.0, 1000.0) << "speed " << speed;
    runTo(start + length + 30);
    EXPECT_EQ(strip->currentFrame(), 8) << "speed " << speed;
    EXPECT_EQ(endRuns, 1) << "speed " << speed << ": the end script runs once";
    EXPECT_FALSE(strip->isPlaying());
    EXPECT_FALSE(mixer.anyPlaying()) << "speed " << speed;
    runTo(start + length + 500);
    EXPECT_EQ(endRuns, 1) << "speed " << speed;
  }
}

TEST_F(PlaybackSpeedTest, AChangeCountsTheTimelinesFramesFromItsOwnMoment) {
  strip->gotoAndPlay(2);
  runTo(50);  // a tick at 41 ms: frame 3
  ASSERT_EQ(strip->currentFrame(), 3);
  runtime->setPlaybackSpeed(0.5);
  runTo(50 + 82);
  EXPECT_EQ(strip->currentFrame(), 3) << "no frame before 1000 / 12 ms from the change";
  runTo(50 + 83);
  EXPECT_EQ(strip->currentFrame(), 4);
  runtime->setPlaybackSpeed(1);
  // Back at 1 the strip moves with the frame ticks again (due at 166 ms).
  runTo(166);
  EXPECT_EQ(strip->currentFrame(), 5);
}

TEST_F(PlaybackSpeedTest, TheMixerFollowsAndListenersHearOfEachChangeOnce) {
  std::vector<double> heard;
  runtime->application().addEventListener(EventType::kPlaybackSpeedChange, ListenerKey::tagged(this, 0),
                                          [&](Event&) { heard.push_back(runtime->playbackSpeed()); });
  runtime->setPlaybackSpeed(0.75);
  runtime->setPlaybackSpeed(0.75);
  runtime->setPlaybackSpeed(0.01);
  EXPECT_EQ(heard, (std::vector<double>{0.75, Mixer::kSlowestSpeed})) << "a speed held to the range, and no repeats";
  EXPECT_EQ(mixer.speed(), Mixer::kSlowestSpeed);
  // A mixer kept from an earlier run is set to this runtime's speed.
  Mixer other{kRate};
  other.setSpeed(0.5);
  Runtime fresh;
  fresh.setMixer(&other);
  EXPECT_EQ(other.speed(), 1.0);
}
