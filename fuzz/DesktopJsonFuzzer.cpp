// One file as each of the desktop's JSON readers finds it at start: the rate
// prompt's counters (then counted on and asked whether the prompt is due) and
// the pending notifications.
#include <cstdint>

#include "ScratchFolder.h"
#include "platform/storage/NotificationSchedule.h"
#include "platform/storage/RatePromptState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::ScratchFolder folder;
  constexpr int64_t kNow = 1700000000;
  rt::RatePromptState rate(folder.holding("rate-prompt.json", data, size));
  rate.load();
  rate.due(rt::RatePromptConfig{}, kNow);
  rate.countLaunch(kNow);
  rate.countSignal();
  rt::NotificationSchedule schedule(folder.holding("notifications.json", data, size));
  schedule.load();
  return 0;
}
