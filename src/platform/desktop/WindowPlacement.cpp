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

WindowRect WindowPlacement::fitted(const WindowRect& roomy, int stageWidth, int stageHeight, const WindowFrame& frame) {
  // The frame is part of what the margin keeps clear of the area's edges.
  const WindowRect usable{roomy.x + frame.left, roomy.y + frame.top, roomy.width - frame.left - frame.right,
                          roomy.height - frame.top - frame.bottom};
  const int margin = std::max(kLeastMargin, int(std::lround(kMarginShare * std::min(usable.width, usable.height))));
  const double room = std::max(1, usable.width - 2 * margin);
  const double tall = std::max(1, usable.height - 2 * margin);
  const double shape = stageWidth > 0 && stageHeight > 0 ? double(stageWidth) / stageHeight : 750.0 / 1334.0;
  // Whichever side runs out first decides the size; the other follows the shape.
  double height = std::min(tall, room / shape);
  double width = height * shape;
  WindowRect window;
  window.width = std::max(kMinimumWidth, int(std::floor(width)));
  window.height = std::max(kMinimumHeight, int(std::floor(height)));
  window.x = usable.x + (usable.width - window.width) / 2;
  window.y = usable.y + (usable.height - window.height) / 2;
  return window;
}

WindowRect WindowPlacement::pulledInside(const WindowRect& window, const WindowFrame& frame, const WindowRect& usable) {
  WindowRect in = window;
  const int roomWidth = usable.width - frame.left - frame.right;
  const int roomHeight = usable.height - frame.top - frame.bottom;
  if (in.width > roomWidth || in.height > roomHeight) {
    const double scale = std::min(double(roomWidth) / in.width, double(roomHeight) / in.height);
    in.width = std::max(kMinimumWidth, int(std::floor(in.width * scale)));
    in.height = std::max(kMinimumHeight, int(std::floor(in.height * scale)));
  }
  // The far edges first: where the area is too small even so, the frame's
  // top left (and with it the title bar) stays on it.
  in.x = std::min(in.x, usable.x + usable.width - frame.right - in.width);
  in.y = std::min(in.y, usable.y + usable.height - frame.bottom - in.height);
  in.x = std::max(in.x, usable.x + frame.left);
  in.y = std::max(in.y, usable.y + frame.top);
  return in;
}

const WindowRect* WindowPlacement::areaHolding(const WindowRect& window, const std::vector<WindowRect>& areas) {
  const WindowRect* best = areas.empty() ? nullptr : &areas.front();
  long long most = 0;
  for (const WindowRect& area : areas) {
    long long held =
        overlap(window.x, window.width, area.x, area.width) * overlap(window.y, window.height, area.y, area.height);
    if (held > most) {
      most = held;
      best = &area;
    }
  }
  return best;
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
                                   int stageWidth, int stageHeight, std::string* problem, bool* fromMemory) const {
  std::optional<WindowRect> remembered = load(problem);
  if (fromMemory) *fromMemory = false;
  if (remembered && fitsOn(*remembered, usableAreas, screens)) {
    if (fromMemory) *fromMemory = true;
    return pulledInside(*remembered, {}, *areaHolding(*remembered, usableAreas));
  }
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
