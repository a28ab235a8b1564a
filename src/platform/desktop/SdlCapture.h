#pragma once
#include <memory>
#include <string>

#include "platform/services/Capture.h"

namespace rt {

/// Opens SDL's default recording device (on a phone SDL asks for the
/// microphone permission here) as 16-bit mono at `sampleRate`, converted by
/// SDL from whatever the device gives. Null, with the reason in `problem`,
/// when SDL's audio is not running, there is no recording device, or the
/// learner refused it. Headless, SDL's disk driver stands in for the
/// microphone: SDL_AUDIODRIVER=disk with SDL_DISKAUDIOFILEIN naming a file
/// of raw samples in that format.
std::unique_ptr<Capture> openSdlCapture(int sampleRate, std::string& problem);

}  // namespace rt
