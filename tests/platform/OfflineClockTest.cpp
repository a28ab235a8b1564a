#include "platform/runtime/OfflineClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CoreFixture.h"
#include "platform/AudioFixtures.h"
#include "platform/sound/AudioDecoder.h"
#include "platform/sound/Mixer.h"
#include "platform/sound/SoundPreparation.h"
#include "platform/sound/StreamedSound.h"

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

// A stream's decoder slowed down, as one that shares its only slot and core
// with other work is: each block takes this long.
std::atomic<int> slowBlockMs{0};
void slowBlock() { std::this_thread::sleep_for(std::chrono::milliseconds(slowBlockMs.load())); }

struct SlowDecoder {
  explicit SlowDecoder(int ms) {
    slowBlockMs = ms;
    StreamedSound::setBeforeBlockHook(&slowBlock);
  }
  ~SlowDecoder() { StreamedSound::setBeforeBlockHook(nullptr); }
  SlowDecoder(const SlowDecoder&) = delete;
  SlowDecoder& operator=(const SlowDecoder&) = delete;
};

// Four seconds of a steady tone, streamed with its first half second decoded
// ahead, as a page entry leaves a timeline recording.
struct Tone {
  fixtures::TempDir dir{"offline-stream"};
  std::filesystem::path file = dir / "tone.ogg";
  std::shared_ptr<DecodedSound> whole;
  std::shared_ptr<StreamedSound> stream;
  Tone() {
    fixtures::writeAudio(file, fixtures::AudioFormat::OggVorbis, kRate, 1, kRate * 4, fixtures::sine(440, kRate, 0.5));
    whole = decodeSoundFile(file, kRate);
    stream = StreamedSound::open(file, kRate);
    if (stream) {
      stream->prefetchRegions({0}, kRate / 2);
      stream->waitUntilReady(30s);
    }
  }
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

TEST_F(OfflineClockTest, WhatRunsAfterASettleFindsTheSoundsQueuedBeforeItReady) {
  // A strip whose recording, five frames long, is still being decoded when
  // its page appears; the next command plays it past its end, which is
  // refused once the length is known, however slowly the decoder runs.
  library.addSymbol(clip("strip", 20));
  auto strip = show("strip");
  ASSERT_TRUE(strip);
  strip->stop();
  auto sound = std::make_shared<PreparedLater>();
  strip->setRecording(sound, 1);
  SoundPreparation::queue([sound] {
    std::this_thread::sleep_for(100ms);
    sound->prepare(5 * kRate / 24);
  });
  clock.settle(*runtime);
  EXPECT_TRUE(sound->ready());
  strip->gotoAndPlay(12);
  EXPECT_FALSE(mixer.anyPlaying()) << "a play past the recording's end starts no voice";
  strip->gotoAndPlay(3);
  EXPECT_TRUE(mixer.anyPlaying()) << "one within it does";
  mixer.stopAll();
  EXPECT_TRUE(hangs.empty());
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

TEST_F(OfflineClockTest, AStreamIsHeardWholeHoweverSlowlyItsDecoderKeepsUp) {
  // At speed 1 the mix is the recording itself, sample for sample; away from
  // it the stretched voice must never fall silent inside the recording.
  for (const double speed : {1.0, 0.5, 1.5}) {
    SCOPED_TRACE("speed " + std::to_string(speed));
    Tone tone;
    ASSERT_TRUE(tone.stream && tone.whole);
    mixer.setSpeed(speed);
    std::vector<float> heard;
    clock.onRendered = [&](const float* samples, int frames) { heard.insert(heard.end(), samples, samples + frames); };
    const int64_t from = clock.framesRendered();
    {
      const SlowDecoder slow(40);
      mixer.play(tone.stream, 0, "strip");
      clock.advance(*runtime, 2500);
    }
    clock.onRendered = nullptr;
    mixer.stopAll();
    mixer.setSpeed(1.0);
    ASSERT_EQ(static_cast<int64_t>(heard.size()), clock.framesRendered() - from);
    const auto& samples = tone.whole->samples();
    if (speed == 1.0) {
      for (size_t i = 0; i < heard.size(); ++i)
        ASSERT_EQ(heard[i], samples[i]) << "the mix differs from the recording at " << i * 1000 / kRate << " ms";
    }
    // 10 ms windows, after the stretcher's first output.
    constexpr size_t kWindow = kRate / 100;
    for (size_t at = kRate / 5; at + kWindow <= heard.size(); at += kWindow) {
      float peak = 0;
      for (size_t i = at; i < at + kWindow; ++i) peak = std::max(peak, std::abs(heard[i]));
      ASSERT_GT(peak, 0.1f) << "silence in the mix at " << at * 1000 / kRate << " ms";
    }
  }
  EXPECT_TRUE(hangs.empty());
}

TEST_F(OfflineClockTest, AStreamThatStaysBehindIsNamedAndTheClockGoesOn) {
  Tone tone;
  ASSERT_TRUE(tone.stream);
  OfflineClock impatient(
      mixer, [this](const std::string& what) { hangs.push_back(what); }, 20ms);
  impatient.start(*runtime);
  {
    const SlowDecoder slow(200);
    mixer.play(tone.stream, 0, "strip");
    impatient.advance(*runtime, 1000);
  }
  mixer.stopAll();
  EXPECT_EQ(impatient.framesRendered(), kRate);
  ASSERT_FALSE(hangs.empty());
  EXPECT_NE(hangs.front().find(tone.file.string()), std::string::npos) << hangs.front();
  EXPECT_NE(hangs.front().find("did not finish within 0.02 s"), std::string::npos) << hangs.front();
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
