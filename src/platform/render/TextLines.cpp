#include "platform/render/TextLines.h"

#include <algorithm>

#include "platform/render/TextRuns.h"

namespace rt {

namespace {

// A mark after a blank (a pause sign of the Quran, written over the space
// after its word) and the sign that ends a verse belong to the word before
// them: a line does not start with either.
bool staysWithWordBefore(char32_t c) { return attachesToPrevious(c) || c == 0x06DD; }

LineRange trimmed(const std::u32string& para, size_t begin, size_t end) {
  while (end > begin && isBlank(para[end - 1])) --end;
  return {begin, end};
}

}  // namespace

std::vector<std::u32string> splitParagraphs(const std::u32string& text) {
  std::vector<std::u32string> paragraphs;
  if (text.empty()) return paragraphs;
  std::u32string current;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c == '\r' || c == '\n' || c == 0x2028 || c == 0x2029) {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      paragraphs.push_back(std::move(current));
      // A moved-from string holds an unspecified value, so it is cleared before reuse.
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  paragraphs.push_back(std::move(current));
  return paragraphs;
}

std::vector<LineRange> breakLines(const std::u32string& para, double wrapWidth, const RangeWidth& width) {
  std::vector<LineRange> lines;
  if (wrapWidth <= 0) {
    lines.push_back(trimmed(para, 0, para.size()));
    return lines;
  }
  size_t lineStart = 0, lineEnd = 0;
  double lineWidth = 0;
  size_t i = 0;
  while (i < para.size() && isBlank(para[i])) ++i;
  while (i < para.size()) {
    size_t wordEnd = i, next = i;
    for (;;) {
      while (wordEnd < para.size() && !isBlank(para[wordEnd])) ++wordEnd;
      next = wordEnd;
      while (next < para.size() && isBlank(para[next])) ++next;
      if (next == para.size() || !staysWithWordBefore(para[next])) break;
      wordEnd = next;
    }
    if (lineEnd == lineStart) {
      lineWidth = width(lineStart, wordEnd);
      lineEnd = wordEnd;
    } else {
      double added = width(lineEnd, wordEnd);
      if (lineWidth + added <= wrapWidth + 0.5) {
        lineWidth += added;
        lineEnd = wordEnd;
      } else {
        lines.push_back(trimmed(para, lineStart, lineEnd));
        lineStart = i;
        lineEnd = wordEnd;
        lineWidth = width(i, wordEnd);
      }
    }
    i = next;
  }
  lines.push_back(trimmed(para, lineStart, std::max(lineEnd, lineStart)));
  return lines;
}

}  // namespace rt
