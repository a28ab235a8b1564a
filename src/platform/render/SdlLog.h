#pragma once

namespace rt {

/// Sends what SDL and its libraries log (SDL_Log and the like, from any
/// thread) to the process's log (platform/base/Log.h) at the matching level,
/// so those lines take their turn with everyone else's instead of writing to
/// stderr on their own. Called once at start-up, before SDL logs anything.
void routeSdlLog();

}  // namespace rt
