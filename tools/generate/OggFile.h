#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vt::gen {

/// Encodes mono 16-bit samples as OGG Vorbis with libsndfile. The encoder
/// draws a random stream serial number for every file, so the serial is
/// rewritten to one derived from the file's name (with each page's checksum
/// recomputed): the same samples always give the same bytes.
/// `compression` is libsndfile's level, 0 (best quality) to 1 (smallest).
/// Throws std::runtime_error when encoding fails.
std::vector<uint8_t> encodeOggVorbis(const std::vector<int16_t>& samples, int sampleRate, double compression,
                                     uint32_t serial);

/// A stable 32-bit number for `text` (FNV-1a), used for stream serials.
uint32_t stableHash(const std::string& text);

/// Writes `bytes` to `path` unless the file already holds exactly these bytes
/// (so an unchanged pack keeps its files untouched). Creates parent folders.
/// Returns whether the file was written. Throws std::runtime_error on failure.
bool writeIfChanged(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
bool writeIfChanged(const std::filesystem::path& path, const std::string& text);

}  // namespace vt::gen
