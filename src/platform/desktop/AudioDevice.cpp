#include "platform/desktop/AudioDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/sound/Mixer.h"

namespace rt {

AudioDevice::~AudioDevice() { close(); }

bool AudioDevice::open(int preferredRate, int bufferFrames) {
  close();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    SDL_Log("audio: cannot start SDL audio (%s); running silent", SDL_GetError());
    return false;
  }
  subsystem_ = true;
  SDL_AudioSpec want{};
  want.freq = preferredRate > 0 ? preferredRate : 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  // Short buffers keep a tap close to its sound; SDL wants a power of two.
  int frames = 64;
  while (frames * 2 <= std::clamp(bufferFrames, 64, 512)) frames *= 2;
  want.samples = static_cast<Uint16>(frames);
  want.callback = &AudioDevice::fill;
  want.userdata = this;
  // The rate may follow the device (the mixer is made to match); format,
  // channels and buffer size are converted by SDL when the device differs.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &spec_, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    SDL_Log("audio: no output device (%s); running silent", SDL_GetError());
    close();
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void AudioDevice::close() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);  // joins the device thread
    device_ = 0;
  }
  spec_ = SDL_AudioSpec{};
  mixer_ = nullptr;
  if (subsystem_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
  }
}

void AudioDevice::attach(Mixer* mixer) {
  if (device_ == 0) {
    mixer_ = mixer;
    return;
  }
  SDL_LockAudioDevice(device_);
  mixer_ = mixer;
  SDL_UnlockAudioDevice(device_);
}

void SDLCALL AudioDevice::fill(void* self, Uint8* stream, int bytes) {
  auto* device = static_cast<AudioDevice*>(self);
  const int channels = std::max<int>(1, device->spec_.channels);
  const int frames = bytes / static_cast<int>(sizeof(float) * static_cast<size_t>(channels));
  Mixer* mixer = device->mixer_;
  if (mixer && mixer->anyPlaying()) {
    mixer->render(reinterpret_cast<float*>(stream), frames, channels);
    return;
  }
  // Nothing to mix: silence straight away. A voice started meanwhile is
  // heard from the next buffer, and its position only starts moving then.
  std::memset(stream, 0, static_cast<size_t>(bytes));
  if (mixer) mixer->countSilence(frames);
}

}  // namespace rt
