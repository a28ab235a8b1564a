#pragma once
#include <chrono>
#include <functional>

namespace rt {

/// The few threads that decode every streamed recording: as many as there
/// are decoding slots (DecodeSlots::capacity(), one on a two-core machine),
/// however many recordings are open. A page's strips, the pages kept beside
/// it and the sounds kept for coming back each used to hold a thread of their
/// own; now each is a client that the workers serve in turn, one pass (one
/// block decoded, or a look that finds nothing to do) at a time.
///
/// A client is served when it is due: at once after it is added or woken,
/// and after each pass when the pass says (again at once while there is more
/// to decode, a little later while a voice reads it, much later while
/// nothing does). Passes of one client never overlap.
class StreamWorkers {
 public:
  /// What a pass asks for next: another pass `after` this long (zero: as
  /// soon as a worker is free, behind the clients already due).
  struct Next {
    std::chrono::milliseconds after{0};
  };
  using Client = const void*;
  using Pass = std::function<Next()>;

  /// Serves `client` with `pass` from now on, first at once.
  static void add(Client client, Pass pass);
  /// Makes `client` due now (a pass under way is followed by another).
  static void wake(Client client);
  /// Serves `client` no more: waits for a pass under way to end. Call it
  /// before what the pass uses goes, and never from a pass.
  static void remove(Client client);
  /// Worker threads started so far (for tests).
  static int threads();
};

}  // namespace rt
