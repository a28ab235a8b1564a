#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace rt {

// Character classes, directions and runs of mixed Arabic, Hindi and Latin
// text. Nothing here knows a font: the text engine says which of its fonts
// have which glyphs, and shapes and measures the runs this unit cuts.

/// The scripts shaped differently. Common stands for spaces, punctuation,
/// digits and combining marks, which take the script of their neighbours.
enum class TextScript { Common, Latin, Arabic, Devanagari };

/// The bidirectional classes told apart: strong left to right (L) and right
/// to left (R), European (EN) and Arabic (AN) numbers, marks that take the
/// class of the letter before them (NSM), and neutrals (N).
enum class BidiClass { L, R, EN, AN, NSM, N };

TextScript scriptOf(char32_t c);
BidiClass bidiClassOf(char32_t c);
/// Marks and joiners that belong to the letter before them and must be shaped with it.
bool attachesToPrevious(char32_t c);
/// Space, tab, no-break space and ideographic space: where lines may break,
/// dropped at the end of a line, drawing no ink.
bool isBlank(char32_t c);

/// Whether a paragraph reads right to left by itself: its first strong letter
/// is right to left. A paragraph without strong letters reads left to right.
bool startsRightToLeft(const std::u32string& paragraph);

/// The embedding level of every character: 1 right to left; 0 left to right
/// in a left-to-right paragraph; 2 for Arabic numbers, and for left-to-right
/// text in a right-to-left paragraph. A reduced form of the
/// bidirectional algorithm, enough for Arabic with Latin words and numbers in
/// it and for Latin or Hindi text with Arabic words in it; no explicit
/// embeddings. Digits after Arabic letters act as Arabic numbers, after Latin
/// ones as Latin; neutrals between two runs of the same direction take it,
/// others take the paragraph's.
std::vector<int> bidiLevels(const std::u32string& paragraph, bool rightToLeft);

/// The fonts a paragraph may use, as ids of the caller's choosing (-1: none
/// installed): the text's own family, then the ones for Latin, Devanagari and
/// Arabic. Slots that hold the same font carry the same id, so a run does not
/// break where one font serves two slots.
struct RunFonts {
  int own = -1, latin = -1, devanagari = -1, arabic = -1;
  /// Whether font `id` has a glyph for `c`.
  std::function<bool(int id, char32_t c)> provides;
};

/// A stretch of a paragraph in one font, one script and one direction.
struct TextRun {
  size_t begin = 0, end = 0;  // code point range in the paragraph
  int font = -1;              // a RunFonts id; -1 only when no font is installed at all
  TextScript script = TextScript::Common;
  int level = 0;  // bidirectional level: odd runs are right to left
  bool operator==(const TextRun&) const = default;
};

/// Cuts a paragraph into runs, in logical order. Spaces, punctuation and
/// digits join the script of their neighbour in the same direction. Each
/// character takes the text's own font when it has the glyph, else the font
/// for its script, else any font that has it, else the first installed one;
/// marks always stay with the font of their letter, and a neutral stays with
/// the font before it when that font has it.
std::vector<TextRun> splitRuns(const std::u32string& paragraph, bool rightToLeft, const RunFonts& fonts);

/// The order, left to right on screen, of a line's runs whose levels are
/// given in logical order: indices into `levels`. Runs are shaped in their
/// own direction, so reversing whole runs is enough.
std::vector<size_t> visualOrder(const std::vector<int>& levels);

}  // namespace rt
