/*
 * Runs a frame's phases in a fixed order, calling the backend's hooks around the runtime's own
 * work, and works out how long the loop may sleep afterwards.
 */
#include "platform/runtime/FrameLoop.h"

#include <algorithm>

#include "platform/runtime/Runtime.h"

namespace rt {

namespace {

// Also records the answer in the outcome; an empty hook counts as no. On an early return nextDue
// is still 0.
bool stopping(const FrameHooks& hooks, FrameOutcome& outcome) {
  outcome.stopped = hooks.stopRequested && hooks.stopRequested();
  return outcome.stopped;
}

}  // namespace

FrameOutcome runFrame(Runtime& runtime, const FrameHooks& hooks, const std::function<int64_t()>& clock) {
  FrameOutcome outcome;
  if (hooks.takeInput) hooks.takeInput();
  if (stopping(hooks, outcome)) return outcome;
  // A clock reading 90 against a runtime at 100 gives 100.
  const int64_t time = std::max(clock(), runtime.now());
  runtime.runPosted();
  if (hooks.renderSoundTo) hooks.renderSoundTo(time);
  runtime.advanceTo(time);
  if (stopping(hooks, outcome)) return outcome;
  if (hooks.syncTextInput) hooks.syncTextInput();
  if (hooks.draw && (!hooks.needsDrawing || hooks.needsDrawing())) {
    hooks.draw();
    outcome.drew = true;
  }
  outcome.nextDue = runtime.nextDueTime();
  outcome.loadsOutstanding = runtime.pendingLoads();
  return outcome;
}

FrameOutcome runFrame(Runtime& runtime, const FrameHooks& hooks, int64_t time) {
  return runFrame(runtime, hooks, [time] { return time; });
}

int64_t sleepAfter(const FrameOutcome& frame, int64_t now, int64_t longestMs, int64_t loadPollMs) {
  // With nextDue 116, now 100 and loadPollMs 5, outstanding loads cut the sleep from 16 to 5.
  return std::min(frame.nextDue - now, frame.loadsOutstanding ? loadPollMs : longestMs);
}

}  // namespace rt
