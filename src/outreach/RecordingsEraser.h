#pragma once
#include "platform/display/Container.h"

namespace vt {

/// A button at the foot of the credits screen that removes the learner's kept
/// attempts (VoiceRecordings) from the data folder. It shows only while there
/// are some, says how many, and once they are gone says so.
void addRecordingsEraser(rt::Container& screen);

}  // namespace vt
