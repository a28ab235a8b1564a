#pragma once
#include <cstdint>
#include <functional>

namespace rt {

class Runtime;

/// What a backend adds to a frame. Every hook may be left empty: a loop that
/// draws nothing leaves out the drawing, one without a device clock the sound.
struct FrameHooks {
  /// Hands the input that arrived since the last frame (pointer, keys, text,
  /// window events) to the runtime.
  std::function<void()> takeInput;
  /// Whether the loop is to end; asked after the input and after the clock.
  std::function<bool()> stopRequested;
  /// Renders sound offline up to the frame's time, for a loop that has no
  /// audio device pulling the mixer in real time.
  std::function<void(int64_t frameTime)> renderSoundTo;
  /// Lets the platform's text input (on-screen keyboard, composition) follow
  /// the focused field.
  std::function<void()> syncTextInput;
  /// Whether the picture is out of date: the tree or the window changed.
  /// Empty: a loop with `draw` draws every frame.
  std::function<bool()> needsDrawing;
  /// Draws and presents the frame.
  std::function<void()> draw;
};

/// How a frame ended.
struct FrameOutcome {
  bool stopped = false;           ///< stopRequested held; the phases after it did not run
  bool drew = false;              ///< the frame was drawn
  int64_t nextDue = 0;            ///< when a timer or tick is next due on the app clock
  bool loadsOutstanding = false;  ///< loads whose completions will be posted without waking anyone
};

/// Runs one frame of the app at `time` on the app clock. The window, the
/// scenario runner and the benchmarks all drive the app through it; they
/// differ only in their hooks and in how they pick the next frame's time.
///
/// The phases, in order:
///  1. input: `takeInput` hands over what arrived, so its handlers run as of
///     the frame's start, before the clock moves;
///  2. the frame's time is read (the `clock` overload reads it here, after
///     the input, so a handler's own duration counts as before the frame);
///  3. completions posted from other threads run (file and image loads);
///  4. sound: `renderSoundTo` renders what plays up to the frame's time. What
///     is heard until then was decided by what happened before it, so this
///     comes before the timers and the tick that start or stop voices;
///  5. the clock moves to the frame's time: due timers and, at a frame
///     boundary, the tick (Runtime::advanceTo documents its own order);
///  6. text input follows the focused field (`syncTextInput`);
///  7. drawing, only when `needsDrawing` says the picture is out of date;
///  8. the next due time and whether loads are outstanding, for the caller's
///     sleep or next step.
/// `stopRequested` is asked after phases 1 and 5; when it holds, the frame
/// ends there with `stopped` set. A time before the runtime's clock runs only
/// what is due now; the clock never goes back.
FrameOutcome runFrame(Runtime& runtime, const FrameHooks& hooks, int64_t time);
/// The same, for a loop on a real clock: `clock` is read once, in phase 2.
FrameOutcome runFrame(Runtime& runtime, const FrameHooks& hooks, const std::function<int64_t()>& clock);

/// How long a loop that sleeps between frames may sleep after `frame`, at
/// `now`: until the next due time, never past `longestMs`, and never past
/// `loadPollMs` while loads are outstanding (their completions are posted
/// without waking the loop). Zero or less means the next frame is due.
int64_t sleepAfter(const FrameOutcome& frame, int64_t now, int64_t longestMs, int64_t loadPollMs);

}  // namespace rt
