// app_list.xml through the more-apps strip's reader, which builds one entry of
// the shipped pack's symbols per app it finds.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "outreach/MoreApps.h"
#include "platform/content/Library.h"
#include "platform/runtime/Runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static rt::Library* library = [] {
    auto* loaded = new rt::Library;
    loaded->load(VT_SOURCE_DIR "/content");
    return loaded;
  }();
  rt::Runtime runtime;
  runtime.setLibrary(library);
  auto apps = library->create<vt::mcApps_8>("mcApps_8");
  if (!apps) std::abort();
  apps->xmlLoaded(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
