#pragma once
// Small audio files written at test time with libsndfile, so the decoding tests
// need no files in the repository and no external tools.
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace fixtures {

enum class AudioFormat { OggVorbis, Wav };

using testing_support::TempDir;

/// Writes `frames` frames of `channels` channels at `rate`; `sample(frame, channel)`
/// gives each value. Vorbis is written in small pieces: libvorbis overruns its
/// stack when handed a long buffer at once.
inline void writeAudio(const std::filesystem::path& file, AudioFormat format, int rate, int channels, int64_t frames,
                       const std::function<float(int64_t, int)>& sample) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format =
      format == AudioFormat::OggVorbis ? (SF_FORMAT_OGG | SF_FORMAT_VORBIS) : (SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  SNDFILE* handle = sf_open(file.string().c_str(), SFM_WRITE, &info);
  if (!handle) throw std::runtime_error("cannot write " + file.string() + ": " + sf_strerror(nullptr));
  if (format == AudioFormat::OggVorbis) {
    double quality = 0.4;
    sf_command(handle, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
  }
  std::vector<float> piece;
  for (int64_t at = 0; at < frames; at += 4096) {
    const int64_t n = std::min<int64_t>(4096, frames - at);
    piece.resize(static_cast<size_t>(n * channels));
    for (int64_t i = 0; i < n; ++i)
      for (int c = 0; c < channels; ++c) piece[static_cast<size_t>(i * channels + c)] = sample(at + i, c);
    sf_writef_float(handle, piece.data(), n);
  }
  sf_close(handle);
}

/// Copies the first `keep` (0..1) of the bytes of `from` to `to`: a recording
/// cut short, as an interrupted copy or download leaves it.
inline void cutFile(const std::filesystem::path& from, const std::filesystem::path& to, double keep) {
  std::ifstream in(from, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) throw std::runtime_error("cannot read " + from.string());
  std::ofstream(to, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size() * keep));
}

/// A sine of `hz` at amplitude `amp`, sampled at `rate`.
inline std::function<float(int64_t, int)> sine(double hz, int rate, double amp = 0.5) {
  return [=](int64_t i, int) { return static_cast<float>(amp * std::sin(2 * M_PI * hz * double(i) / rate)); };
}

/// A signal that changes all the time (a slow chirp plus a tone), so a sample
/// in the wrong place shows.
inline std::function<float(int64_t, int)> chirp(int rate) {
  return [=](int64_t i, int c) {
    const double t = double(i) / rate;
    return static_cast<float>(0.4 * std::sin(2 * M_PI * (200 + 40 * t) * t) +
                              0.2 * std::sin(2 * M_PI * 1250 * t) * (c == 0 ? 1.0 : 0.5));
  };
}

}  // namespace fixtures
