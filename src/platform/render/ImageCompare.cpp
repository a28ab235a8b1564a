#include "platform/render/ImageCompare.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

#include "platform/render/PictureDecoding.h"

namespace rt {

ImageDifference compareImages(const Image& actual, const Image& reference, int channelTolerance) {
  ImageDifference d;
  const size_t pixels = size_t(std::max(0, reference.width)) * size_t(std::max(0, reference.height));
  // A buffer too short for the reference's pixel count is reported as a size mismatch too.
  d.sameSize = actual.width == reference.width && actual.height == reference.height &&
               actual.rgba.size() >= pixels * 4 && reference.rgba.size() >= pixels * 4;
  if (!d.sameSize) return d;
  d.total = int64_t(pixels);
  d.diff = Image{reference.width, reference.height, std::vector<uint8_t>(pixels * 4)};
  for (size_t i = 0; i < pixels; ++i) {
    const uint8_t* a = &actual.rgba[i * 4];
    const uint8_t* r = &reference.rgba[i * 4];
    int delta = 0;
    // The worst channel decides, alpha included: with a tolerance of 8, a delta of 8 passes and 9
    // counts.
    for (int c = 0; c < 4; ++c) delta = std::max(delta, std::abs(int(a[c]) - int(r[c])));
    d.maxChannelDelta = std::max(d.maxChannelDelta, delta);
    uint8_t* out = &d.diff.rgba[i * 4];
    if (delta > channelTolerance) {
      ++d.differing;
      out[0] = 255, out[1] = 0, out[2] = 0;
    } else {
      // Squeezes the reference's average into 160 to 255: black gives 160, an average of 100 gives
      // 160 + 37 = 197, white gives 255.
      const uint8_t grey = uint8_t(160 + (int(r[0]) + int(r[1]) + int(r[2])) / 3 * 95 / 255);
      out[0] = out[1] = out[2] = grey;
    }
    out[3] = 255;
  }
  return d;
}

std::optional<Image> loadPng(const std::string& path, std::string* problem) {
  std::string why;
  SurfacePtr loaded = PictureDecoding::decode(path, why);
  if (!loaded) {
    if (problem) *problem = why;
    return std::nullopt;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0);
  loaded.reset();
  if (!rgba) {
    if (problem) *problem = SDL_GetError();
    return std::nullopt;
  }
  Image image{rgba->w, rgba->h, std::vector<uint8_t>(size_t(rgba->w) * size_t(rgba->h) * 4)};
  SDL_LockSurface(rgba);
  for (int y = 0; y < rgba->h; ++y) {
    const auto* row = static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch);
    std::copy(row, row + size_t(rgba->w) * 4, image.rgba.begin() + ptrdiff_t(size_t(y) * size_t(rgba->w) * 4));
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return image;
}

}  // namespace rt
