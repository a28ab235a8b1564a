#pragma once
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/HeadlessServices.h"
#include "platform/headless/Scenario.h"
#include "platform/runtime/AppHost.h"
#include "platform/runtime/OfflineClock.h"
#include "platform/sound/Mixer.h"

namespace rt {

class DisplayObject;
class TextEngine;
class SnapshotMaker;  // draws shots with the renderer; defined with the runner

/// How a scenario run is set up.
struct ScenarioConfig {
  LaunchOptions launch;            ///< content pack, data folder, trace
  std::filesystem::path shotsDir;  ///< where relative `shot` files go (empty: the working directory)
  HeadlessServices::Features features;
  /// Measures text for layout; null runs without one. Not owned.
  TextEngine* textEngine = nullptr;
  int sampleRate = 48000;       ///< the offline mixer's rate
  std::ostream* out = nullptr;  ///< `dump` output (null: std::cout)
  std::ostream* err = nullptr;  ///< failures, notes and traced effects (null: the process's log)
};

/// Runs the real app on the headless backend, driven by a scenario script.
///
/// Time only moves on `wait`: the app clock is advanced to every timer and
/// frame due on the way, and the mixer is rendered offline in step with it
/// (exactly elapsed x rate / 1000 sample frames, counted from the launch so no
/// rounding accumulates), so `expect playing` and `expect silent` answer from
/// what would be heard now. `speed` sets the running app's playback speed as
/// its own control does (the mixer renders the voices stretched, the
/// timelines move at that speed); a relaunch starts at the speed the app itself
/// chooses. Before every command, and between the steps of a
/// wait, completions posted from worker threads are run and outstanding loads
/// are waited for, so a run does not depend on thread timing.
///
/// Pointer commands happen at one instant: `tap` is a press and a release at
/// the centre of the object's bounds on the stage, `drag` a press, STEPS
/// moves and a release with no time between them, `wheel` one wheel scroll
/// with the pointer there (a press in progress stays pressed). A path that names a hidden
/// object (or one inside a hidden object) or one without area fails the line;
/// when something else lies over the centre the press still happens, with a
/// note on the error stream saying what covers it.
///
/// `expect visible` holds for yes when the object and every object above it
/// are visible; `type` needs a focused text field; `answer` needs the open
/// dialog to carry the label; `launch` while the app runs fails (`relaunch`
/// starts it again, as after a restart: storage and the notification schedule
/// are read back from the data folder).
///
/// Effects are compared against the lines recorded since the last `mark` (or
/// since the start of the run), across relaunches: `expect effect "TEXT"`
/// holds when any of them contains TEXT, so it says nothing of what else
/// happened; `expect effects "LINE" ...` holds only when they are exactly the
/// given lines, whole and in order, so a doubled or stray effect fails it;
/// with no line it holds when nothing was recorded.
class ScenarioRunner {
 public:
  /// Exit statuses of a run.
  static constexpr int kHeld = 0;
  static constexpr int kFailed = 1;
  static constexpr int kUnreadable = 2;

  explicit ScenarioRunner(ScenarioConfig config);
  ~ScenarioRunner();
  ScenarioRunner(const ScenarioRunner&) = delete;
  ScenarioRunner& operator=(const ScenarioRunner&) = delete;

  /// Reads and runs `file`. Returns kHeld when every line held, kFailed at the
  /// first line that did not (after printing FILE:LINE, what was expected and
  /// what was found), kUnreadable when the file or the content pack cannot be
  /// read or a line is not a command (printed as FILE:LINE: problem).
  int runFile(const std::filesystem::path& file);
  /// Runs a scenario given as text; `fileName` names it in messages.
  int runText(const std::string& text, const std::string& fileName);

  /// The effect lines recorded so far, oldest first, across launches.
  const std::vector<std::string>& effects() const { return effects_; }
  HeadlessServices& services() { return services_; }
  Mixer& mixer() { return mixer_; }
  AppHost& host() { return host_; }

  /// The object a scenario path names (see resolveScenarioPath). Null, with
  /// the reason in `problem`, when the app is not running or the path names nothing.
  DisplayObject* resolve(const std::string& path, std::string* problem = nullptr) const;

 private:
  struct Outcome {
    bool held = true;
    bool unreadable = false;
    std::string expected, found;
  };
  using Handler = Outcome (ScenarioRunner::*)(const ScenarioCommand&);

  Outcome execute(const ScenarioCommand& command);
  // One handler per command (ScenarioRunner.cpp).
  Outcome launch(const ScenarioCommand& command);
  Outcome relaunch(const ScenarioCommand& command);
  Outcome wait(const ScenarioCommand& command);
  Outcome speed(const ScenarioCommand& command);
  Outcome capture(const ScenarioCommand& command);
  Outcome set(const ScenarioCommand& command);
  Outcome tap(const ScenarioCommand& command);
  Outcome press(const ScenarioCommand& command);
  Outcome move(const ScenarioCommand& command);
  Outcome release(const ScenarioCommand& command);
  /// One pointer event at the command's point (a press also notes what covers it).
  Outcome pointerEvent(const ScenarioCommand& command, void (Runtime::*event)(Point));
  Outcome drag(const ScenarioCommand& command);
  Outcome wheel(const ScenarioCommand& command);
  Outcome zoom(const ScenarioCommand& command);
  Outcome pan(const ScenarioCommand& command);
  Outcome key(const ScenarioCommand& command);
  Outcome type(const ScenarioCommand& command);
  Outcome answer(const ScenarioCommand& command);
  Outcome mark(const ScenarioCommand& command);
  Outcome shot(const ScenarioCommand& command);
  Outcome dump(const ScenarioCommand& command);
  // One handler per expectation (ScenarioExpect.cpp).
  Outcome expectFrame(const ScenarioCommand& command);
  Outcome expectVisible(const ScenarioCommand& command);
  Outcome expectExists(const ScenarioCommand& command);
  Outcome expectText(const ScenarioCommand& command);
  Outcome expectStatic(const ScenarioCommand& command);
  Outcome expectPlaying(const ScenarioCommand& command);
  Outcome expectSilent(const ScenarioCommand& command);
  Outcome expectEffect(const ScenarioCommand& command);
  Outcome expectEffects(const ScenarioCommand& command);
  Outcome expectShot(const ScenarioCommand& command);
  Outcome expectZoom(const ScenarioCommand& command);

  bool requireApp(Outcome& outcome) const;
  DisplayObject* targetOf(const ScenarioCommand& command, Outcome& outcome) const;
  std::string effectsSinceMark() const;
  Outcome started(bool ok);
  bool pointOf(const ScenarioCommand& command, Point& point, Outcome& outcome);
  /// Whether a pointer at `point` reaches what `command` names: the point
  /// lies on the stage and, for a path, the hit there is the object, inside
  /// it or the interactive object holding it. Fills `outcome` when not.
  bool reachableAt(const ScenarioCommand& command, Point point, Outcome& outcome);
  void launched();
  void settle();
  void advance(int64_t ms);
  std::ostream& out() const;
  /// Writes a failure, a note or a traced effect to the error stream, or with
  /// none to the process's log, as one piece.
  void report(const std::string& text) const;

  ScenarioConfig config_;
  HeadlessServices services_;
  Mixer mixer_;
  AppHost host_;
  std::string fileName_;  // the scenario being run, for messages
  std::vector<std::string> effects_;
  size_t mark_ = 0;
  // Moves the app clock and renders the mixer in step, from each launch on.
  OfflineClock clock_;
  std::unique_ptr<SnapshotMaker> snapshots_;
};

}  // namespace rt
