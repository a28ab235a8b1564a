#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace rt {

// Paragraphs and line breaks of laid-out text. Font-free: widths come from
// the caller, in whatever unit it lays out in.

/// Splits text at line feeds, carriage returns (a CR LF pair is one break)
/// and the Unicode line and paragraph separators. Empty text has no
/// paragraphs; text that ends in a break has an empty last paragraph.
std::vector<std::u32string> splitParagraphs(const std::u32string& text);

/// One line of a paragraph: a code point range, without its trailing blanks.
struct LineRange {
  size_t begin = 0, end = 0;
  bool operator==(const LineRange&) const = default;
};

/// The width of the paragraph's code points [begin, end).
using RangeWidth = std::function<double(size_t begin, size_t end)>;

/// Breaks a paragraph into lines. With `wrapWidth` > 0 lines are filled
/// greedily at blanks: a word that does not fit starts a new line, a word
/// wider than the width stands alone on its line, and a line may overrun the
/// width by half a unit, which absorbs the rounding of hinted advances. A
/// mark that follows a blank (a pause sign over the space after a word) and
/// the sign that ends a verse stay on the line of the word before them.
/// Otherwise the paragraph is one line. Always at least one line (an empty
/// one for a paragraph of blanks or none).
std::vector<LineRange> breakLines(const std::u32string& paragraph, double wrapWidth, const RangeWidth& width);

}  // namespace rt
