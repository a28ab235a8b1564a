/*
 * Routes snapshot requests to one shared, replaceable renderer.
 */
#include "platform/services/Snapshot.h"

namespace rt {

namespace {
SnapshotFunction& installed() {
  // Built on first use, whatever the static initialisation order.
  static SnapshotFunction fn;
  return fn;
}
}  // namespace

void setSnapshotFunction(SnapshotFunction fn) { installed() = std::move(fn); }

Image snapshotOf(const DisplayObject& root, int width, int height) {
  if (installed()) return installed()(root, width, height);
  Image white;
  white.width = width;
  white.height = height;
  // Casting first makes the whole product size_t, not int.
  white.rgba.assign(static_cast<size_t>(width) * height * 4, 255);
  return white;
}

}  // namespace rt
