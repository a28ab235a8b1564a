#include "platform/sound/TimeStretcher.h"

#include <SoundTouch.h>

#include <algorithm>
#include <vector>

namespace rt {

namespace {
// Recitation is speech: short windows keep each syllable where it belongs
// (the library's defaults are made for music and smear onsets by up to a tenth
// of a second at half speed), and the quick seek keeps eight slowed voices
// well inside one device buffer's budget.
constexpr int kSequenceMs = 40;
constexpr int kSeekWindowMs = 15;
constexpr int kOverlapMs = 8;

double clampTempo(double tempo) { return std::clamp(tempo, TimeStretcher::kSlowest, TimeStretcher::kFastest); }
}  // namespace

TimeStretcher::TimeStretcher(int sampleRate) : touch_(std::make_unique<soundtouch::SoundTouch>()) {
  touch_->setSampleRate(static_cast<unsigned>(std::max(1, sampleRate)));
  touch_->setChannels(1);
  touch_->setSetting(SETTING_SEQUENCE_MS, kSequenceMs);
  touch_->setSetting(SETTING_SEEKWINDOW_MS, kSeekWindowMs);
  touch_->setSetting(SETTING_OVERLAP_MS, kOverlapMs);
  touch_->setSetting(SETTING_USE_QUICKSEEK, 1);
  // The library grows its buffers as it first needs them. Run it here, on the
  // app thread, the way the mixer will at both ends of the range (the fastest
  // tempo holds the most input, the slowest makes the most output per input),
  // so none of that growing happens later under the mixer's lock.
  std::vector<float> silence(kLargestTake, 0.0f);
  for (double tempo : {kFastest, kSlowest}) {
    restart(tempo);
    for (int round = 0; round < 4; ++round) {
      while (available() < kLargestTake) put(silence.data(), kFeedSamples);
      take(silence.data(), kLargestTake);
    }
  }
  restart(1.0);
}

TimeStretcher::~TimeStretcher() = default;

void TimeStretcher::restart(double tempo) {
  touch_->clear();
  setTempo(tempo);
}

void TimeStretcher::setTempo(double tempo) {
  tempo_ = clampTempo(tempo);
  touch_->setTempo(tempo_);
}

void TimeStretcher::put(const float* samples, int count) {
  if (count > 0) touch_->putSamples(samples, static_cast<unsigned>(count));
}

int TimeStretcher::available() const { return static_cast<int>(touch_->numSamples()); }

int TimeStretcher::take(float* out, int count) {
  if (count <= 0) return 0;
  return static_cast<int>(touch_->receiveSamples(out, static_cast<unsigned>(count)));
}

}  // namespace rt
