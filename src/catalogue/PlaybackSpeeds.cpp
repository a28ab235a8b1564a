#include "catalogue/PlaybackSpeeds.h"

namespace vt {

const std::vector<PlaybackSpeed>& playbackSpeeds() {
  // Slower only: learners repeat after the reciter, and below half speed the
  // stretched voice stops sounding like speech.
  static const std::vector<PlaybackSpeed> speeds = {
      {1.0, "1x", "1×"},
      {0.75, "0.75x", "0.75×"},
      {0.5, "0.5x", "0.5×"},
  };
  return speeds;
}

const PlaybackSpeed* playbackSpeedOf(double factor) {
  for (const PlaybackSpeed& speed : playbackSpeeds()) {
    if (speed.factor == factor) return &speed;
  }
  return nullptr;
}

}  // namespace vt
