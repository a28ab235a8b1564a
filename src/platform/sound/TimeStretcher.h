#pragma once
#include <memory>

namespace soundtouch {
class SoundTouch;
}

namespace rt {

/// Slows or speeds up mono audio without changing its pitch (SoundTouch's
/// overlap-add time stretching, tuned for speech). Samples go in with put()
/// and come out with take(); `tempo` is output time per input time inverted:
/// at 0.5 every input sample gives two of output.
///
/// Made on the app thread. The mixer uses it under its lock on the audio
/// thread; after construction none of its calls allocates, because the
/// constructor runs it once through the largest buffers it needs.
class TimeStretcher {
 public:
  /// The tempos a stretcher is ready for.
  static constexpr double kSlowest = 0.25;
  static constexpr double kFastest = 2.0;

  explicit TimeStretcher(int sampleRate);
  ~TimeStretcher();
  TimeStretcher(const TimeStretcher&) = delete;
  TimeStretcher& operator=(const TimeStretcher&) = delete;

  /// Drops everything buffered and starts afresh at `tempo`, so the next
  /// samples put in are the beginning of a sound: its first output sample
  /// stands where its first input sample does.
  void restart(double tempo);
  /// Changes the tempo of what follows, keeping what is buffered.
  void setTempo(double tempo);
  double tempo() const { return tempo_; }

  /// Adds `count` input samples.
  void put(const float* samples, int count);
  /// Output samples ready to be taken.
  int available() const;
  /// Moves up to `count` ready samples to `out`; returns how many.
  int take(float* out, int count);

  /// The most output samples the mixer asks for at once, and the input it
  /// hands over in one put(), which the buffers are sized for.
  static constexpr int kLargestTake = 1024;
  static constexpr int kFeedSamples = 256;

 private:
  std::unique_ptr<soundtouch::SoundTouch> touch_;
  double tempo_ = 1.0;
};

}  // namespace rt
