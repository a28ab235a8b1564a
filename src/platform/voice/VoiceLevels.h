#pragma once
#include <cstddef>
#include <vector>

#include "platform/voice/VoiceFeatures.h"

namespace rt {

/// Where the speech lies in a clip, in frames of its features: [first, end).
/// Empty when nothing stands out of the background.
struct SpeechSpan {
  int first = 0;
  int end = 0;
  bool empty() const { return end <= first; }
};

/// The level a frame must reach to count as speech: well above the clip's
/// quiet background (its quietest tenth), and above a floor no voice falls below.
/// A steady noise, however loud, never rises above its own background, so it
/// holds no speech.
float speechThresholdDb(const std::vector<float>& levelDb);

/// The speech in a clip, with a few frames of margin either side so the soft
/// start and end of a word are kept.
SpeechSpan findSpeech(const VoiceFeatures& features);

/// Loudness as people hear it (EBU R 128, integrated), in LUFS; for a clip
/// too short for that measure, the mean power of its loudest half. Very low
/// (-100) for silence.
double loudnessOf(const float* samples, size_t count, int sampleRate);

/// Scales the samples by `gainDb`, held below full scale so nothing clips;
/// returns the gain given, in dB.
double applyGain(std::vector<float>& samples, double gainDb);

}  // namespace rt
