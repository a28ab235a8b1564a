#pragma once
#include <functional>

#include "platform/services/Services.h"

namespace rt {

class DisplayObject;

/// Draws `root` with its whole tree into a width x height image over opaque
/// white, clipped to (0, 0, width, height), smoothing on. The backend installs
/// the renderer behind it; without one the image is plain white.
using SnapshotFunction = std::function<Image(const DisplayObject& root, int width, int height)>;
void setSnapshotFunction(SnapshotFunction fn);
Image snapshotOf(const DisplayObject& root, int width, int height);

}  // namespace rt
