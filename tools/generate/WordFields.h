#pragma once
// Arabic set one word to a text field, so each printed word has a name the
// recordings' word timings can point at, and lights on its own while heard.
#include <string>
#include <vector>

#include "PackJson.h"

namespace vt::gen {

class Generator;

/// The words of a text laid out as the text engine sets the whole text: right
/// to left, lines broken between words where `spec` is multiline, each line
/// aligned as `spec.align` says within `width`, one line `spec.size` x
/// `spec.lineSpacing` high.
struct WordLayout {
  std::vector<Json> fields;  ///< placements "w1", "w2", ... in reading order, the box's corner at (x, y)
  double height = 0;         ///< the lines' height
};
WordLayout layWords(Generator& gen, const TextSpec& spec, double width, double x = 0, double y = 0);
/// The height layWords() gives `spec` within `width`.
double wordsHeight(Generator& gen, const TextSpec& spec, double width);

/// The name of the field of word `k` (from 0) in a WordLayout.
std::string wordField(size_t k);

}  // namespace vt::gen
