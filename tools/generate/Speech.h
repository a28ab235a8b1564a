#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vt::gen {

/// Which voice reads a text: Arabic for the letters, words and texts of the
/// lessons, Hindi for headings, explanations and questions.
enum class Voice { Arabic, Hindi };

/// Where one word of a text is heard in its recording.
struct WordSpan {
  long begin = 0, end = 0;  ///< samples, the end excluded
  int word = 0;             ///< the word of the text, from 0, as Speech::words counts them
};

/// A recording and where each of its words is heard (a word espeak-ng passes
/// over silently has no span).
struct Spoken {
  std::vector<int16_t> samples;
  std::vector<WordSpan> words;
};

/// Placeholder recordings spoken by espeak-ng, mono 16-bit at its own rate
/// (22050 Hz). Synthesis is synchronous and deterministic: the same text and
/// settings always give the same samples, so the pack regenerates identically.
class Speech {
 public:
  /// Starts espeak-ng. Throws std::runtime_error when it cannot start.
  Speech();
  ~Speech();
  Speech(const Speech&) = delete;
  Speech& operator=(const Speech&) = delete;

  /// Samples per second of everything say() returns.
  int sampleRate() const { return rate_; }

  /// Speaks `text` (UTF-8) with `voice` at `wordsPerMinute`, with leading and
  /// trailing silence trimmed to a few milliseconds, and notes where each word
  /// is heard (from espeak-ng's word events, each narrowed to its voiced part;
  /// a word runs on to the next when the pause between them is too short to
  /// hear). Throws std::runtime_error when espeak refuses the voice or the text.
  Spoken say(Voice voice, const std::string& text, int wordsPerMinute);

  /// The words of a text as say() counts them: for Arabic, each part between
  /// spaces that holds a letter, with the signs that stand after it (a verse
  /// end, a pause mark, a dot between phrases) kept on it; for Hindi, each
  /// part between spaces.
  static std::vector<std::string> words(Voice voice, const std::string& text);
  /// Whether a text holds a letter of the Arabic script (not only marks and signs).
  static bool hasArabicLetter(const std::string& text);

  /// The text as espeak-ng's Arabic voice should hear it: the marks of the
  /// Indo-Pak script it does not know are spelled as the sounds they stand for
  /// (the inverted damma and the subscript alef as long vowels, the small meem
  /// of iqlab as a meem), and a letter marked as silent is dropped.
  static std::string spokenArabic(const std::string& written);

  /// The phonemes espeak-ng gives for `text` as say() would speak it, for checks. Empty on failure.
  std::string phonemes(Voice voice, const std::string& text);

  /// The usual speaking rate of a voice: slow enough to read along.
  static int defaultRate(Voice voice) { return voice == Voice::Arabic ? 125 : 150; }

 private:
  int rate_ = 22050;
  Voice current_ = Voice::Hindi;
  bool voiceSet_ = false;
  void useVoice(Voice voice);
};

}  // namespace vt::gen
