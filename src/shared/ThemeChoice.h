#pragma once
#include "platform/base/ColorScheme.h"

namespace vt {

/// The colour scheme the stage is drawn in. A learner's own choice (the
/// credits screen's switch) is kept in the "settings" record and wins at
/// every start; until there is one, each start follows what the system asks
/// for where the platform tells it, and is light where it does not.
class ThemeChoice {
 public:
  /// Puts the kept choice (or the system's) on the stage. A kept value that
  /// is neither scheme is reported and passed over, not rewritten: the
  /// record is only written when the learner chooses.
  static void applyAtStart();
  /// The scheme the stage shows now.
  static rt::ColorScheme current();
  /// Shows `scheme` at once and keeps it for the next starts.
  static void choose(rt::ColorScheme scheme);
};

}  // namespace vt
