#include "platform/content/SoundAsset.h"

#include "platform/base/AppContext.h"
#include "platform/content/Library.h"

namespace rt {

SoundAsset::SoundAsset(std::string name) : name_(std::move(name)) {
  // Made when its page is built: the recording is queued for the decoder
  // thread now, so the tap that plays it finds it decoded.
  if (AppContext::exists()) {
    if (SymbolFactory* library = appContext().symbols()) sound_ = library->sound(name_);
  }
}

Channel SoundAsset::play() {
  if (!AppContext::exists()) return {};
  AppContext& rt = appContext();
  rt.recordEffect("sound " + name_);
  // Made before the library was there: the library still only queues it.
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
