#include "platform/voice/VoiceFeatures.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rt {

namespace {
constexpr float kPreEmphasis = 0.97f;
constexpr float kLowestHz = 20.0f;
// Below this a band's energy is noise in the arithmetic, not sound.
constexpr float kEnergyFloor = 1e-10f;

float hzToMel(float hz) { return 2595.0f * std::log10(1.0f + hz / 700.0f); }
float melToHz(float mel) { return 700.0f * (std::pow(10.0f, mel / 2595.0f) - 1.0f); }
}  // namespace

struct FeatureExtractor::Plan {
  kiss_fftr_cfg fft = nullptr;
  std::vector<float> window;
  // Each band as its first bin and weights from there.
  std::vector<int> bandFirst;
  std::vector<std::vector<float>> bandWeights;
  std::vector<float> dct;  // kCoefficients × kMelBands
  std::vector<float> frame;
  std::vector<kiss_fft_cpx> spectrum;
  std::vector<float> power;
  std::vector<float> bands;

  ~Plan() { kiss_fftr_free(fft); }
};

FeatureExtractor::FeatureExtractor(int sampleRate)
    : sampleRate_(std::max(8000, sampleRate)),
      hop_(sampleRate_ * VoiceFeatures::kHopMs / 1000),
      window_(std::min(kFftSize, sampleRate_ / 40)),
      plan_(std::make_unique<Plan>()) {
  Plan& p = *plan_;
  p.fft = kiss_fftr_alloc(kFftSize, 0, nullptr, nullptr);
  p.window.resize(static_cast<size_t>(window_));
  for (int i = 0; i < window_; ++i) {
    p.window[static_cast<size_t>(i)] =
        0.54f -
        0.46f * std::cos(2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(window_ - 1));
  }
  constexpr int bins = kFftSize / 2 + 1;
  const float lowMel = hzToMel(kLowestHz);
  const float highMel = hzToMel(static_cast<float>(sampleRate_) / 2.0f);
  std::vector<float> edges(kMelBands + 2);
  for (int i = 0; i < kMelBands + 2; ++i) {
    float hz = melToHz(lowMel + (highMel - lowMel) * static_cast<float>(i) / static_cast<float>(kMelBands + 1));
    edges[static_cast<size_t>(i)] = hz * static_cast<float>(kFftSize) / static_cast<float>(sampleRate_);
  }
  for (int b = 0; b < kMelBands; ++b) {
    float left = edges[static_cast<size_t>(b)], centre = edges[static_cast<size_t>(b) + 1],
          right = edges[static_cast<size_t>(b) + 2];
    int first = std::max(0, static_cast<int>(std::ceil(left)));
    int last = std::min(bins - 1, static_cast<int>(std::floor(right)));
    std::vector<float> weights;
    for (int k = first; k <= last; ++k) {
      float x = static_cast<float>(k);
      float w =
          x <= centre ? (x - left) / std::max(1e-6f, centre - left) : (right - x) / std::max(1e-6f, right - centre);
      weights.push_back(std::max(0.0f, w));
    }
    // A band narrower than one bin would be empty at low rates: give it its nearest bin.
    if (weights.empty()) {
      first = std::clamp(static_cast<int>(std::lround(centre)), 0, bins - 1);
      weights.push_back(1.0f);
    }
    p.bandFirst.push_back(first);
    p.bandWeights.push_back(std::move(weights));
  }
  p.dct.resize(static_cast<size_t>(VoiceFeatures::kCoefficients) * kMelBands);
  for (int c = 0; c < VoiceFeatures::kCoefficients; ++c) {
    float scale = std::sqrt((c == 0 ? 1.0f : 2.0f) / static_cast<float>(kMelBands));
    for (int b = 0; b < kMelBands; ++b) {
      p.dct[static_cast<size_t>(c) * kMelBands + static_cast<size_t>(b)] =
          scale * std::cos(std::numbers::pi_v<float> * static_cast<float>(c) * (static_cast<float>(b) + 0.5f) /
                           static_cast<float>(kMelBands));
    }
  }
  p.frame.resize(kFftSize);
  p.spectrum.resize(bins);
  p.power.resize(bins);
  p.bands.resize(kMelBands);
}

FeatureExtractor::~FeatureExtractor() = default;

VoiceFeatures FeatureExtractor::extract(const float* samples, size_t count) {
  Plan& p = *plan_;
  VoiceFeatures out;
  const size_t window = static_cast<size_t>(window_);
  const size_t hop = static_cast<size_t>(hop_);
  out.frames = count <= window ? 1 : static_cast<int>(1 + (count - window + hop - 1) / hop);
  out.cepstra.assign(static_cast<size_t>(out.frames) * VoiceFeatures::kCoefficients, 0.0f);
  out.levelDb.assign(static_cast<size_t>(out.frames), 0.0f);
  for (int f = 0; f < out.frames; ++f) {
    const size_t start = static_cast<size_t>(f) * hop;
    std::fill(p.frame.begin(), p.frame.end(), 0.0f);
    double energy = 0.0;
    float previous = start > 0 && start - 1 < count ? samples[start - 1] : 0.0f;
    for (size_t i = 0; i < window && start + i < count; ++i) {
      float s = samples[start + i];
      energy += static_cast<double>(s) * s;
      p.frame[i] = (s - kPreEmphasis * previous) * p.window[i];
      previous = s;
    }
    out.levelDb[static_cast<size_t>(f)] =
        static_cast<float>(10.0 * std::log10(energy / static_cast<double>(window) + 1e-12));
    kiss_fftr(p.fft, p.frame.data(), p.spectrum.data());
    for (size_t k = 0; k < p.spectrum.size(); ++k) {
      p.power[k] = p.spectrum[k].r * p.spectrum[k].r + p.spectrum[k].i * p.spectrum[k].i;
    }
    for (int b = 0; b < kMelBands; ++b) {
      const auto& weights = p.bandWeights[static_cast<size_t>(b)];
      const float* power = p.power.data() + p.bandFirst[static_cast<size_t>(b)];
      float sum = 0.0f;
      for (size_t k = 0; k < weights.size(); ++k) sum += weights[k] * power[k];
      p.bands[static_cast<size_t>(b)] = std::log(std::max(sum, kEnergyFloor));
    }
    float* cep = out.cepstra.data() + static_cast<size_t>(f) * VoiceFeatures::kCoefficients;
    for (int c = 0; c < VoiceFeatures::kCoefficients; ++c) {
      const float* row = p.dct.data() + static_cast<size_t>(c) * kMelBands;
      float sum = 0.0f;
      for (int b = 0; b < kMelBands; ++b) sum += row[b] * p.bands[static_cast<size_t>(b)];
      cep[c] = sum;
    }
  }
  return out;
}

void removeCepstralMean(VoiceFeatures& features) {
  if (features.frames == 0) return;
  for (int c = 0; c < VoiceFeatures::kCoefficients; ++c) {
    double sum = 0.0;
    for (int f = 0; f < features.frames; ++f) sum += features.frame(f)[c];
    const float mean = static_cast<float>(sum / features.frames);
    for (int f = 0; f < features.frames; ++f) {
      features.cepstra[static_cast<size_t>(f) * VoiceFeatures::kCoefficients + static_cast<size_t>(c)] -= mean;
    }
  }
}

}  // namespace rt
