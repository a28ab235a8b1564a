/*
 * Decides where the desktop window opens and keeps its last place in a JSON file. choose() ties
 * the steps together: load() reads the stored rectangle, fitsOn() tests it against the present
 * screens, and fitted() computes a fresh one when there is none or the test fails. save() writes
 * the four fields that load() later requires, so the keys in both must match.
 */
#include "platform/desktop/WindowPlacement.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rt {

namespace {

constexpr double kMarginShare = 0.05;
constexpr int kLeastMargin = 16;

/// How far two spans [a, a + la) and [b, b + lb) overlap.
long long overlap(long long a, long long la, long long b, long long lb) {
  // Spans that are apart give a negative difference, clamped to 0. The sums are in long long
  // because coordinates read from the file may lie near the int limits.
  return std::max(0LL, std::min(a + la, b + lb) - std::max(a, b));
}

// Leaves `into` untouched on failure. A number written as 10.0 is refused too, since it is not
// stored as an integer.
bool readInt(const nlohmann::json& document, const char* key, int& into) {
  auto it = document.find(key);
  if (it == document.end() || !it->is_number_integer()) return false;
  long long n = it->get<long long>();
  if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return false;
  into = int(n);
  return true;
}

}  // namespace

// For a usable area of 1920x1040 and a 750x1334 stage, the margin is 52, leaving 1816x936; height
// runs out first, so the window is 526x936 at offset 697,52.
WindowRect WindowPlacement::fitted(const WindowRect& usable, int stageWidth, int stageHeight) {
  const int margin = std::max(kLeastMargin, int(std::lround(kMarginShare * std::min(usable.width, usable.height))));
  const double room = std::max(1, usable.width - 2 * margin);
  const double tall = std::max(1, usable.height - 2 * margin);
  const double shape = stageWidth > 0 && stageHeight > 0 ? double(stageWidth) / stageHeight : 750.0 / 1334.0;
  // Whichever side runs out first decides the size; the other follows the shape.
  double height = std::min(tall, room / shape);
  double width = height * shape;
  WindowRect window;
  // The minimum is applied after the margin, so on a tiny area the window may exceed it and stick
  // out equally on both sides.
  window.width = std::max(kMinimumWidth, int(std::floor(width)));
  window.height = std::max(kMinimumHeight, int(std::floor(height)));
  window.x = usable.x + (usable.width - window.width) / 2;
  window.y = usable.y + (usable.height - window.height) / 2;
  return window;
}

bool WindowPlacement::fitsOn(const WindowRect& window, const std::vector<WindowRect>& usableAreas,
                             const std::vector<WindowRect>& screens) {
  if (window.width < kMinimumWidth || window.height < kMinimumHeight) return false;
  // A window from a larger screen than any there is now would not show whole.
  bool sizeFits = std::any_of(screens.begin(), screens.end(), [&](const WindowRect& s) {
    return window.width <= s.width && window.height <= s.height;
  });
  if (!sizeFits) return false;
  // Its top edge is where it is grabbed: enough of the top strip must be on a screen.
  return std::any_of(usableAreas.begin(), usableAreas.end(), [&](const WindowRect& area) {
    // Both overlaps must hold in the same area: 60 units on each of two screens do not add up to
    // 100. The strip is exactly kGrabbableHeight tall, so one unit above the area already fails.
    return overlap(window.x, window.width, area.x, area.width) >= kGrabbableWidth &&
           overlap(window.y, kGrabbableHeight, area.y, area.height) >= kGrabbableHeight;
  });
}

std::optional<WindowRect> WindowPlacement::load(std::string* problem) const {
  std::string readProblem;
  nlohmann::json document = file_.read(&readProblem);
  if (!readProblem.empty()) {
    if (problem) *problem = readProblem;
    return std::nullopt;
  }
  // Nothing stored is no error, so `problem` stays as it was.
  if (document.empty()) return std::nullopt;
  WindowRect window;
  if (!readInt(document, "x", window.x) || !readInt(document, "y", window.y) ||
      !readInt(document, "width", window.width) || !readInt(document, "height", window.height)) {
    if (problem) *problem = file_.file().string() + ": x, y, width and height are not all whole numbers; not used";
    return std::nullopt;
  }
  return window;
}

bool WindowPlacement::save(const WindowRect& window, std::string* problem) const {
  nlohmann::json document = {{"x", window.x}, {"y", window.y}, {"width", window.width}, {"height", window.height}};
  return file_.write(document, problem);
}

WindowRect WindowPlacement::choose(const std::vector<WindowRect>& usableAreas, const std::vector<WindowRect>& screens,
                                   int stageWidth, int stageHeight, std::string* problem) const {
  std::optional<WindowRect> remembered = load(problem);
  if (remembered && fitsOn(*remembered, usableAreas, screens)) return *remembered;
  // When load() itself failed, `remembered` is empty and its message is kept.
  if (remembered && problem) {
    *problem = file_.file().string() + ": the window's last place (" + std::to_string(remembered->width) + "x" +
               std::to_string(remembered->height) + " at " + std::to_string(remembered->x) + "," +
               std::to_string(remembered->y) + ") is off the screens now; opening fitted to the screen";
  }
  // Without a screen to measure, a phone's size that any screen holds.
  if (usableAreas.empty()) return WindowRect{0, 0, 450, 800};
  return fitted(usableAreas.front(), stageWidth, stageHeight);
}

}  // namespace rt
