#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/FrameLoop.h"

namespace rt {

class Mixer;
class Runtime;

/// The clock of a run with neither a real clock nor an audio device: the
/// scenario runner's, and that of the tests that drive the app. Time moves
/// only on advance(), a frame at every timer and tick due on the way (runFrame,
/// with the hooks below), and the mixer is rendered offline in step with it:
/// exactly elapsed x rate / 1000 sample frames, counted from start(), so no
/// rounding accumulates however the time is cut into steps.
///
/// Offline time runs faster than any decoder or loader, so the clock waits for
/// the other threads where a device would have given them the time: before
/// every step the completions they posted run and outstanding loads and
/// sounds being prepared are waited for (settle), so what runs next finds
/// them ready; before any sound is rendered the sounds being prepared are
/// waited for again (SoundPreparation), and before each buffer is mixed every
/// playing stream has decoded what the buffer reads (Mixer::waitForNextReads).
/// What a run sees and hears then does not depend on how fast or how loaded
/// the machine is.
///
/// Work still unfinished after `patience` has hung: `onHang` is told, and the
/// run goes on without it.
class OfflineClock {
 public:
  using HangNote = std::function<void(const std::string&)>;
  static constexpr std::chrono::milliseconds kPatience{30000};
  /// Steps are at most this long, so sound is rendered in small buffers.
  static constexpr int64_t kMaxStepMs = 100;

  explicit OfflineClock(Mixer& mixer, HangNote onHang = {}, std::chrono::milliseconds patience = kPatience);
  OfflineClock(const OfflineClock&) = delete;
  OfflineClock& operator=(const OfflineClock&) = delete;

  /// Counts the sound from `runtime`'s time now, as nothing rendered yet: at
  /// every launch, before the first advance().
  void start(const Runtime& runtime);
  /// Runs what other threads posted (and the first-frame scripts it queues),
  /// waiting until no load is outstanding and no sound is being prepared.
  void settle(Runtime& runtime);
  /// Moves `runtime`'s clock on by `ms`: each step settles, then runs a frame
  /// at the next due time (what is due at this very instant first, before time
  /// moves), never past the target and never more than kMaxStepMs on.
  void advance(Runtime& runtime, int64_t ms);
  /// Renders the mixer up to `appMs` on the app clock once no sound is being
  /// prepared; the frames call it through hooks().
  void renderSoundTo(int64_t appMs);

  /// The hooks the frames run with: renderSoundTo, and whatever a caller adds.
  FrameHooks& hooks() { return hooks_; }
  /// Sample frames rendered since start().
  int64_t framesRendered() const { return framesRendered_; }
  /// Sees every buffer mixed (mono, at the mixer's rate), for tests that
  /// judge what was heard from the sound itself.
  std::function<void(const float* samples, int frames)> onRendered;

 private:
  void hung(const std::string& what) const;

  Mixer& mixer_;
  HangNote onHang_;
  std::chrono::milliseconds patience_;
  FrameHooks hooks_;
  int64_t origin_ = 0;
  int64_t framesRendered_ = 0;
  std::vector<float> scratch_;
};

}  // namespace rt
