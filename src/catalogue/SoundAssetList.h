#pragma once
#include <string>
#include <vector>

namespace vt {

/// Every sound asset the code plays by name: the contents recording, the
/// question-and-answer recordings and every asset of the lesson layouts (sound
/// taps, whole texts, vowel marks). Sorted, without duplicates. Strip recordings
/// are not among them: a strip carries its own.
std::vector<std::string> namedSoundAssets();

}  // namespace vt
