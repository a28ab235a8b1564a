#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace rt {

/// The samples of a file that stands in for the microphone, mono at
/// `sampleRate`: raw 16-bit little-endian samples at that rate (".raw", what
/// SDL's disk driver reads), or any recording libsndfile reads, resampled.
/// Null, with the reason in `problem`, when it cannot be read.
std::optional<std::vector<float>> readCaptureFile(const std::filesystem::path& file, int sampleRate,
                                                  std::string& problem);

/// The samples said `factor` times as slowly, their pitch kept.
std::vector<float> slowedDown(const std::vector<float>& samples, int sampleRate, double factor);

}  // namespace rt
