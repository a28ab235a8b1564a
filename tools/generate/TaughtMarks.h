#pragma once
// The combinations of marks the book teaches, each in a word from its pages:
// what an Arabic face must draw apart for the lessons to be readable. The face
// sheet (vt-generate --faces) sets them in every candidate face, and the
// rendering test holds the chosen face to a picture of each.
#include <array>

namespace vt::gen {

struct TaughtCombination {
  const char* name;  ///< short and file-safe: the rendering test's reference is NAME.png
  const char* what;  ///< what a reader must see, in a few words
  const char* text;  ///< the book's own characters
};

inline constexpr std::array<TaughtCombination, 12> kTaughtCombinations{{
    {"leen", "sukun on the letter after a fatha", "بَوْ  بَيْ"},
    {"madd-fatha", "madd after a fatha", "جَآءَ"},
    {"madd-sukun", "madd over a sukun", "سُوْٓءَ"},
    {"shadda-vowel", "shadda with a vowel", "مُحَمَّدٌ  رَبِّ"},
    {"lam-sukun", "sukun on lam before ha", "اَلْحَمْدُ"},
    {"tanween", "the three tanween", "عَلِيْمًا  خُسْرٍ  قَدِيْرٌ"},
    {"madd-shadda", "madd, shadda and kasra together", "الضَّآلِّيْنَ"},
    {"small-alef", "standing and subscript alef", "هٰذَا  يُحْيٖ  بِهٖ"},
    {"small-letters", "inverted damma and small meem", "لَهٗ  مِنْۢ بَعْدِ"},
    {"small-zero", "small zero on a silent letter", "اُولٰٓئِكَ  ثَمُوْدَا۟"},
    {"pause", "pause sign after a word", "بِالْحَقِّ ۙ وَتَوَاصَوْا"},
    {"ayah-end", "end of a verse", "خُسْرٍ ۝ اِلَّا"},
}};

}  // namespace vt::gen
