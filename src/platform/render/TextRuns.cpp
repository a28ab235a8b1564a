/*
 * Turns a paragraph into runs that can be shaped one at a time, and orders a line's runs for the
 * screen. splitRuns computes levels first, then scripts, which spread only within a level, then
 * fonts, which need both. It cuts wherever one of the three changes. The three arrays run parallel
 * to the text, one entry per code point. visualOrder works later, on the levels of the runs of one
 * line.
 */
#include "platform/render/TextRuns.h"

#include <algorithm>

namespace rt {

namespace {

bool inRange(char32_t c, char32_t a, char32_t b) { return c >= a && c <= b; }

bool isArabicMark(char32_t c) {
  return inRange(c, 0x0610, 0x061A) || inRange(c, 0x064B, 0x065F) || c == 0x0670 || inRange(c, 0x06D6, 0x06DC) ||
         inRange(c, 0x06DF, 0x06E4) || inRange(c, 0x06E7, 0x06E8) || inRange(c, 0x06EA, 0x06ED) ||
         inRange(c, 0x08D3, 0x08FF);
}

bool isArabic(char32_t c) {
  return inRange(c, 0x0600, 0x06FF) || inRange(c, 0x0750, 0x077F) || inRange(c, 0x08A0, 0x08FF) ||
         inRange(c, 0xFB50, 0xFDFF) || inRange(c, 0xFE70, 0xFEFF);
}

bool isDevanagari(char32_t c) {
  return inRange(c, 0x0900, 0x097F) || inRange(c, 0xA8E0, 0xA8FF) || inRange(c, 0x1CD0, 0x1CFF);
}

// Marks take the class of what they follow, and neutrals between two
// stretches of one direction take that direction; the rest take the paragraph's.
void resolveWeakAndNeutral(std::vector<BidiClass>& types, BidiClass outer) {
  const size_t n = types.size();
  // Going forward lets a chain of marks inherit from one letter, as types[i - 1] is already
  // resolved. This must precede the digit and neutral steps, since a mark may inherit EN or N.
  for (size_t i = 0; i < n; ++i)
    if (types[i] == BidiClass::NSM) types[i] = i == 0 ? outer : types[i - 1];
  BidiClass lastStrong = outer;
  for (size_t i = 0; i < n; ++i) {
    if (types[i] == BidiClass::L || types[i] == BidiClass::R) lastStrong = types[i];
    // With no strong letter before them, digits follow the paragraph: "12" opening a right-to-left
    // one becomes AN, otherwise L.
    if (types[i] == BidiClass::EN) types[i] = lastStrong == BidiClass::R ? BidiClass::AN : BidiClass::L;
  }
  // Numbers count as right to left when they border neutrals, so a space between an Arabic letter
  // and a number resolves to R.
  auto strongish = [](BidiClass b) { return b == BidiClass::AN ? BidiClass::R : b; };
  for (size_t i = 0; i < n;) {
    if (types[i] != BidiClass::N) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < n && types[j] == BidiClass::N) ++j;
    BidiClass before = i == 0 ? outer : strongish(types[i - 1]);
    BidiClass after = j == n ? outer : strongish(types[j]);
    BidiClass resolved = before == after ? before : outer;
    for (size_t k = i; k < j; ++k) types[k] = resolved;
    i = j;
  }
}

std::vector<TextScript> runScripts(const std::u32string& text, const std::vector<int>& levels) {
  const size_t n = text.size();
  std::vector<TextScript> scripts(n);
  if (n == 0) return scripts;
  for (size_t i = 0; i < n; ++i) scripts[i] = scriptOf(text[i]);
  // Copying forward carries a script across a whole stretch of Common characters, but not over a
  // change of level.
  for (size_t i = 1; i < n; ++i)
    if (scripts[i] == TextScript::Common && levels[i - 1] == levels[i]) scripts[i] = scripts[i - 1];
  // The backward pass serves what has no letter before it: in "(abc" the bracket is still Common
  // here and becomes Latin. A level stretch without letters stays Common.
  for (size_t i = n - 1; i-- > 0;)
    if (scripts[i] == TextScript::Common && levels[i + 1] == levels[i]) scripts[i] = scripts[i + 1];
  return scripts;
}

int firstInstalled(const RunFonts& fonts) {
  for (int id : {fonts.own, fonts.latin, fonts.devanagari, fonts.arabic})
    if (id >= 0) return id;
  return -1;
}

std::vector<int> chooseFonts(const std::u32string& text, const std::vector<int>& levels,
                             const std::vector<TextScript>& scripts, const RunFonts& fonts) {
  auto provides = [&](int id, char32_t c) { return id >= 0 && fonts.provides && fonts.provides(id, c); };
  const size_t n = text.size();
  std::vector<int> chosen(n, -1);
  for (size_t i = 0; i < n; ++i) {
    char32_t c = text[i];
    // The mark keeps its letter's font even when that font lacks the mark's glyph, because a cut
    // between them would shape them apart.
    if (i > 0 && attachesToPrevious(c) && levels[i] == levels[i - 1]) {
      chosen[i] = chosen[i - 1];
      continue;
    }
    // This asks scriptOf(c) rather than scripts[i], which by now holds the neighbour's script and
    // would no longer show that the character is neutral.
    if ((isBlank(c) || scriptOf(c) == TextScript::Common) && i > 0 && levels[i] == levels[i - 1] &&
        provides(chosen[i - 1], c)) {
      chosen[i] = chosen[i - 1];
      continue;
    }
    // The text's own font stays first for every script; the swaps below only bring the script's
    // font up to second place. Arabic text tries own, arabic, devanagari, latin.
    int order[4] = {fonts.own, fonts.latin, fonts.devanagari, fonts.arabic};
    if (scripts[i] == TextScript::Arabic) {
      order[1] = fonts.arabic;
      order[3] = fonts.latin;
    } else if (scripts[i] == TextScript::Devanagari) {
      order[1] = fonts.devanagari;
      order[2] = fonts.latin;
    }
    for (int id : order) {
      if (provides(id, c)) {
        chosen[i] = id;
        break;
      }
    }
    // No font has the glyph, or no provides function was given. The character still gets an
    // installed font, so -1 means there is none.
    if (chosen[i] < 0) chosen[i] = firstInstalled(fonts);
  }
  return chosen;
}

}  // namespace

bool attachesToPrevious(char32_t c) {
  return isArabicMark(c) || inRange(c, 0x0300, 0x036F) || c == 0x200C || c == 0x200D || inRange(c, 0xFE00, 0xFE0F) ||
         inRange(c, 0x0900, 0x0903) || inRange(c, 0x093A, 0x094F) || inRange(c, 0x0951, 0x0957) ||
         inRange(c, 0x0962, 0x0963);
}

bool isBlank(char32_t c) { return c == ' ' || c == '\t' || c == 0x00A0 || c == 0x3000; }

BidiClass bidiClassOf(char32_t c) {
  // The order of tests matters: Arabic marks and digits also lie inside isArabic's ranges, so they
  // must be caught before the R test. Devanagari signs are left out here and end up as L, like
  // their letters.
  if (attachesToPrevious(c) && !isDevanagari(c)) return BidiClass::NSM;
  if (inRange(c, 0x0660, 0x0669) || inRange(c, 0x06F0, 0x06F9)) return BidiClass::AN;
  if (isArabic(c) || inRange(c, 0x0590, 0x05FF) || c == 0x200F) return BidiClass::R;
  if (c >= '0' && c <= '9') return BidiClass::EN;
  // Setting bit 0x20 folds ASCII capitals onto small letters: 'A' (0x41) becomes 0x61, while '@'
  // becomes 0x60 and '[' becomes 0x7B, both outside a to z.
  if (c < 0x80) return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') ? BidiClass::L : BidiClass::N;
  if (inRange(c, 0x0080, 0x00BF) || c == 0x00D7 || c == 0x00F7) return BidiClass::N;
  // The left-to-right mark 0x200E is kept out so that it falls through to L; its counterpart
  // 0x200F has already returned R.
  if (inRange(c, 0x2000, 0x206F) && c != 0x200E) return BidiClass::N;
  if (inRange(c, 0x2070, 0x2BFF) || inRange(c, 0x3000, 0x303F) || inRange(c, 0xFE10, 0xFE6F)) return BidiClass::N;
  if (isDevanagari(c) && (c == 0x0964 || c == 0x0965)) return BidiClass::N;
  return BidiClass::L;
}

TextScript scriptOf(char32_t c) {
  if (isArabic(c)) return TextScript::Arabic;
  if (isDevanagari(c)) return TextScript::Devanagari;
  // These are NSM to bidiClassOf, so without this line they would fall through to Latin and split
  // a run.
  if (inRange(c, 0x0300, 0x036F) || c == 0x200C || c == 0x200D || inRange(c, 0xFE00, 0xFE0F)) return TextScript::Common;
  BidiClass b = bidiClassOf(c);
  if (b == BidiClass::N || b == BidiClass::EN) return TextScript::Common;
  return TextScript::Latin;
}

// Digits do not decide: a paragraph that opens with "12" and goes on in Arabic reads right to
// left.
bool startsRightToLeft(const std::u32string& paragraph) {
  for (char32_t c : paragraph) {
    BidiClass b = bidiClassOf(c);
    if (b == BidiClass::L || b == BidiClass::R) return b == BidiClass::R;
  }
  return false;
}

std::vector<int> bidiLevels(const std::u32string& text, bool rightToLeft) {
  std::vector<BidiClass> types(text.size());
  for (size_t i = 0; i < text.size(); ++i) types[i] = bidiClassOf(text[i]);
  resolveWeakAndNeutral(types, rightToLeft ? BidiClass::R : BidiClass::L);
  std::vector<int> levels(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Only L, R and AN are left after resolving, so in a right-to-left paragraph the 2 covers both
    // L and AN.
    if (!rightToLeft)
      levels[i] = types[i] == BidiClass::L ? 0 : types[i] == BidiClass::R ? 1 : 2;
    else
      levels[i] = types[i] == BidiClass::R ? 1 : 2;
  }
  return levels;
}

std::vector<TextRun> splitRuns(const std::u32string& text, bool rightToLeft, const RunFonts& fonts) {
  std::vector<TextRun> runs;
  const size_t n = text.size();
  if (n == 0) return runs;
  std::vector<int> levels = bidiLevels(text, rightToLeft);
  std::vector<TextScript> scripts = runScripts(text, levels);
  std::vector<int> chosen = chooseFonts(text, levels, scripts, fonts);
  for (size_t i = 0; i < n;) {
    size_t j = i + 1;
    while (j < n && chosen[j] == chosen[i] && levels[j] == levels[i] && scripts[j] == scripts[i]) ++j;
    runs.push_back({i, j, chosen[i], scripts[i], levels[i]});
    i = j;
  }
  return runs;
}

std::vector<size_t> visualOrder(const std::vector<int>& levels) {
  // From the highest level down to the lowest odd one, reverse every stretch
  // of runs at that level or above.
  std::vector<size_t> order(levels.size());
  // The 1000 stands for "no odd level found": the loop below then never runs and the logical order
  // is returned.
  int highest = 0, lowestOdd = 1000;
  for (size_t i = 0; i < levels.size(); ++i) {
    order[i] = i;
    highest = std::max(highest, levels[i]);
    if (levels[i] & 1) lowestOdd = std::min(lowestOdd, levels[i]);
  }
  // Levels {1, 2, 2} become 0, 2, 1 at level 2 and 1, 2, 0 at level 1: the two left-to-right runs
  // keep their order, and the first run ends up rightmost.
  for (int level = highest; level >= lowestOdd && level > 0; --level) {
    for (size_t i = 0; i < order.size();) {
      if (levels[order[i]] < level) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < order.size() && levels[order[j]] >= level) ++j;
      std::reverse(order.begin() + ptrdiff_t(i), order.begin() + ptrdiff_t(j));
      i = j;
    }
  }
  return order;
}

}  // namespace rt
