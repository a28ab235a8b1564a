#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/render/Surface.h"

namespace rt {

/// Pictures decoded ahead of their first draw, on a few threads of their own:
/// the start screen's, decoded while the window, the renderer and the fonts
/// are made, so the first frame only turns them into textures.
///
///   PictureDecoding::decodeAhead({"/pack/images/a.png", ...});  // returns at once
///   SurfacePtr p = PictureDecoding::take("/pack/images/a.png"); // waits if under way
class PictureDecoding {
 public:
  /// The largest picture a pack may hold: at most this many pixels a side...
  static constexpr int kMostSide = 8192;
  /// ...and this many in all (32 Mi, 128 MB decoded). A picture's header is
  /// read before it is decoded, and one that claims more is refused: a damaged
  /// header can claim gigabytes the decoder would allocate before finding the
  /// data missing.
  static constexpr int64_t kMostPixels = int64_t{32} * 1024 * 1024;

  /// Decodes the PNG `file` to ARGB8888 on the calling thread. Returns null,
  /// with `problem` saying why in words that follow the file's name, when the
  /// file cannot be read, is not a PNG, claims a size over the limits above,
  /// or does not decode.
  static SurfacePtr decode(const std::filesystem::path& file, std::string& problem);

  /// Starts decoding `files` (resolved paths). What an earlier call decoded and
  /// nobody took is let go.
  static void decodeAhead(const std::vector<std::filesystem::path>& files);
  /// The same for files named relative to the pack folder `base`, resolved
  /// as the renderer resolves them (none may lead out of the folder).
  static void decodeAheadIn(const std::filesystem::path& base, const std::vector<std::string>& files);
  /// The picture decoded ahead for `file`, in ARGB8888, waiting for it if its
  /// decoding is under way; null when it was not asked for or could not be
  /// decoded (the caller decodes it itself with decode() then, and reports a
  /// failure). Each
  /// picture is handed out once.
  static SurfacePtr take(const std::filesystem::path& file);
  /// Makes SDL_image's PNG loader ready once per process: loaders started
  /// from several threads at once would race to set it up.
  static void prepareLoaders();
};

}  // namespace rt
