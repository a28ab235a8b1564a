#pragma once
#include <utility>
#include <vector>

#include "platform/voice/VoiceFeatures.h"

namespace rt {

/// Two clips laid against each other in time by dynamic time warping: which
/// frame of the one sounds like which frame of the other, however their speeds differ.
struct VoiceAlignment {
  /// From the first frames to the last, each step moving one frame on in
  /// either clip or both: (reciter frame, attempt frame).
  std::vector<std::pair<int, int>> path;
  /// How far apart the two frames of each step sound (Euclidean, over the
  /// cepstra without the first, so loudness does not count).
  std::vector<float> distance;
  /// The distances' mean along the path: 0 for the same clip.
  float meanDistance = 0.0f;
};

/// Empty when either clip has no frames.
VoiceAlignment alignVoices(const VoiceFeatures& reciter, const VoiceFeatures& attempt);

}  // namespace rt
