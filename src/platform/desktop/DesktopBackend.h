#pragma once
#include <filesystem>
#include <string>

#include "platform/runtime/AppHost.h"

namespace rt {

/// Who the app is, as far as the desktop needs to know: its data folder's
/// name, what the window is called and its icon. Main supplies it, so the
/// platform layer itself names no app.
struct DesktopIdentity {
  std::string dataFolderName;          ///< the data folder, under the XDG data home
  std::filesystem::path legacyFolder;  ///< where earlier versions kept data, relative to the data home
  std::string windowTitle;
  std::filesystem::path icon;  ///< a PNG in the content pack ("" for none)
};

/// Runs the app in a desktop window until it exits or the window is closed.
///
/// Opens a resizable window where it was left the last time (window.json in
/// the data folder), or at the largest phone-shaped size the screen's usable
/// area holds (WindowPlacement), titled and with the pack's icon; F11 turns
/// full screen on and off. It draws with an SDL renderer (accelerated when available, software otherwise), shows the
/// whole stage at any window size with black borders, feeds mouse, touch, keys and text to the runtime, plays the mixer
/// on the audio device (or runs silent when there is none), and launches the app through AppHost. The loop sleeps until
/// the next frame, timer or event and redraws only when something changed, so an idle app uses almost no CPU. Dialogs
/// the services ask for are drawn inside the window over the stage (InWindowDialog), one at a time, and take all input
/// while they show; the app's clock runs on.
///
/// The data folder is `options.dataDir`, or the XDG one for `identity`
/// (DataFolder, which moves an earlier version's data there), or "data" in the
/// working folder when neither is given.
///
/// With `options.trace`, besides the effect lines, the loop prints to stderr
/// what whoever drives the window from outside needs to wait on: "window input
/// KIND" once an input event has been handled (mouse-down, mouse-up, wheel,
/// finger-down, finger-up, "key NAME", "text TEXT"), "window frame WxH" for
/// each frame drawn, "window moved X,Y", and "window still" once the picture
/// has stopped changing after input or drawing.
///
/// Returns 0 after exitApp or a closed window, 1 when SDL, the window or the
/// renderer cannot start, 2 when the content pack cannot be used (the reason
/// is printed to stderr). No display is no window either: when SDL can open
/// none and falls back to its "offscreen" or "dummy" driver, which show
/// nothing, the app prints one line naming the display it tried and returns
/// 1, unless the caller chose that driver in SDL_VIDEODRIVER.
int runDesktop(const LaunchOptions& options, const DesktopIdentity& identity = {});

}  // namespace rt
