#pragma once
#include "platform/display/Clip.h"

namespace vt {

/// The loop toggle: frame 1 is loop on, frame 2 loop off. Each frame stops
/// there and sets the loop flag, so a new toggle always starts with loop on.
class mcLoop_563 : public rt::Clip {
 public:
  mcLoop_563();
};

}  // namespace vt
