#pragma once
#include <filesystem>
#include <string>

#include "platform/runtime/AppHost.h"

namespace rt {

/// Runs the app in a browser page, on the canvas the page gives SDL, and
/// returns to the browser at once: the page's animation frames drive the loop
/// from then on. The pack and the fonts are files the page loaded before
/// start-up (`options.contentDir`, FontCatalog::setFontFolder), and the data
/// folder (`options.dataDir`) is the page's persistent storage, which the
/// page reads in before start-up and writes back after every file the app
/// replaces (see web/shell.js).
///
/// The canvas fills the page at the stage's shape; the mouse and the first
/// finger are the one pointer; Escape and Backspace are the back key, and so
/// is the browser's back action; the mixer plays through SDL's web audio,
/// which the page unlocks with the first tap. The services (WebServices)
/// answer through the browser's own calls.
///
/// Returns 2 when the pack cannot be used, 1 when SDL cannot start, and 0
/// once the loop runs (it outlives this call).
int runWeb(const LaunchOptions& options);

}  // namespace rt
