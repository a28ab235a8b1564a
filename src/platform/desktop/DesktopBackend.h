#pragma once
#include <string>

#include "platform/runtime/AppHost.h"

namespace rt {

/// Who the app is, as far as the desktop needs to know: where SDL keeps its
/// per-user data folder and what the window is called. Main supplies it, so
/// the platform layer itself names no app.
struct DesktopIdentity {
  std::string organisation;  ///< first part of the data folder's name (SDL_GetPrefPath)
  std::string application;   ///< second part of the data folder's name
  std::string windowTitle;
};

/// Runs the app in a desktop window until it exits or the window is closed.
///
/// Opens a resizable, phone-shaped window (450 x 800 to start) with an SDL
/// renderer (accelerated when available, software otherwise), shows the whole
/// stage at any window size with black borders, feeds mouse, touch, keys and
/// text to the runtime, plays the mixer on the audio device (or runs silent
/// when there is none), and launches the app through AppHost. The loop sleeps
/// until the next frame, timer or event and redraws only when something
/// changed, so an idle app uses almost no CPU. Dialogs the services ask for
/// are drawn inside the window over the stage (InWindowDialog), one at a
/// time, and take all input while they show; the app's clock runs on.
///
/// The data folder is `options.dataDir`, or SDL's per-user folder for
/// `identity`, or "data" in the working folder when neither is given.
/// Returns 0 after exitApp or a closed window, 1 when SDL, the window or the
/// renderer cannot start, 2 when the content pack cannot be used (the reason
/// is printed to stderr).
int runDesktop(const LaunchOptions& options, const DesktopIdentity& identity = {});

}  // namespace rt
