#include "audio/mcLoop_563.h"

#include "app/VelmiTorvel.h"
#include "platform/Library.h"

namespace vt {

namespace {
rt::Registration<mcLoop_563> registration("mcLoop_563");
}

mcLoop_563::mcLoop_563() {
  addFrameScript(1, [this] {
    stop();
    VelmiTorvel::LOOPING = true;
  });
  addFrameScript(2, [this] {
    stop();
    VelmiTorvel::LOOPING = false;
  });
}

}  // namespace vt
