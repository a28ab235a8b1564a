#include "platform/content/SoundAsset.h"

#include "platform/content/Library.h"
#include "platform/base/AppContext.h"

namespace rt {

SoundAsset::SoundAsset(std::string name) : name_(std::move(name)) {}

Channel SoundAsset::play() {
  if (!AppContext::exists()) return {};
  AppContext& rt = appContext();
  rt.recordEffect("sound " + name_);
  // The recording is opened at its first play, not when the object is made: a
  // page that keeps a dozen of them would otherwise open every file as it is
  // entered, while most are never tapped.
  if (!sound_) {
    if (SymbolFactory* library = rt.symbols()) sound_ = library->sound(name_);
  }
  Mixer* mixer = rt.mixer();
  if (!mixer || !sound_) return {};
  return mixer->play(sound_, 0, name_);
}

void stopChannel(const Channel& channel) {
  if (!AppContext::exists() || channel.idle()) return;
  if (Mixer* mixer = appContext().mixer()) mixer->stop(channel);
}

void stopAllSounds() {
  if (!AppContext::exists()) return;
  AppContext& rt = appContext();
  rt.recordEffect("stop-all");
  if (Mixer* mixer = rt.mixer()) mixer->stopAll();
}

}  // namespace rt
