#include "platform/desktop/SdlCapture.h"

#include <SDL.h>

#include <mutex>
#include <vector>

#include "platform/base/Log.h"

namespace rt {

namespace {

class SdlCapture : public Capture {
 public:
  ~SdlCapture() override {
    if (device_ != 0) SDL_CloseAudioDevice(device_);  // joins the device's thread
  }

  bool open(int sampleRate, std::string& problem) {
    SDL_AudioSpec want{};
    want.freq = sampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = &SdlCapture::arrived;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
    if (device_ == 0) {
      problem = std::string("no microphone (") + SDL_GetError() + ")";
      return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  void take(std::vector<float>& into, int64_t) override {
    std::lock_guard lock(mutex_);
    into.reserve(into.size() + pending_.size());
    for (int16_t s : pending_) into.push_back(static_cast<float>(s) / 32768.0f);
    pending_.clear();
  }

  std::string problem() const override {
    return SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED ? "the microphone stopped" : "";
  }

 private:
  // On SDL's audio thread: only the queue is touched, briefly.
  static void SDLCALL arrived(void* self, Uint8* bytes, int length) {
    auto* capture = static_cast<SdlCapture*>(self);
    const auto* samples = reinterpret_cast<const int16_t*>(bytes);
    std::lock_guard lock(capture->mutex_);
    capture->pending_.insert(capture->pending_.end(), samples, samples + length / 2);
  }

  SDL_AudioDeviceID device_ = 0;
  std::mutex mutex_;
  std::vector<int16_t> pending_;
};

}  // namespace

std::unique_ptr<Capture> openSdlCapture(int sampleRate, std::string& problem) {
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
    problem = "no microphone (the app runs without sound)";
    return nullptr;
  }
  auto capture = std::make_unique<SdlCapture>();
  if (!capture->open(sampleRate, problem)) {
    logInfo("recording: " + problem);
    return nullptr;
  }
  return capture;
}

}  // namespace rt
