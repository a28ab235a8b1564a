#pragma once
#include <cstddef>
#include <vector>

namespace rt {

/// Decides, as a capture comes in, when the learner has finished: a second
/// of quiet after they spoke, or the longest attempt the capture allows.
class CaptureMonitor {
 public:
  enum class Stop { No, QuietAfterSpeech, Limit };
  static constexpr int kQuietMsToStop = 1000;

  CaptureMonitor(int sampleRate, size_t limitSamples);

  /// Takes the next samples; returns what stopped the capture, if anything
  /// has (then it takes no more).
  Stop feed(const float* samples, size_t count);
  Stop stopped() const { return stop_; }
  bool heardSpeech() const { return heard_; }
  size_t samplesTaken() const { return taken_; }

 private:
  void endFrame();

  int frameSamples_;
  size_t limit_;
  size_t taken_ = 0;
  double frameEnergy_ = 0.0;
  int frameFill_ = 0;
  float background_ = 0.0f;
  bool haveBackground_ = false;
  int loudRun_ = 0;
  int quietRun_ = 0;
  bool heard_ = false;
  Stop stop_ = Stop::No;
};

}  // namespace rt
