#include "lessons/mcLoop_563.h"

#include "platform/content/Library.h"
#include "shared/RootStatics.h"

namespace vt {

namespace {
rt::Registration<mcLoop_563> registration("mcLoop_563");
constexpr double kDimmedAlpha = 0.35;
}  // namespace

mcLoop_563::mcLoop_563() {
  addFrameScript(1, [this] {
    stop();
    RootStatics::LOOPING = true;
  });
  addFrameScript(2, [this] {
    stop();
    RootStatics::LOOPING = false;
  });
}

void mcLoop_563::setEnabled(bool enabled) {
  enabled_ = enabled;
  alpha = enabled ? 1.0 : kDimmedAlpha;
}

}  // namespace vt
