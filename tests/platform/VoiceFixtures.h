#pragma once
// Clips for the voice comparison: recordings of the shipped pack and their
// timings, cut, slowed, hidden in noise, all made at test time.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/sound/AudioDecoder.h"
#include "platform/sound/TimeStretcher.h"
#include "platform/voice/VoiceComparison.h"

namespace fixtures {

constexpr int kVoiceRate = 16000;

inline std::filesystem::path packFolder() { return std::filesystem::path(VT_SOURCE_DIR) / "content"; }

/// The whole of a pack recording, mono at kVoiceRate.
inline std::vector<float> packRecording(const std::string& sound) {
  auto decoder = rt::AudioDecoder::open(packFolder() / "sounds" / (sound + ".ogg"), kVoiceRate);
  if (!decoder) throw std::runtime_error("cannot open the pack's " + sound);
  std::vector<float> out, block;
  for (int64_t b = 0; b < decoder->blockCount(); ++b) {
    if (!decoder->decodeBlock(b, block)) throw std::runtime_error("cannot decode the pack's " + sound);
    out.insert(out.end(), block.begin(), block.end());
  }
  out.resize(static_cast<size_t>(decoder->length()));
  return out;
}

inline std::vector<float> cut(const std::vector<float>& clip, int fromMs, int toMs) {
  size_t from = std::min(clip.size(), static_cast<size_t>(fromMs) * kVoiceRate / 1000);
  size_t to = std::min(clip.size(), static_cast<size_t>(toMs) * kVoiceRate / 1000);
  return {clip.begin() + static_cast<std::ptrdiff_t>(from), clip.begin() + static_cast<std::ptrdiff_t>(to)};
}

/// The words the pack times in [fromMs, toMs) of a recording, in the cut's time.
inline std::vector<rt::VoiceWord> packWords(const std::string& sound, int fromMs, int toMs) {
  std::ifstream in(packFolder() / "library.json");
  nlohmann::json library = nlohmann::json::parse(in);
  std::vector<rt::VoiceWord> out;
  for (const auto& [symbol, timings] : library.at("sounds").at(sound).at("words").items()) {
    for (const auto& t : timings) {
      int start = t.at(0).get<int>(), end = t.at(1).get<int>();
      if (start < fromMs || end > toMs) continue;
      // Built up in steps: GCC 12 at -O3 misreads "w" + std::to_string(...) as an overlapping copy.
      std::string name = "w";
      name += std::to_string(out.size() + 1);
      out.push_back({start - fromMs, end - fromMs, name});
    }
    break;
  }
  return out;
}

/// The clip said `factor` times as slowly, its pitch kept.
inline std::vector<float> slowed(const std::vector<float>& clip, double factor) {
  rt::TimeStretcher stretcher(kVoiceRate);
  stretcher.restart(1.0 / factor);
  std::vector<float> out, piece(rt::TimeStretcher::kLargestTake);
  std::vector<float> input = clip;
  input.resize(clip.size() + kVoiceRate / 2, 0.0f);  // pushes the last of the clip through
  for (size_t at = 0; at < input.size(); at += rt::TimeStretcher::kFeedSamples) {
    int n = static_cast<int>(std::min<size_t>(rt::TimeStretcher::kFeedSamples, input.size() - at));
    stretcher.put(input.data() + at, n);
    while (stretcher.available() > 0) {
      int got = stretcher.take(piece.data(), static_cast<int>(piece.size()));
      out.insert(out.end(), piece.begin(), piece.begin() + got);
    }
  }
  return out;
}

inline std::vector<float> silence(int ms) {
  return std::vector<float>(static_cast<size_t>(ms) * kVoiceRate / 1000, 0.0f);
}

/// Steady white noise at `amplitude`, the same every run.
inline std::vector<float> noise(int ms, float amplitude) {
  std::mt19937 random(20);
  std::uniform_real_distribution<float> spread(-amplitude, amplitude);
  std::vector<float> out(static_cast<size_t>(ms) * kVoiceRate / 1000);
  for (float& s : out) s = spread(random);
  return out;
}

inline std::vector<float> scaled(std::vector<float> clip, float gain) {
  for (float& s : clip) s *= gain;
  return clip;
}

/// `clip` with `beforeMs` and `afterMs` of silence around it, as a capture holds a word.
inline std::vector<float> padded(const std::vector<float>& clip, int beforeMs, int afterMs) {
  std::vector<float> out = silence(beforeMs);
  out.insert(out.end(), clip.begin(), clip.end());
  std::vector<float> tail = silence(afterMs);
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

}  // namespace fixtures
