#pragma once
#include <functional>

namespace rt {

/// Decoding takes a slot, and there are only as many slots as the cores
/// available leave room for beside the app thread: however many sounds are
/// being prepared (a page's strips, the sounds of its neighbours, the blocks
/// ahead of playing voices), no more decoders than that run at once, so a page
/// turn never finds every core busy decoding.
class DecodeSlots {
 public:
  /// Holds a slot while it lives.
  class Held {
   public:
    /// Waits for a slot; gives up, holding none, once `cancelled` (asked now
    /// and then while waiting) says so.
    explicit Held(const std::function<bool()>& cancelled = {});
    ~Held();
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    explicit operator bool() const { return held_; }

   private:
    bool held_ = false;
  };

  /// Wakes every decoder waiting for a slot to ask its `cancelled` again:
  /// call it when one of them is no longer wanted, so it ends at once.
  static void wakeWaiting();
  /// Decoders waiting for a slot now (for tests).
  static int waiting();
  /// The slots of this process: capacityFor() the cores it may run on.
  static int capacity();
  /// Slots for a process allowed on `cores` cores: one core is left to the
  /// app thread, and past four decoders a page gains nothing.
  static int capacityFor(int cores);
  /// The cores this process may run on (its CPU affinity where the system
  /// tells, so `taskset -c 0,1` counts two).
  static int availableCores();
};

}  // namespace rt
