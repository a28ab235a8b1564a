#pragma once
#include "platform/display/Clip.h"

namespace vt {

/// The heading highlight that runs alongside a heading recording: it idles at
/// frame 1 until a heading tap plays it from frame 2, and stops at its last frame.
class HeadHighlight : public rt::Clip {
 public:
  HeadHighlight();
  void onConstructed() override;
};

}  // namespace vt
