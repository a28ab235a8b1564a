#include "platform/sound/DecodeSlots.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace rt {

namespace {

constexpr int kMostDecoders = 4;
// How often a waiting decoder asks whether it is still wanted (its sound was
// let go), besides when wakeWaiting() says so.
constexpr std::chrono::milliseconds kAskAgain{20};

struct Slots {
  std::mutex mutex;
  std::condition_variable freed;
  int inUse = 0;
  const int capacity = DecodeSlots::capacityFor(DecodeSlots::availableCores());
};

Slots& slots() {
  // Never destroyed: the decoder thread lets sounds go while the process
  // exits (SoundPreparation runs what is queued before it ends), and each of
  // them wakes the waiting decoders here; a static destroyed before that
  // thread is joined would be used after its end.
  static Slots& s = *new Slots;
  return s;
}

}  // namespace

DecodeSlots::Held::Held(const std::function<bool()>& cancelled) {
  Slots& s = slots();
  std::unique_lock lock(s.mutex);
  while (s.inUse >= s.capacity) {
    if (cancelled && cancelled()) return;
    s.freed.wait_for(lock, kAskAgain);
  }
  ++s.inUse;
  held_ = true;
}

DecodeSlots::Held::~Held() {
  if (!held_) return;
  Slots& s = slots();
  {
    std::lock_guard lock(s.mutex);
    --s.inUse;
  }
  s.freed.notify_one();
}

void DecodeSlots::wakeWaiting() {
  Slots& s = slots();
  { std::lock_guard lock(s.mutex); }
  s.freed.notify_all();
}

int DecodeSlots::capacity() { return slots().capacity; }

int DecodeSlots::capacityFor(int cores) { return std::clamp(cores - 1, 1, kMostDecoders); }

int DecodeSlots::availableCores() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace rt
