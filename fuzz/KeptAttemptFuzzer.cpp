// One file of the learner's kept attempts as the recordings folder finds it
// when first used: checked (and set aside when it is not whole), counted, read
// back, and replaced by a new attempt.
#include <cstdint>
#include <vector>

#include "ScratchFolder.h"
#include "platform/storage/VoiceRecordings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::ScratchFolder folder;
  folder.holding("word.vtvoice", data, size);
  rt::VoiceRecordings kept(folder.path());
  kept.count();
  kept.load("word");
  kept.keep("word", std::vector<float>(64, 0.25f), 16000);
  return 0;
}
