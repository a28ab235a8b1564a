#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace vt {

/// How many times a segment is heard in loop mode, and how long the silence
/// after each pass lasts, so a learner can say the word back before it comes
/// again. "For ever" with no gap is the plain loop.
///
/// The mode applies only while the loop toggle is on (LOOPING); the repeat
/// control shows it and keeps it in the "settings" record.
struct RepeatMode {
  enum class Count { Once, Three, Five, Ten, Forever };
  enum class Gap { None, Length, Twice };

  static Count count;
  static Gap gap;
  /// True while a segment must be heard once whatever the mode (a self-test
  /// question): no loop end replays then.
  static bool held;

  /// Passes heard in all, a tap's own included; 0 for no end.
  static int passes(Count count);
  /// The gap as a multiple of the segment's own length.
  static int gapFactor(Gap gap);

  /// The names kept in the record and given by scenarios ("3", "forever", "length").
  static std::string_view name(Count count);
  static std::string_view name(Gap gap);
  static std::optional<Count> countNamed(std::string_view name);
  static std::optional<Gap> gapNamed(std::string_view name);

  /// Reads the kept mode (the plain loop when none is kept, or what is kept
  /// is no mode), and writes the mode in force now.
  static void load();
  static void keep();
  /// The plain loop again (a new launch in the same process).
  static void reset();
};

}  // namespace vt
