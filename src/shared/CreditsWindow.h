#pragma once
#include "platform/display/Clip.h"

namespace vt {

/// What the root asks of the credits screen it opens: fade in once added, and
/// close (fade out, then remove itself and clear the root's creditWindow).
class CreditsWindow : public rt::Clip {
 public:
  virtual void showHandler() = 0;
  virtual void closeHandler() = 0;
};

}  // namespace vt
