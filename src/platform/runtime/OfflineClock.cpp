#include "platform/runtime/OfflineClock.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "platform/runtime/Runtime.h"
#include "platform/sound/Mixer.h"
#include "platform/sound/SoundPreparation.h"

namespace rt {

namespace {

constexpr int kMaxRenderChunk = 4800;
// Completions are posted without waking anyone, so outstanding loads are polled.
constexpr auto kLoadPoll = std::chrono::milliseconds(1);
// Work that keeps itself due at one instant must not hold the clock forever.
constexpr int kMostFramesAtOneInstant = 1000;

}  // namespace

OfflineClock::OfflineClock(Mixer& mixer, HangNote onHang, std::chrono::milliseconds patience)
    : mixer_(mixer), onHang_(std::move(onHang)), patience_(patience) {
  hooks_.renderSoundTo = [this](int64_t time) { renderSoundTo(time); };
}

void OfflineClock::start(const Runtime& runtime) {
  origin_ = runtime.now();
  framesRendered_ = 0;
}

void OfflineClock::settle(Runtime& runtime) {
  const auto deadline = std::chrono::steady_clock::now() + patience_;
  for (;;) {
    runtime.runPosted();
    runtime.flushCreated();
    if (!runtime.pendingLoads()) break;
    if (std::chrono::steady_clock::now() > deadline) {
      hung("a load");
      break;
    }
    std::this_thread::sleep_for(kLoadPoll);
  }
  // What runs next (a command, a timer, a tick) may start a sound queued
  // before: whether it is ready then, its length known, must not depend on how
  // far the decoder got (a strip started past its recording's end is refused
  // only once the length is known).
  if (!SoundPreparation::waitUntilIdle(patience_)) hung("a sound being prepared");
  // A completion may have been posted just as its load was counted off.
  runtime.runPosted();
  runtime.flushCreated();
}

void OfflineClock::advance(Runtime& runtime, int64_t ms) {
  const int64_t target = runtime.now() + ms;
  int sameInstant = 0;
  for (;;) {
    settle(runtime);
    const int64_t now = runtime.now();
    if (now >= target) break;
    const int64_t next = runtime.nextDueTime();
    if (next <= now && ++sameInstant < kMostFramesAtOneInstant) {
      runFrame(runtime, hooks_, now);
      continue;
    }
    sameInstant = 0;
    runFrame(runtime, hooks_, std::min({std::max(next, now + 1), target, now + kMaxStepMs}));
  }
}

void OfflineClock::renderSoundTo(int64_t appMs) {
  if (!SoundPreparation::waitUntilIdle(patience_)) hung("a sound being prepared");
  const int64_t wanted = (appMs - origin_) * mixer_.sampleRate() / 1000;
  while (framesRendered_ < wanted) {
    const int chunk = static_cast<int>(std::min<int64_t>(wanted - framesRendered_, kMaxRenderChunk));
    scratch_.resize(static_cast<size_t>(chunk));
    // A device would have given a stream's decoder the time the buffer lasts;
    // offline the buffer is mixed at once, so a stream behind its voice would
    // be heard as silence.
    for (const std::string& stream : mixer_.waitForNextReads(chunk, patience_))
      hung("decoding ahead of the voice playing " + stream);
    mixer_.render(scratch_.data(), chunk, 1);
    if (onRendered) onRendered(scratch_.data(), chunk);
    framesRendered_ += chunk;
  }
}

void OfflineClock::hung(const std::string& what) const {
  if (!onHang_) return;
  const auto seconds = std::chrono::duration_cast<std::chrono::duration<double>>(patience_).count();
  char figure[32];
  std::snprintf(figure, sizeof figure, "%g", seconds);
  onHang_(what + " did not finish within " + figure + " s; going on without it");
}

}  // namespace rt
