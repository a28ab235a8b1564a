#pragma once
#include <cstddef>
#include <memory>
#include <vector>

namespace rt {

/// What the comparison works on: a short spoken clip described frame by frame,
/// one frame every 10 ms. The cepstra say what the voice sounds like in a way
/// that barely depends on its loudness; the level says how loud each frame is.
struct VoiceFeatures {
  static constexpr int kCoefficients = 13;
  static constexpr int kHopMs = 10;

  int frames = 0;
  std::vector<float> cepstra;  ///< frames × kCoefficients, frame after frame
  std::vector<float> levelDb;  ///< mean power of each frame, in dB below full scale

  const float* frame(int index) const { return cepstra.data() + static_cast<size_t>(index) * kCoefficients; }
};

/// Mel-frequency cepstra of mono samples in [-1, 1]: 25 ms Hamming windows
/// every 10 ms, a 512-point FFT, 26 mel bands, 13 coefficients. One extractor
/// holds its tables and FFT plan; it is not shared between threads.
class FeatureExtractor {
 public:
  static constexpr int kFftSize = 512;
  static constexpr int kMelBands = 26;

  explicit FeatureExtractor(int sampleRate);
  ~FeatureExtractor();
  FeatureExtractor(const FeatureExtractor&) = delete;
  FeatureExtractor& operator=(const FeatureExtractor&) = delete;

  int sampleRate() const { return sampleRate_; }
  int hopSamples() const { return hop_; }

  /// A clip shorter than one window still gives one frame (zero-padded).
  VoiceFeatures extract(const float* samples, size_t count);

 private:
  struct Plan;
  int sampleRate_;
  int hop_;
  int window_;
  std::unique_ptr<Plan> plan_;
};

/// Takes away the clip's average spectrum shape, which is the microphone's and
/// the room's more than the voice's, so two recordings of the same word made
/// through different microphones describe the same sounds.
void removeCepstralMean(VoiceFeatures& features);

}  // namespace rt
