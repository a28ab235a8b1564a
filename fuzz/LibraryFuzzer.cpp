// library.json text through the loader, and what it accepted built from the
// root symbol down, as the app does at start.
#include <cstdint>
#include <string>

#include "platform/content/Library.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rt::Library library;
  try {
    library.loadFromString(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const rt::ContentError&) {
    return 0;
  }
  library.instantiate(library.rootSymbol());
  return 0;
}
