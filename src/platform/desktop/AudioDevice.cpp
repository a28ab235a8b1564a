#include "platform/desktop/AudioDevice.h"

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/sound/Mixer.h"

namespace rt {

namespace {

using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* format, ...);

void dropAlsaError(const char*, int, const char*, int, const char*, ...) {}

/// ALSA writes its own complaints to stderr whenever a device will not open.
/// SDL loads the library by name, so setting the handler in the copy this
/// process loads (looked up by name too: ALSA is no dependency of ours) quiets
/// SDL's use of it for the rest of the run.
void quietAlsa() {
  static bool done = false;
  if (done) return;
  done = true;
  void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
  if (!alsa) return;
  auto setHandler = reinterpret_cast<int (*)(AlsaErrorHandler)>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (setHandler) setHandler(&dropAlsaError);
  // Kept loaded, so the handler stays with the library SDL uses.
}

/// Sends stderr to /dev/null while it lives: other sound libraries SDL tries
/// (sndio, OSS) print their failures with no way to turn them off. Only the
/// probing of drivers runs under it, before the app has threads of its own.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ < 0 || null < 0 || dup2(null, STDERR_FILENO) < 0) restore();
    if (null >= 0) close(null);
  }
  ~QuietStderr() { restore(); }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
  }
  int saved_ = -1;
};

/// SDL_AUDIODRIVER when set (the user's or a test's choice), otherwise every
/// driver SDL has, in its order of preference, but those that play nothing.
std::vector<std::string> driversToTry() {
  const char* chosen = SDL_getenv("SDL_AUDIODRIVER");
  if (chosen && *chosen) return {chosen};
  std::vector<std::string> drivers;
  for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
    std::string name = SDL_GetAudioDriver(i);
    if (name != "dummy" && name != "disk") drivers.push_back(name);
  }
  return drivers;
}

}  // namespace

AudioDevice::~AudioDevice() { close(); }

bool AudioDevice::open(int preferredRate, int bufferFrames) {
  close();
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
  quietAlsa();
  std::string tried;
  for (const std::string& driver : driversToTry()) {
    if (openWith(driver, want)) {
      SDL_PauseAudioDevice(device_, 0);
      // The period a tap waits for at most: the tap benchmarks read it here.
      char period[32];
      std::snprintf(period, sizeof period, "%.2f", 1000.0 * spec_.samples / std::max(1, spec_.freq));
      logDebug("audio: " + driver + " at " + std::to_string(spec_.freq) + " Hz, " + std::to_string(spec_.samples) +
               "-frame buffers (" + period + " ms)");
      return true;
    }
    tried += (tried.empty() ? "" : "; ") + driver + ": " + SDL_GetError();
  }
  logWarning("audio: no sound device (" + (tried.empty() ? std::string("SDL has no audio driver") : tried) +
             "); running silent");
  return false;
}

bool AudioDevice::openWith(const std::string& driver, const SDL_AudioSpec& want) {
  QuietStderr quiet;
  // A hint names the driver; an SDL_AUDIODRIVER of the user's is the same
  // name already, and SDL keeps it over any hint.
  SDL_SetHint(SDL_HINT_AUDIODRIVER, driver.c_str());
  bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  if (!started) return false;
  subsystem_ = true;
  // The rate may follow the device (the mixer is made to match); format,
  // channels and buffer size are converted by SDL when the device differs.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &spec_, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ != 0) return true;
  // Keep the reason past the subsystem's shutdown, which may set its own.
  std::string reason = SDL_GetError();
  close();
  SDL_SetError("%s", reason.c_str());
  return false;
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
