#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Clip.h"
#include "platform/sound/Mixer.h"
#include "platform/storage/SharedStorage.h"

namespace vt {

/// The state the root shares with every screen and page, alive for the whole
/// run. The root `VelmiTorvel` derives from this, so `VelmiTorvel::LOOPING` and
/// `RootStatics::LOOPING` name the same member; the book, the lessons and the
/// outreach screens reach it here without knowing the root.
struct RootStatics {
  /// The root clip while it exists (both names are in use by the content's code).
  static rt::Clip* THIS;
  static rt::Clip* ROOT;
  /// The open credits screen, or null.
  static std::shared_ptr<rt::Clip> creditWindow;
  /// The channel of the standalone recording started last.
  static rt::Channel SndChannel;
  static bool LOOPING;
  static std::string FRAME_STR;
  static std::string lang;
  /// One entry per page (index 0 unused): true when the page is marked.
  static std::vector<bool> arrBookMe;
  static std::shared_ptr<rt::SharedStorage> so_Bookmark;
  /// Counts the calls of stopAllSound: whatever waits to play again (a repeat
  /// in its gap) notes the count and gives way when it has moved on.
  static uint64_t soundStops;
  /// Puts the statics back to their start values (a new launch in the same process).
  static void resetStatics();

  /// Stops the kept channel and every sound; on the main screen also hides the
  /// pause button, returns mcSound1 to mcSound3 and the alphabet strip to frame 1
  /// and stops no1 and chSnd where they stand. Indicators run on.
  static void stopAllSound();
};

/// Type of the bubbling event a clip of the book dispatches after it changed
/// the page, asking the root for its refresh (`manageNP`). Dispatched on the
/// book, which stays on the stage whatever the page change removed.
inline constexpr char MANAGE_NP[] = "MANAGE_NP";

/// Asks the root to refresh the navigator after a page change of `book`.
void requestManageNP(rt::DisplayObject& book);

}  // namespace vt
