#pragma once
#include "platform/display/Clip.h"

namespace vt {

/// The loop toggle: frame 1 is loop on, frame 2 loop off. Each frame stops
/// there and sets the loop flag, so a new toggle always starts with loop on.
///
/// On a page with nothing to play the toggle dims and a tap leaves the mode as it is.
class mcLoop_563 : public rt::Clip {
 public:
  mcLoop_563();
  void setEnabled(bool enabled);
  bool enabled() const { return enabled_; }

 private:
  bool enabled_ = true;
};

}  // namespace vt
