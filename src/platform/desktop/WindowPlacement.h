#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/storage/JsonFile.h"

namespace rt {

/// A window's place on the screen, in SDL's window coordinates: the top-left
/// corner of its drawable area and that area's size. That corner is what SDL
/// reports and what it restores to, frame or no frame.
struct WindowRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const WindowRect&) const = default;
};

/// How far a window manager's frame (title bar and borders) reaches past a
/// window's drawable area on each side.
struct WindowFrame {
  int left = 0, right = 0, top = 0, bottom = 0;
  bool operator==(const WindowFrame&) const = default;
};

/// Where the desktop window opens: at the last place the user left it, or,
/// the first time (or when that place no longer lies on any screen), at the
/// largest size of the stage's shape that fits the screen's usable area
/// (without panels and docks) with a margin all round, centred in it.
class WindowPlacement {
 public:
  /// The smallest window kept from an earlier run; anything smaller is damage.
  static constexpr int kMinimumWidth = 150;
  static constexpr int kMinimumHeight = 150;
  /// How much of a remembered window must lie on a screen's usable area for
  /// it to be grabbed and moved: less, and it opens fitted instead.
  static constexpr int kGrabbableWidth = 100;
  static constexpr int kGrabbableHeight = 50;

  /// The largest `stageWidth` x `stageHeight` shape that fits `usable` less
  /// a margin of 5 % of its shorter side (at least 16 pixels) on every side,
  /// centred in it, with its `frame` counted. Never smaller than the minimum size.
  static WindowRect fitted(const WindowRect& usable, int stageWidth, int stageHeight, const WindowFrame& frame = {});

  /// `window` with its `frame` moved inside `usable`, the least way; first
  /// shrunk, keeping its shape, when it is larger than the area holds.
  static WindowRect pulledInside(const WindowRect& window, const WindowFrame& frame, const WindowRect& usable);

  /// The area of `areas` holding the most of `window` (the first when none
  /// does); null when there are none.
  static const WindowRect* areaHolding(const WindowRect& window, const std::vector<WindowRect>& areas);

  /// Whether a remembered `window` can open as it was on these screens: at
  /// least the minimum size, no larger than the largest screen, and with
  /// enough of its top edge on one screen's usable area to be grabbed.
  static bool fitsOn(const WindowRect& window, const std::vector<WindowRect>& usableAreas,
                     const std::vector<WindowRect>& screens);

  /// Keeps the placement in `file` (a small JSON file of the data folder).
  explicit WindowPlacement(std::filesystem::path file) : file_(std::move(file)) {}

  /// The remembered placement, or nothing when none was saved. A file that
  /// does not parse is set aside; one whose fields are missing or of the
  /// wrong kind reads as nothing. Either way `problem` says what was wrong.
  std::optional<WindowRect> load(std::string* problem = nullptr) const;
  /// Remembers `window` (written whole, atomically). Returns false with the
  /// reason in `problem` when the file could not be written.
  bool save(const WindowRect& window, std::string* problem = nullptr) const;

  /// Where to open: the remembered placement, pulled inside the usable area
  /// it is mostly on, when it fits on the screens; else fitted() to the first
  /// usable area. `fromMemory`, when given, says which it was. `problem` says why a
  /// remembered placement was not used.
  WindowRect choose(const std::vector<WindowRect>& usableAreas, const std::vector<WindowRect>& screens, int stageWidth,
                    int stageHeight, std::string* problem = nullptr, bool* fromMemory = nullptr) const;

  const std::filesystem::path& file() const { return file_.file(); }

 private:
  JsonFile file_;
};

}  // namespace rt
