#pragma once
#include <vector>

namespace rt {

/// Mono samples from one rate to another (libsamplerate, its fast sinc
/// converter): the comparison works at its own rate, the mixer at the device's.
std::vector<float> resampleVoice(const std::vector<float>& samples, int fromRate, int toRate);

}  // namespace rt
