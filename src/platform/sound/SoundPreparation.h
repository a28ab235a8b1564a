#pragma once
#include <chrono>
#include <functional>

namespace rt {

/// The work that makes sounds playable away from the app thread: the decoder
/// thread, which decodes short recordings whole, and the count of sounds still
/// being prepared anywhere (a streamed sound opens its file on its own thread).
///
/// The app thread only queues work here and never waits on it; loops that
/// render sound offline (the scenario runner) wait with waitUntilIdle() so a
/// script hears the same thing however fast the machine is.
class SoundPreparation {
 public:
  /// Runs `job` on the decoder thread, after what is queued already, unless
  /// `urgent`: then before every job not marked so. The job is counted as a
  /// preparation under way until it returns. Returns at once.
  static void queue(std::function<void()> job, bool urgent = false);
  /// Counts a preparation that runs on a thread of its own; end() counts it off.
  static void begin();
  static void end();
  /// Preparations queued or under way now.
  static int pending();
  /// Waits until no preparation is under way or `timeout` passes; returns
  /// whether none is.
  static bool waitUntilIdle(std::chrono::milliseconds timeout);
};

}  // namespace rt
