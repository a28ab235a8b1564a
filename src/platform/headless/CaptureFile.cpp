#include "platform/headless/CaptureFile.h"

#include <cstdint>
#include <fstream>

#include "platform/sound/AudioDecoder.h"
#include "platform/sound/TimeStretcher.h"

namespace rt {

std::optional<std::vector<float>> readCaptureFile(const std::filesystem::path& file, int sampleRate,
                                                  std::string& problem) {
  if (file.extension() == ".raw") {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      problem = "it cannot be opened";
      return std::nullopt;
    }
    std::vector<float> out;
    unsigned char pair[2];
    while (in.read(reinterpret_cast<char*>(pair), 2)) {
      out.push_back(static_cast<float>(static_cast<int16_t>(pair[0] | (pair[1] << 8))) / 32768.0f);
    }
    return out;
  }
  auto decoder = AudioDecoder::open(file, sampleRate);
  if (!decoder) {
    problem = "it is no recording that can be read";
    return std::nullopt;
  }
  std::vector<float> out, block;
  for (int64_t b = 0; b < decoder->blockCount(); ++b) {
    if (!decoder->decodeBlock(b, block)) {
      problem = "it breaks off after " + std::to_string(out.size() * 1000 / static_cast<size_t>(sampleRate)) + " ms";
      return std::nullopt;
    }
    out.insert(out.end(), block.begin(), block.end());
  }
  out.resize(static_cast<size_t>(decoder->length()));
  return out;
}

std::vector<float> slowedDown(const std::vector<float>& samples, int sampleRate, double factor) {
  TimeStretcher stretcher(sampleRate);
  stretcher.restart(1.0 / factor);
  std::vector<float> input = samples;
  input.resize(samples.size() + static_cast<size_t>(sampleRate / 2), 0.0f);  // pushes the last of it through
  std::vector<float> out, piece(TimeStretcher::kLargestTake);
  for (size_t at = 0; at < input.size(); at += TimeStretcher::kFeedSamples) {
    const int n = static_cast<int>(std::min<size_t>(TimeStretcher::kFeedSamples, input.size() - at));
    stretcher.put(input.data() + at, n);
    while (stretcher.available() > 0) {
      const int got = stretcher.take(piece.data(), static_cast<int>(piece.size()));
      out.insert(out.end(), piece.begin(), piece.begin() + got);
    }
  }
  return out;
}

}  // namespace rt
