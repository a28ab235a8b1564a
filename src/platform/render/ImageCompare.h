#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/services/Services.h"

namespace rt {

/// How far a picture is from a reference.
struct ImageDifference {
  bool sameSize = false;
  int64_t differing = 0;  ///< pixels with a channel further apart than the channel tolerance
  int64_t total = 0;      ///< pixels compared
  int maxChannelDelta = 0;
  /// The reference dimmed to grey, with every differing pixel in full red:
  /// where to look. Empty when the sizes differ.
  Image diff;

  double differingPercent() const { return total ? 100.0 * double(differing) / double(total) : 0.0; }
};

/// Compares `actual` with `reference` pixel by pixel. Channels within
/// `channelTolerance` (0 to 255) of each other count as the same, so the
/// anti-aliasing of two renderers does not read as a change.
ImageDifference compareImages(const Image& actual, const Image& reference, int channelTolerance);

/// Reads a PNG into RGBA pixels; nullopt (with the reason in `problem`) when it cannot.
std::optional<Image> loadPng(const std::string& path, std::string* problem);

}  // namespace rt
