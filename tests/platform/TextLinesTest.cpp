// Paragraphs and line breaks, measured with a made-up font whose every
// character is one unit wide.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Utf8.h"
#include "platform/render/TextLines.h"

namespace {

// Encodes each paragraph back to UTF-8 so that the cases compare as plain strings. The break
// characters belong to no paragraph.
std::vector<std::string> paragraphsOf(const std::string& text) {
  std::vector<std::string> out;
  for (const std::u32string& p : rt::splitParagraphs(rt::decodeUtf8(text))) {
    std::string utf8;
    for (char32_t c : p) rt::appendUtf8(utf8, c);
    out.push_back(utf8);
  }
  return out;
}

TEST(TextLinesTest, ParagraphsEndAtEveryKindOfLineBreak) {
  // Each break closes one paragraph and opens another, so a lone "\n" gives two empty ones. Empty
  // text is the exception and gives none.
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> paragraphs;
  } cases[] = {
      {"empty text", "", {}},
      {"one line", "a b", {"a b"}},
      {"line feed", "a\nb", {"a", "b"}},
      {"CR LF is one break", "a\r\nb", {"a", "b"}},
      {"lone CR", "a\rb", {"a", "b"}},
      {"LF CR is two", "a\n\rb", {"a", "", "b"}},
      {"blank line kept", "a\r\n\r\nb", {"a", "", "b"}},
      {"trailing break leaves an empty last paragraph", "a\n", {"a", ""}},
      {"a break alone", "\n", {"", ""}},
      {"line separator",
       "a\xe2\x80\xa8"
       "b",
       {"a", "b"}},
      {"paragraph separator",
       "a\xe2\x80\xa9"
       "b",
       {"a", "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(paragraphsOf(c.text), c.paragraphs) << c.name;
}

TEST(TextLinesTest, LinesFillGreedilyAndDropTrailingBlanks) {
  struct Case {
    const char* name;
    std::string text;
    double wrapWidth;
    std::vector<rt::LineRange> lines;
  } cases[] = {
      {"no wrapping: one line without its trailing blanks", "one two  ", 0, {{0, 7}}},
      {"empty paragraph", "", 0, {{0, 0}}},
      {"blanks only", "   ", 0, {{0, 0}}},
      {"blanks only, wrapped", "   ", 4, {{0, 0}}},
      {"words that fit share a line", "one two three", 7, {{0, 7}, {8, 13}}},
      {"half a unit of slack", "one two", 6.5, {{0, 7}}},
      {"more than half a unit over breaks", "one two", 6.4, {{0, 3}, {4, 7}}},
      {"a word wider than the box stands alone", "a extraordinarily b", 5, {{0, 1}, {2, 17}, {18, 19}}},
      {"a run of blanks is one break", "ab   cd", 3, {{0, 2}, {5, 7}}},
      {"a tab breaks like a space", "ab\tcd", 3, {{0, 2}, {3, 5}}},
      {"leading blanks stay on the first line", "  ab cd", 10, {{0, 7}}},
      {"trailing blanks dropped when wrapping", "ab cd   ", 10, {{0, 5}}},
      {"a pause sign over the blank after a word stays with that word", "ab \u06d9 cd", 3, {{0, 4}, {5, 7}}},
      {"and keeps the room it takes on that line", "ab \u06d9 cd", 7, {{0, 7}}},
      {"the end of a verse stays with its last word", "ab \u06dd cd", 3, {{0, 4}, {5, 7}}},
  };
  for (const Case& c : cases) {
    std::u32string para = rt::decodeUtf8(c.text);
    auto lines = rt::breakLines(para, c.wrapWidth, [](size_t b, size_t e) { return double(e - b); });
    ASSERT_EQ(lines.size(), c.lines.size()) << c.name;
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].begin, c.lines[i].begin) << c.name << ", line " << i;
      EXPECT_EQ(lines[i].end, c.lines[i].end) << c.name << ", line " << i;
    }
  }
}

TEST(TextLinesTest, WidthsComeFromTheCaller) {
  // Wide letters: "ww" is 6 units, so with a width of 7 "ww i" fits only
  // because the blank and "i" are narrow.
  auto width = [](const std::u32string& p) {
    // Holds a reference to the string, so the string has to outlive the breakLines call; that is
    // why both texts are named variables.
    return [&p](size_t b, size_t e) {
      double w = 0;
      for (size_t i = b; i < e; ++i) w += p[i] == U'w' ? 3 : 0.5;
      return w;
    };
  };
  std::u32string fits = U"ww i";
  // 3 + 3 + 0.5 + 0.5 is exactly 7.
  EXPECT_EQ(rt::breakLines(fits, 7, width(fits)), (std::vector<rt::LineRange>{{0, 4}}));
  std::u32string breaks = U"ww w";
  // With a wide last letter the sum is 9.5, so the line ends before the blank at 2 and the next
  // begins at 3.
  EXPECT_EQ(rt::breakLines(breaks, 7, width(breaks)), (std::vector<rt::LineRange>{{0, 2}, {3, 4}}));
}

}  // namespace
