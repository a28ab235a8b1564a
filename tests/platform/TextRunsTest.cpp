// Character classes, directions and runs of mixed text, without fonts: the
// fonts here are made up, each with a fixed set of glyphs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Utf8.h"
#include "platform/render/TextRuns.h"

namespace {

using rt::BidiClass;
using rt::TextScript;

// There is no default case, so a compiler that warns about unhandled enum values can point here
// when TextScript grows.
const char* nameOf(TextScript s) {
  switch (s) {
    case TextScript::Common: return "Common";
    case TextScript::Latin: return "Latin";
    case TextScript::Arabic: return "Arabic";
    case TextScript::Devanagari: return "Devanagari";
  }
  return "?";
}

std::string hex(char32_t c) {
  char buf[16];
  // Even a full 32-bit value needs only ten characters and the terminator, so it fits the buffer.
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  return buf;
}

// Made-up fonts: 0 has ASCII only, 1 Devanagari with digits and space, 2
// Arabic with digits and space.
enum : int { kLatinFont = 0, kHindiFont = 1, kArabicFont = 2 };

// Space and ASCII digits are in all three fonts, so having the glyph does not settle where they
// go; the run tests show which neighbour or font gets them. The Latin font stops below 0x80 and so
// lacks accents and combining marks.
bool fakeProvides(int id, char32_t c) {
  bool shared = c == ' ' || (c >= '0' && c <= '9');
  switch (id) {
    case kLatinFont: return c < 0x80;
    case kHindiFont: return shared || (c >= 0x0900 && c <= 0x097F);
    case kArabicFont: return shared || (c >= 0x0600 && c <= 0x06FF);
  }
  return false;
}

// Only the own font varies between tests. It may repeat the id of one of the script fonts, as it
// does when the text's own font is the Latin one.
rt::RunFonts fontsWithOwn(int own) {
  rt::RunFonts fonts;
  fonts.own = own;
  fonts.latin = kLatinFont;
  fonts.devanagari = kHindiFont;
  fonts.arabic = kArabicFont;
  fonts.provides = fakeProvides;
  return fonts;
}

// "text|font|script|level" for each run, in logical order.
std::vector<std::string> describe(const std::u32string& text, const std::vector<rt::TextRun>& runs) {
  std::vector<std::string> out;
  for (const rt::TextRun& r : runs) {
    std::string piece;
    // Run bounds are code point indices with the end excluded, so the decoded text is sliced and
    // then encoded again.
    for (size_t i = r.begin; i < r.end; ++i) rt::appendUtf8(piece, text[i]);
    out.push_back(piece + "|" + std::to_string(r.font) + "|" + nameOf(r.script) + "|" + std::to_string(r.level));
  }
  return out;
}

// Script and direction are separate answers and need not agree. U+200F and Hebrew alef run right
// to left but count as Latin, which also stands in for scripts without a value of their own. An
// ASCII digit is EN, an Arabic-Indic one AN, and the Devanagari one is L like a letter.
TEST(TextRunsTest, ScriptAndDirectionOfACharacter) {
  struct Case {
    char32_t c;
    TextScript script;
    BidiClass bidi;
  } cases[] = {
      {U'a', TextScript::Latin, BidiClass::L},        {U'Z', TextScript::Latin, BidiClass::L},
      {0x00E9, TextScript::Latin, BidiClass::L},  // é
      {U'7', TextScript::Common, BidiClass::EN},      {U' ', TextScript::Common, BidiClass::N},
      {U'(', TextScript::Common, BidiClass::N},       {0x00A0, TextScript::Common, BidiClass::N},  // no-break space
      {0x2014, TextScript::Common, BidiClass::N},                                                  // em dash
      {0x0301, TextScript::Common, BidiClass::NSM},                                                // combining acute
      {0x200D, TextScript::Common, BidiClass::NSM},                                                // zero-width joiner
      {0x200E, TextScript::Latin, BidiClass::L},                                                   // left-to-right mark
      {0x200F, TextScript::Latin, BidiClass::R},                                                   // right-to-left mark
      {0x0628, TextScript::Arabic, BidiClass::R},                                                  // beh
      {0x064E, TextScript::Arabic, BidiClass::NSM},                                                // fatha
      {0x0670, TextScript::Arabic, BidiClass::NSM},                                                // dagger alef
      {0x0663, TextScript::Arabic, BidiClass::AN},                                                 // Arabic-Indic three
      {0x06F3, TextScript::Arabic, BidiClass::AN},     // extended Arabic-Indic three
      {0xFDF2, TextScript::Arabic, BidiClass::R},      // the Allah ligature
      {0xFEFB, TextScript::Arabic, BidiClass::R},      // lam-alef presentation form
      {0x05D0, TextScript::Latin, BidiClass::R},       // Hebrew alef: right to left, no script of its own
      {0x0915, TextScript::Devanagari, BidiClass::L},  // ka
      {0x093F, TextScript::Devanagari, BidiClass::L},  // vowel sign i: attached, but not a neutral mark
      {0x094D, TextScript::Devanagari, BidiClass::L},  // virama
      {0x0964, TextScript::Devanagari, BidiClass::N},  // danda
      {0x0967, TextScript::Devanagari, BidiClass::L},  // Devanagari one
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rt::scriptOf(c.c), c.script)
        << hex(c.c) << ": expected " << nameOf(c.script) << ", got " << nameOf(rt::scriptOf(c.c));
    EXPECT_EQ(rt::bidiClassOf(c.c), c.bidi) << hex(c.c);
  }
}

TEST(TextRunsTest, MarksAttachAndBlanksBreak) {
  // Attaching does not depend on class NSM alone: the virama U+094D is L in the table above, yet
  // it has to stay with the letter before it.
  for (char32_t c : std::u32string(U"\u064B\u0651\u0652\u0670\u06E1\u0301\u200C\u200D\uFE0F\u0902\u093E\u094D"))
    EXPECT_TRUE(rt::attachesToPrevious(c)) << hex(c);
  for (char32_t c : std::u32string(U"a \u0628\u0915\u0964\u0660")) EXPECT_FALSE(rt::attachesToPrevious(c)) << hex(c);
  for (char32_t c : std::u32string(U" \t\u00A0\u3000")) EXPECT_TRUE(rt::isBlank(c)) << hex(c);
  // Neutral direction does not make a blank. The danda is class N, as the space is, but it is
  // visible punctuation.
  for (char32_t c : std::u32string(U"a\n\u200B\u0964")) EXPECT_FALSE(rt::isBlank(c)) << hex(c);
}

// Even levels read left to right and odd ones right to left. The base is 0 or 1, and text that
// runs against it is raised. In the right-to-left "سلام 12", four letters and the blank stay at 1
// and the two digits rise to 2. Digits after an Arabic letter reach 2 even when the base is 0, as
// "ب 12" with 1122 shows.
TEST(TextRunsTest, LevelsOfMixedParagraphs) {
  struct Case {
    const char* name;
    std::string text;
    // The base direction is handed in, while startsRightToLeft judges the text alone, so the two
    // may differ: "(abc)" is levelled in a right-to-left paragraph but starts left to right.
    bool rightToLeft;
    bool startsRightToLeft;
    std::string levels;  // one digit a character
  } cases[] = {
      {"Arabic word inside Latin", "ab سل cd", false, false, "00011000"},
      {"digits after Latin are Latin", "abc 12", false, false, "000000"},
      {"digits after Arabic are Arabic numbers", "ب 12", false, true, "1122"},
      {"Arabic-Indic digits in Latin", "a ١٢", false, false, "0022"},
      {"a mark takes its letter's direction", "بَ", false, true, "11"},
      {"number in a right-to-left paragraph", "سلام 12", true, true, "1111122"},
      {"Latin word ending a right-to-left paragraph", "سلام abc", true, true, "11111222"},
      {"neutrals at the ends take the paragraph's direction", "(abc)", true, false, "12221"},
      {"neutrals between Latin words stay Latin", "(ab cd)", true, false, "1222221"},
      {"no strong letter reads left to right", "12 - 34", false, false, "0000000"},
  };
  for (const Case& c : cases) {
    std::u32string text = rt::decodeUtf8(c.text);
    std::string got;
    // One digit a level keeps the string aligned with the characters; the highest level expected
    // here is 2.
    for (int level : rt::bidiLevels(text, c.rightToLeft)) got += std::to_string(level);
    EXPECT_EQ(got, c.levels) << c.name;
    EXPECT_EQ(rt::startsRightToLeft(text), c.startsRightToLeft) << c.name;
  }
}

// A run ends where font, script or level changes. In "abc سلام 12" the Arabic word lifts the
// digits to level 2, which parts them from it, and as a run of their own they are Common and take
// the own font, 0. In "Velmi भाग 2" the level stays 0, so the digit joins the Hindi word. A blank
// between two words goes with the word before it.
TEST(TextRunsTest, MixedTextSplitsByFontScriptAndDirection) {
  struct Case {
    const char* name;
    int own;
    bool rightToLeft;
    std::string text;
    std::vector<std::string> runs;
  } cases[] = {
      {"Hindi title with Latin words", kHindiFont, false, "Velmi भाग 2", {"Velmi |0|Latin|0", "भाग 2|1|Devanagari|0"}},
      {"Latin words inside Hindi",
       kHindiFont,
       false,
       "आप Velmi नहीं",
       {"आप |1|Devanagari|0", "Velmi |0|Latin|0", "नहीं|1|Devanagari|0"}},
      {"Arabic word and number in a Latin line",
       kLatinFont,
       false,
       "abc سلام 12",
       {"abc |0|Latin|0", "سلام |2|Arabic|1", "12|0|Common|2"}},
      {"Hindi and Arabic side by side", kHindiFont, false, "पढ़ो بسم", {"पढ़ो |1|Devanagari|0", "بسم|2|Arabic|1"}},
      {"right-to-left paragraph with a Latin word",
       kArabicFont,
       true,
       "سلام abc",
       {"سلام |2|Arabic|1", "abc|0|Latin|2"}},
      {"vowel marks stay in their letter's run", kArabicFont, true, "بِسْمِ", {"بِسْمِ|2|Arabic|1"}},
      {"a mark stays with its letter's font, which may lack it",
       kHindiFont,
       false,
       "e\xcc\x81 क",
       {"e\xcc\x81 |0|Latin|0", "क|1|Devanagari|0"}},
      {"a glyph no font has falls back to the text's own font", kHindiFont, false, "中", {"中|1|Latin|0"}},
  };
  for (const Case& c : cases) {
    std::u32string text = rt::decodeUtf8(c.text);
    EXPECT_EQ(describe(text, rt::splitRuns(text, c.rightToLeft, fontsWithOwn(c.own))), c.runs) << c.name;
  }
  // Empty text has no runs, so callers cannot count on a first one.
  EXPECT_TRUE(rt::splitRuns(U"", false, fontsWithOwn(kLatinFont)).empty());
}

TEST(TextRunsTest, FontsAreTakenByIdAndMissingOnesAreSkipped) {
  // The own family is the Latin font: one id for both slots, one run.
  rt::RunFonts same = fontsWithOwn(kLatinFont);
  std::u32string text = U"ab cd";
  EXPECT_EQ(describe(text, rt::splitRuns(text, false, same)), std::vector<std::string>{"ab cd|0|Latin|0"});

  // No Arabic font installed: Arabic letters go to whichever font has them, or the first one.
  rt::RunFonts noArabic = fontsWithOwn(kLatinFont);
  // An id of -1 marks an empty slot. None of the remaining fonts has Arabic letters, so they end
  // up with font 0, while their script and level stay what they were.
  noArabic.arabic = -1;
  std::u32string arabic = rt::decodeUtf8("a سل");
  EXPECT_EQ(describe(arabic, rt::splitRuns(arabic, false, noArabic)),
            (std::vector<std::string>{"a |0|Latin|0", "سل|0|Arabic|1"}));

  // Nothing installed at all: runs still split by script and direction, with no font.
  rt::RunFonts none;
  // Here -1 reaches the runs themselves, so whoever draws them must be ready for a run without a
  // font.
  EXPECT_EQ(describe(arabic, rt::splitRuns(arabic, false, none)),
            (std::vector<std::string>{"a |-1|Latin|0", "سل|-1|Arabic|1"}));
}

// The result lists indices into the levels, from left to right on screen. The orders follow from
// reversing, from the highest level down to 1, each stretch at that level or above. For {1, 2, 2,
// 1}, level 2 turns 0 1 2 3 into 0 2 1 3, and level 1 then reverses the whole to 3 1 2 0.
TEST(TextRunsTest, VisualOrderReversesRightToLeftStretches) {
  struct Case {
    std::vector<int> levels;
    std::vector<size_t> order;
  } cases[] = {
      {{}, {}},
      {{0, 0}, {0, 1}},
      {{1, 1, 1}, {2, 1, 0}},
      {{0, 1, 0}, {0, 1, 2}},
      {{0, 1, 1, 0}, {0, 2, 1, 3}},
      {{0, 1, 2}, {0, 2, 1}},        // Arabic word then its number, in a Latin line
      {{1, 2, 2, 1}, {3, 1, 2, 0}},  // two Latin runs keep their order inside Arabic
      {{0, 1, 2, 1, 0}, {0, 3, 2, 1, 4}},
  };
  for (const Case& c : cases) {
    std::string levels;
    for (int l : c.levels) levels += std::to_string(l);
    EXPECT_EQ(rt::visualOrder(c.levels), c.order) << "levels " << levels;
  }
}

// Puts splitRuns and visualOrder together as a line layout would. Only whole runs change place;
// the characters inside a piece keep their logical order, so an Arabic word still begins with its
// first letter and a trailing blank stays at the end of its string.
TEST(TextRunsTest, RunsOfMixedLinesInScreenOrder) {
  struct Case {
    const char* name;
    int own;
    bool rightToLeft;
    std::string text;
    std::vector<std::string> screen;  // run texts, left to right
  } cases[] = {
      {"Latin word after Arabic", kArabicFont, true, "سلام abc", {"abc", "سلام "}},
      {"number keeps its digit order", kArabicFont, true, "صفحة 12", {"12", "صفحة "}},
      {"Arabic words inside a Latin sentence", kLatinFont, false, "say سلام عليكم now", {"say ", "سلام عليكم", " now"}},
      {"Arabic word with a number in a Latin line", kLatinFont, false, "abc سلام 12", {"abc ", "12", "سلام "}},
      {"Hindi then Arabic", kHindiFont, false, "पढ़ो بسم الله", {"पढ़ो ", "بسم الله"}},
  };
  for (const Case& c : cases) {
    std::u32string text = rt::decodeUtf8(c.text);
    std::vector<rt::TextRun> runs = rt::splitRuns(text, c.rightToLeft, fontsWithOwn(c.own));
    // One level for each run, not each character, so the indices that come back select runs.
    std::vector<int> levels;
    for (const rt::TextRun& r : runs) levels.push_back(r.level);
    std::vector<std::string> screen;
    // "abc سلام 12" has run levels 0, 1, 2, which gives the order 0, 2, 1: the number stands to
    // the left of the Arabic word it follows in the text.
    for (size_t index : rt::visualOrder(levels)) {
      std::string piece;
      for (size_t i = runs[index].begin; i < runs[index].end; ++i) rt::appendUtf8(piece, text[i]);
      screen.push_back(piece);
    }
    EXPECT_EQ(screen, c.screen) << c.name;
  }
}

}  // namespace
