/*
 * Plays and stops sounds through the runtime's mixer, doing nothing when no runtime exists. The
 * constructor looks the sound up by name, and play() uses that result without asking the library
 * again.
 */
#include "SoundAsset.h"

#include "Library.h"
#include "Runtime.h"

namespace rt {

SoundAsset::SoundAsset(std::string name) : name_(std::move(name)) {
  if (Runtime::exists()) {
    if (Library* library = runtime().library()) sound_ = library->sound(name_);
  }
}

Channel SoundAsset::play() {
  if (!Runtime::exists()) return {};
  Runtime& rt = runtime();
  // Recorded before the mixer and sound are checked, so the transcript lists the request even when
  // nothing can be heard.
  rt.recordEffect("sound " + name_);
  Mixer* mixer = rt.mixer();
  if (!mixer || !sound_) return {};
  return mixer->play(sound_, 0, name_);
}

void stopChannel(const Channel& channel) {
  if (!Runtime::exists() || channel.idle()) return;
  if (Mixer* mixer = runtime().mixer()) mixer->stop(channel);
}

void stopAllSounds() {
  if (!Runtime::exists()) return;
  Runtime& rt = runtime();
  rt.recordEffect("stop-all");
  if (Mixer* mixer = rt.mixer()) mixer->stopAll();
}

}  // namespace rt
