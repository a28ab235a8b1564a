#pragma once
#include <string>
#include <vector>

#include "platform/voice/VoiceAlignment.h"
#include "platform/voice/VoiceFeatures.h"

namespace rt {

/// A word the reciter says, in the reciter's clip's own time.
struct VoiceWord {
  int startMs = 0;
  int endMs = 0;
  std::string name;
};

enum class WordLength { AsLong, Longer, Shorter };

/// How one word of the attempt stands beside the reciter's. Nothing here says
/// whether the word was said right: the same word in another voice can lie
/// further apart than two different words in one voice, so the notes only
/// say what is measurably different (length, loudness, and where the sounds
/// differ most), for the learner's own ear to judge.
struct WordComparison {
  std::string name;
  int reciterStartMs = 0, reciterEndMs = 0;  ///< in the trimmed reciter clip
  int attemptStartMs = 0, attemptEndMs = 0;  ///< in the trimmed, levelled attempt
  double lengthRatio = 1.0;                  ///< the attempt's length over the reciter's
  WordLength length = WordLength::AsLong;
  double levelDb = 0.0;  ///< the attempt's loudness less the reciter's, after levelling
  bool quieter = false;
  float distance = 0.0f;  ///< how far apart the two sound, along the alignment
  bool parts = false;     ///< further apart than the same word at another speed ever lies
};

struct VoiceComparison {
  int sampleRate = 0;
  bool heard = false;  ///< false: nothing in the attempt rose above its background
  std::vector<WordComparison> words;
  int partsMost = -1;  ///< the word where the two part most, of those that part; -1 when none does
  int partsMostReciterMs = 0, partsMostAttemptMs = 0;
  double gainDb = 0.0;         ///< what levelling gave the attempt
  std::vector<float> reciter;  ///< trimmed
  std::vector<float> attempt;  ///< trimmed and levelled to the reciter
  VoiceFeatures reciterFeatures, attemptFeatures;
  VoiceAlignment alignment;

  /// One line: "nothing heard", or each word as "NAME as-long|longer|shorter
  /// RATIO [quieter] [parts]" joined by "; ", then "parts-most NAME" when a word parts.
  std::string summary() const;
};

/// Lengths within these ratios are "as long as the reciter".
constexpr double kAsLongShortest = 0.8;
constexpr double kAsLongLongest = 1.25;
/// A word this much below the reciter's, after levelling and beside the
/// attempt's other words, is "quieter".
constexpr double kQuieterDb = 6.0;
/// The alignment distance past which a word is noted as parting from the
/// reciter's: above what the same word at another speed or loudness gives
/// and below what another word gives.
constexpr float kPartingDistance = 9.0f;
/// Levelling lifts a quiet attempt by at most this much, so a whisper stays
/// a whisper and background hiss is not made loud.
constexpr double kMostGainDb = 24.0;

/// Compares an attempt with the reciter's clip (mono, both at `sampleRate`).
/// `words` are the reciter's words in its clip's time; with none, the whole
/// clip is one word named "word". Both clips are trimmed to their speech, the
/// attempt is levelled to the reciter's loudness, the two are aligned, and
/// the words are carried through the alignment onto the attempt.
VoiceComparison compareVoices(const std::vector<float>& reciter, std::vector<VoiceWord> words,
                              const std::vector<float>& attempt, int sampleRate);

}  // namespace rt
