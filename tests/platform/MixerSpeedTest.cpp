#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/sound/Mixer.h"

namespace {

constexpr int kRate = 48000;

std::shared_ptr<const rt::Sound> sine(double hz, int64_t frames, int64_t silentStart = 0) {
  std::vector<float> samples(static_cast<size_t>(frames), 0.0f);
  for (int64_t i = silentStart; i < frames; ++i)
    samples[static_cast<size_t>(i)] = static_cast<float>(0.5 * std::sin(2 * M_PI * hz * double(i) / kRate));
  return std::make_shared<rt::DecodedSound>(std::move(samples));
}

// Renders in device-sized buffers until the voice ends (or `limit` frames);
// returns everything that came out.
std::vector<float> renderUntilEnd(rt::Mixer& mixer, const rt::Channel& voice, int64_t limit) {
  std::vector<float> all, buffer(256);
  while (mixer.isPlaying(voice) && static_cast<int64_t>(all.size()) < limit) {
    mixer.render(buffer.data(), 256, 1);
    all.insert(all.end(), buffer.begin(), buffer.end());
  }
  return all;
}

// Frequency from the rising zero crossings between `from` and `to`.
double frequencyOf(const std::vector<float>& samples, size_t from, size_t to) {
  size_t first = 0, last = 0;
  int crossings = 0;
  for (size_t i = from + 1; i < to; ++i) {
    if (samples[i - 1] < 0 && samples[i] >= 0) {
      if (crossings == 0) first = i;
      last = i;
      ++crossings;
    }
  }
  return crossings < 2 ? 0 : (crossings - 1) * double(kRate) / double(last - first);
}

size_t firstSound(const std::vector<float>& samples, float above = 0.05f) {
  for (size_t i = 0; i < samples.size(); ++i)
    if (std::fabs(samples[i]) > above) return i;
  return samples.size();
}

TEST(MixerSpeed, ASlowedSineKeepsItsPitchAndLastsLongerByTheSpeed) {
  struct Case {
    double speed;
    double hz;
  } cases[] = {{0.5, 440}, {0.75, 440}, {0.5, 180}, {0.75, 1000}};
  for (const Case& c : cases) {
    rt::Mixer mixer(kRate);
    mixer.setSpeed(c.speed);
    const int64_t length = kRate;  // one second
    rt::Channel voice = mixer.play(sine(c.hz, length), 0, "tone");
    std::vector<float> out = renderUntilEnd(mixer, voice, length * 8);
    const double expected = double(length) / c.speed;
    // The voice ends within the last buffer of its stretched length.
    EXPECT_NEAR(double(out.size()), expected, 256) << "speed " << c.speed << " at " << c.hz << " Hz";
    // Away from the edges (where the stretcher fades in and out) the pitch stays.
    const double heard = frequencyOf(out, size_t(0.1 * kRate), size_t(expected - 0.1 * kRate));
    EXPECT_NEAR(heard, c.hz, c.hz * 0.02) << "speed " << c.speed << ": the pitch moved";
  }
}

TEST(MixerSpeed, PositionMovesOnByTheSpeedForEveryFrameOfOutput) {
  rt::Mixer mixer(kRate);
  mixer.setSpeed(0.75);
  rt::Channel voice = mixer.play(sine(300, kRate * 4), 1000, "tone");
  std::vector<float> buffer(1000);
  mixer.render(buffer.data(), 1000, 1);
  EXPECT_EQ(mixer.position(voice), 1750);
  mixer.render(buffer.data(), 333, 1);
  EXPECT_EQ(mixer.position(voice), 1750 + 249) << "249.75 samples: the part of a sample carries on";
  mixer.render(buffer.data(), 1, 1);
  EXPECT_EQ(mixer.position(voice), 1750 + 250);
}

TEST(MixerSpeed, TheSoundStartsWhereItsTimelineSaysAtEverySpeed) {
  // Lead-in of the voice (a negative offset) and silence inside the recording
  // both last longer by the speed; the tone comes in no later than it should and
  // at most one stretch window (40 ms) before.
  const int64_t silence = kRate / 5;
  for (double speed : {1.0, 0.75, 0.5}) {
    for (int64_t offset : {int64_t(0), int64_t(-kRate / 10)}) {
      rt::Mixer mixer(kRate);
      mixer.setSpeed(speed);
      rt::Channel voice = mixer.play(sine(440, kRate, silence), offset, "tone");
      std::vector<float> out = renderUntilEnd(mixer, voice, kRate * 8);
      const double expected = double(silence - offset) / speed;
      const double onset = double(firstSound(out));
      // A sine starting at zero needs a few samples to reach the threshold.
      EXPECT_LE(onset, expected + 5) << "speed " << speed << ", offset " << offset;
      EXPECT_GE(onset, expected - 0.040 * kRate) << "speed " << speed << ", offset " << offset;
    }
  }
}

TEST(MixerSpeed, BackAtOneEveryVoicePlaysItsSamplesAsTheyAre) {
  std::vector<float> samples(20000);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(i + 1) / 100000.0f;
  auto ramp = std::make_shared<rt::DecodedSound>(samples);
  rt::Mixer mixer(kRate);
  mixer.setSpeed(0.5);
  rt::Channel voice = mixer.play(ramp, 0, "ramp");
  std::vector<float> buffer(4000);
  mixer.render(buffer.data(), 4000, 1);  // stretched: 2000 samples of the sound
  ASSERT_EQ(mixer.position(voice), 2000);
  mixer.setSpeed(1.0);
  EXPECT_EQ(mixer.speed(), 1.0);
  mixer.render(buffer.data(), 100, 1);
  for (int i = 0; i < 100; ++i)
    ASSERT_FLOAT_EQ(buffer[size_t(i)], samples[size_t(2000 + i)]) << "sample " << i << " after going back to 1";
  // A voice started at 1 after that is plain from its first sample.
  rt::Channel second = mixer.play(ramp, 500, "again");
  mixer.stop(voice);
  mixer.render(buffer.data(), 100, 1);
  for (int i = 0; i < 100; ++i) ASSERT_FLOAT_EQ(buffer[size_t(i)], samples[size_t(500 + i)]) << "sample " << i;
  EXPECT_EQ(mixer.position(second), 600);
}

TEST(MixerSpeed, AVoiceSlowedWhilePlayingGoesOnFromWhereItStood) {
  rt::Mixer mixer(kRate);
  const int64_t length = kRate;
  rt::Channel voice = mixer.play(sine(440, length), 0, "tone");
  std::vector<float> buffer(static_cast<size_t>(length / 2));
  mixer.render(buffer.data(), static_cast<int>(length / 2), 1);  // half the sound at 1
  ASSERT_EQ(mixer.position(voice), length / 2);
  mixer.setSpeed(0.5);
  std::vector<float> rest = renderUntilEnd(mixer, voice, length * 4);
  EXPECT_NEAR(double(rest.size()), double(length), 256) << "the second half at 0.5 lasts as long as the whole at 1";
  EXPECT_NEAR(frequencyOf(rest, size_t(0.1 * kRate), size_t(0.9 * kRate)), 440, 9);
}

TEST(MixerSpeed, SpeedsOutsideTheRangeAreHeldToIt) {
  rt::Mixer mixer(kRate);
  mixer.setSpeed(0.01);
  EXPECT_EQ(mixer.speed(), rt::Mixer::kSlowestSpeed);
  mixer.setSpeed(9);
  EXPECT_EQ(mixer.speed(), rt::Mixer::kFastestSpeed);
  mixer.setSpeed(std::nan(""));
  EXPECT_EQ(mixer.speed(), rt::Mixer::kFastestSpeed) << "a speed that is not a number changes nothing";
}

// A stream that has decoded only its first `ready` samples.
class PartialSound : public rt::Sound {
 public:
  PartialSound(int64_t length, int64_t ready) : length_(length), ready_(ready) {}
  int64_t length() const override { return length_; }
  int read(int64_t offset, float* out, int count) const override {
    int n = 0;
    for (; n < count && offset + n < ready_; ++n) out[n] = 0.5f;
    return n;
  }

 private:
  int64_t length_, ready_;
};

TEST(MixerSpeed, AStreamThatFallsBehindIsSilentButKeepsItsTime) {
  rt::Mixer mixer(kRate);
  mixer.setSpeed(0.5);
  rt::Channel voice = mixer.play(std::make_shared<PartialSound>(kRate, kRate / 4), 0, "stream");
  std::vector<float> out = renderUntilEnd(mixer, voice, kRate * 4);
  EXPECT_NEAR(double(out.size()), 2.0 * kRate, 256);
  // Well past the decoded quarter (heard at half a second of output) all is silent.
  for (size_t i = size_t(0.6 * kRate); i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << "frame " << i;
}

}  // namespace
