#pragma once
#include <SDL_audio.h>

#include <string>

namespace rt {

class Mixer;

/// The desktop's sound output: one SDL audio device kept open and running from
/// start-up, so a tap is heard from the next buffer on (no device start-up on
/// the first sound). The device thread's callback does nothing but render the
/// attached mixer, or write silence while none is attached or no voice plays.
///
/// Open the device first, then make the mixer at sampleRate() (the device may
/// not take the rate asked for), then attach it:
///   AudioDevice device;
///   device.open();
///   Mixer mixer(device.isOpen() ? device.sampleRate() : 48000);
///   device.attach(&mixer);
/// Works with SDL_AUDIODRIVER=dummy and =disk (SDL_DISKAUDIOFILE) as well.
class AudioDevice {
 public:
  AudioDevice() = default;
  /// Closes the device (see close()).
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  /// Starts SDL's audio subsystem and opens the default output for float
  /// stereo at `preferredRate` Hz (the device's own rate when it insists)
  /// with buffers of `bufferFrames` frames (at most 512), then lets it run,
  /// playing silence. Tries the driver SDL_AUDIODRIVER names, or else each of
  /// SDL's drivers in its order (PulseAudio, ALSA, PipeWire, ...; never the
  /// dummy or disk ones), quietly: what the sound libraries print while they
  /// fail is dropped. Returns false when none gives a device, after one log
  /// line with each driver's reason; the app then runs silent. Opening again
  /// first closes.
  bool open(int preferredRate = 48000, int bufferFrames = 512);
  /// Stops the device and releases the audio subsystem. The attached mixer is
  /// never called again once this returns.
  void close();
  bool isOpen() const { return device_ != 0; }

  /// The rate the device plays at: the mixer must be made at this rate.
  int sampleRate() const { return spec_.freq; }
  /// Sample frames per callback.
  int bufferFrames() const { return spec_.samples; }
  int channels() const { return spec_.channels; }

  /// Makes the callback render `mixer` (null: silence). Waits for a callback
  /// under way to finish, so after it returns the previous mixer is not used
  /// and may be destroyed. `mixer` must run at sampleRate().
  void attach(Mixer* mixer);

 private:
  static void SDLCALL fill(void* self, Uint8* stream, int bytes);
  /// One attempt with one driver; false with SDL's error set when it fails.
  bool openWith(const std::string& driver, const SDL_AudioSpec& want);

  SDL_AudioDeviceID device_ = 0;
  SDL_AudioSpec spec_{};
  Mixer* mixer_ = nullptr;  // written under SDL's device lock, read by the callback
  bool subsystem_ = false;
};

}  // namespace rt
