#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/display/Event.h"

namespace rt {

/// One line of a scenario, parsed. Which fields matter depends on `kind`.
struct ScenarioCommand {
  enum class Kind {
    Launch,
    Relaunch,
    Wait,
    Speed,
    Capture,
    Set,
    Tap,
    Press,
    Move,
    Release,
    Drag,
    Wheel,
    Zoom,
    Pan,
    Key,
    Type,
    Answer,
    ExpectFrame,
    ExpectVisible,
    ExpectExists,
    ExpectText,
    ExpectStatic,
    ExpectPlaying,
    ExpectSilent,
    ExpectEffect,
    ExpectEffects,
    ExpectShot,
    ExpectZoom,
    Mark,
    Shot,
    Dump,
  };
  Kind kind = Kind::Launch;
  int line = 0;        ///< 1-based line in the file
  std::string source;  ///< the line as written, without its comment, trimmed

  // Pointer commands: a path, or a stage point when `atPoint`.
  std::string path;
  bool atPoint = false;
  Point point;
  double dx = 0, dy = 0;  ///< drag distance; wheel: dy, the units scrolled towards the end
  int steps = 10;         ///< drag moves
  /// zoom: in, out, reset or wheel (dy: the notches, positive enlarges), at
  /// `point` when `atPoint`; expect zoom: the factor in percent, and the
  /// shown part's corner at `point` when `atPoint`.
  std::string zoom;
  int64_t percent100 = 100;

  int64_t ms = 0;    ///< wait
  double speed = 1;  ///< speed: the playback speed
  /// capture: "none", "fails", "noise", or a file heard from `ms` to `toMs` (0: its
  /// end) said `slower` times as slowly (the file is in `text`).
  std::string capture;
  int64_t toMs = 0;
  double slower = 1;
  rt::Key key = rt::Key::Other;
  /// type: the text; answer: the label; expect text/static/effect: the value;
  /// expect playing: the asset name or strip path; shot and expect shot: the file.
  std::string text;
  std::string name;                ///< expect static: the static's name
  bool yes = true;                 ///< expect visible/exists
  int frame = 0;                   ///< expect frame by number (0 when by label)
  std::string label;               ///< expect frame by label
  std::vector<std::string> lines;  ///< expect effects: the whole effect lines, in order
  /// expect shot: the share of pixels, in percent, that may differ from the reference.
  double percent = kDefaultShotPercent;
  static constexpr double kDefaultShotPercent = 0.5;
};

/// Why a scenario could not be read.
struct ScenarioParseError {
  int line = 0;
  std::string message;
};

/// A scenario script: one command a line; `#` at the start of a line or after
/// white space starts a comment; arguments are separated by white space and
/// may be double-quoted ("two words", with \" and \\ inside).
///
/// A line is rejected, never cut down to fit, when a number is past what its
/// command can honour: frame numbers run from 1 to 2147483647, a wait from 0
/// to kLongestWaitMs, a drag from 1 to kMostDragSteps moves, a speed from
/// Mixer::kSlowestSpeed to Mixer::kFastestSpeed; stage points and
/// distances must be finite and within kFarthestStageUnits of the origin;
/// paths, labels, names and effect lines cannot be empty.
class Scenario {
 public:
  static constexpr int64_t kLongestWaitMs = int64_t{24} * 60 * 60 * 1000;
  static constexpr int64_t kMostDragSteps = 10000;
  static constexpr double kFarthestStageUnits = 1e6;

  /// Parses the whole text. Returns nullopt, with the first bad line in
  /// `error`, when any line is not a command of the language. Never throws.
  static std::optional<Scenario> parse(const std::string& text, ScenarioParseError* error);

  const std::vector<ScenarioCommand>& commands() const { return commands_; }

 private:
  std::vector<ScenarioCommand> commands_;
};

}  // namespace rt
