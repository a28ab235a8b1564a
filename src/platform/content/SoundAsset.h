#pragma once
#include <memory>
#include <string>

#include "platform/sound/Mixer.h"

namespace rt {

/// An embedded sound asset of the content pack, made by its asset name. Each
/// play() starts the recording once from its beginning and returns its channel.
/// Making one asks the library for the recording, which decodes it on the
/// decoder thread, so play() never waits for a decoder. A missing asset plays
/// nothing and returns an idle channel.
class SoundAsset {
 public:
  explicit SoundAsset(std::string name);
  Channel play();
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::shared_ptr<const Sound> sound_;
};

/// Stops the voice of `channel` if it is still current (stale or idle handles do nothing).
void stopChannel(const Channel& channel);
/// Stops every sound playing anywhere: assets and the recordings of all timelines.
void stopAllSounds();

}  // namespace rt
