#pragma once
#include <string_view>
#include <vector>

namespace vt {

/// One speed of the main screen's speed control: the playback speed, the
/// label of the control's frame that shows it, and what that frame reads.
struct PlaybackSpeed {
  double factor;
  std::string_view label;
  std::string_view caption;
};

/// The speeds a learner can choose, in the order a tap steps through them;
/// the first is the speed of the recordings themselves.
const std::vector<PlaybackSpeed>& playbackSpeeds();

/// The catalogue's speed equal to `factor`, or null.
const PlaybackSpeed* playbackSpeedOf(double factor);

namespace names {
/// The speed control on the main screen (one frame per speed, labelled as above).
inline constexpr char kSpeedControl[] = "mcSpeed";
inline constexpr char kSpeedControlSymbol[] = "SpeedControl";
}  // namespace names

}  // namespace vt
