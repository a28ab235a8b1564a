#include "platform/voice/VoiceLevels.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>

namespace rt {

namespace {
// A voice in the room lies well above this; a microphone's own hiss lies below.
constexpr float kAbsoluteFloorDb = -60.0f;
// How far above its background a frame must rise to count as voice.
constexpr float kAboveBackgroundDb = 15.0f;
constexpr int kMarginFrames = 3;
constexpr double kSilenceLufs = -100.0;
}  // namespace

float speechThresholdDb(const std::vector<float>& levelDb) {
  if (levelDb.empty()) return kAbsoluteFloorDb;
  std::vector<float> sorted = levelDb;
  auto tenth = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 10);
  std::nth_element(sorted.begin(), tenth, sorted.end());
  return std::max(kAbsoluteFloorDb, *tenth + kAboveBackgroundDb);
}

SpeechSpan findSpeech(const VoiceFeatures& features) {
  SpeechSpan span;
  const float threshold = speechThresholdDb(features.levelDb);
  int first = -1, last = -1;
  for (int f = 0; f < features.frames; ++f) {
    if (features.levelDb[static_cast<size_t>(f)] < threshold) continue;
    if (first < 0) first = f;
    last = f;
  }
  if (first < 0) return span;
  span.first = std::max(0, first - kMarginFrames);
  span.end = std::min(features.frames, last + 1 + kMarginFrames);
  return span;
}

double loudnessOf(const float* samples, size_t count, int sampleRate) {
  if (count == 0) return kSilenceLufs;
  double lufs = -HUGE_VAL;
  if (ebur128_state* state = ebur128_init(1, static_cast<unsigned long>(sampleRate), EBUR128_MODE_I)) {
    if (ebur128_add_frames_float(state, samples, count) == EBUR128_SUCCESS) ebur128_loudness_global(state, &lufs);
    ebur128_destroy(&state);
  }
  if (std::isfinite(lufs)) return std::max(kSilenceLufs, lufs);
  // Shorter than the measure's 400 ms blocks, or all gated away: the loudest
  // half's power stands in, on a scale near enough for levelling a word.
  std::vector<float> squares(count);
  for (size_t i = 0; i < count; ++i) squares[i] = samples[i] * samples[i];
  auto half = squares.begin() + static_cast<std::ptrdiff_t>(count / 2);
  std::nth_element(squares.begin(), half, squares.end(), std::greater<>());
  double sum = 0.0;
  for (auto it = squares.begin(); it <= half && it != squares.end(); ++it) sum += *it;
  const size_t loudest = count / 2 + 1;
  double mean = sum / static_cast<double>(loudest);
  if (mean <= 1e-12) return kSilenceLufs;
  return std::max(kSilenceLufs, 10.0 * std::log10(mean) - 0.691);
}

double applyGain(std::vector<float>& samples, double gainDb) {
  float peak = 0.0f;
  for (float s : samples) peak = std::max(peak, std::fabs(s));
  double gain = std::pow(10.0, gainDb / 20.0);
  if (peak > 0.0f) gain = std::min(gain, 0.98 / peak);
  for (float& s : samples) s = static_cast<float>(s * gain);
  return 20.0 * std::log10(gain);
}

}  // namespace rt
