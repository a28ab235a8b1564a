#include "lessons/HeadHighlight.h"

#include "platform/content/Library.h"

namespace vt {

namespace {
rt::Registration<HeadHighlight> registration("HeadHighlight");
}

HeadHighlight::HeadHighlight() {
  addFrameScript(1, [this] { stop(); });
}

void HeadHighlight::onConstructed() {
  if (totalFrames() > 1) addFrameScript(totalFrames(), [this] { stop(); });
}

}  // namespace vt
