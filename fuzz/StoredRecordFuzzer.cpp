// A stored record's file as the bookmarks find it at start.
#include <cstdint>
#include <iostream>

#include "ScratchFolder.h"
#include "platform/storage/SharedStorage.h"
#include "shared/Const.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::ScratchFolder folder;
  // The reader logs every record it sets aside; the fuzzer's own output is what matters.
  static const bool quiet = (std::cerr.rdbuf(nullptr), true);
  (void)quiet;
  const std::string name = vt::Const::SHARED_OBJ_NAME;
  folder.holding(name + ".json", data, size);
  rt::SharedStorage::setDataDirectory(folder.path());
  rt::SharedStorage::resetCache();
  auto record = rt::SharedStorage::getLocal(name);
  for (const auto& [key, value] : record->data()) record->get(key);
  return 0;
}
