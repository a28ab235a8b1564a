#include "platform/voice/VoiceComparison.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/voice/VoiceLevels.h"

namespace rt {

namespace {
// The place where two clips part most is looked for over this many steps of
// the alignment, so one odd frame does not decide it.
constexpr int kPartingWindow = 8;

struct Trimmed {
  std::vector<float> samples;
  VoiceFeatures features;
  int firstFrame = 0;
};

// The speech of a clip, its samples and its frames cut to the same span.
Trimmed trimToSpeech(const std::vector<float>& clip, const VoiceFeatures& all, const SpeechSpan& span, int hop) {
  Trimmed out;
  out.firstFrame = span.first;
  const size_t from = static_cast<size_t>(span.first) * static_cast<size_t>(hop);
  const size_t to = std::min(clip.size(), static_cast<size_t>(span.end) * static_cast<size_t>(hop));
  if (from < to)
    out.samples.assign(clip.begin() + static_cast<std::ptrdiff_t>(from),
                       clip.begin() + static_cast<std::ptrdiff_t>(to));
  out.features.frames = span.end - span.first;
  out.features.cepstra.assign(
      all.cepstra.begin() + static_cast<std::ptrdiff_t>(span.first) * VoiceFeatures::kCoefficients,
      all.cepstra.begin() + static_cast<std::ptrdiff_t>(span.end) * VoiceFeatures::kCoefficients);
  out.features.levelDb.assign(all.levelDb.begin() + span.first, all.levelDb.begin() + span.end);
  return out;
}

// The mean power of frames [first, end), in dB.
double meanLevel(const std::vector<float>& levelDb, int first, int end) {
  double sum = 0.0;
  int n = 0;
  for (int f = std::max(0, first); f < std::min(end, static_cast<int>(levelDb.size())); ++f, ++n) {
    sum += std::pow(10.0, levelDb[static_cast<size_t>(f)] / 10.0);
  }
  return n == 0 || sum <= 0.0 ? -120.0 : 10.0 * std::log10(sum / n);
}

int msOf(int frame) { return frame * VoiceFeatures::kHopMs; }
}  // namespace

std::string VoiceComparison::summary() const {
  if (!heard) return "nothing heard";
  std::string out;
  for (const WordComparison& w : words) {
    if (!out.empty()) out += "; ";
    char ratio[32];
    std::snprintf(ratio, sizeof ratio, "%.2f", w.lengthRatio);
    out += w.name;
    out += w.length == WordLength::AsLong ? " as-long " : w.length == WordLength::Longer ? " longer " : " shorter ";
    out += ratio;
    if (w.quieter) out += " quieter";
    if (w.parts) out += " parts";
  }
  if (partsMost >= 0) out += "; parts-most " + words[static_cast<size_t>(partsMost)].name;
  return out;
}

VoiceComparison compareVoices(const std::vector<float>& reciter, std::vector<VoiceWord> words,
                              const std::vector<float>& attempt, int sampleRate) {
  VoiceComparison out;
  out.sampleRate = sampleRate;
  FeatureExtractor extractor(sampleRate);
  const int hop = extractor.hopSamples();
  VoiceFeatures reciterAll = extractor.extract(reciter.data(), reciter.size());
  VoiceFeatures attemptAll = extractor.extract(attempt.data(), attempt.size());
  SpeechSpan reciterSpan = findSpeech(reciterAll);
  SpeechSpan attemptSpan = findSpeech(attemptAll);
  if (reciterSpan.empty()) reciterSpan = {0, reciterAll.frames};
  if (attemptSpan.empty() || attempt.empty()) return out;
  out.heard = true;

  Trimmed r = trimToSpeech(reciter, reciterAll, reciterSpan, hop);
  Trimmed a = trimToSpeech(attempt, attemptAll, attemptSpan, hop);
  const double reciterLoudness = loudnessOf(r.samples.data(), r.samples.size(), sampleRate);
  const double attemptLoudness = loudnessOf(a.samples.data(), a.samples.size(), sampleRate);
  out.gainDb = applyGain(a.samples, std::min(kMostGainDb, reciterLoudness - attemptLoudness));
  for (float& level : a.features.levelDb) level += static_cast<float>(out.gainDb);
  removeCepstralMean(r.features);
  removeCepstralMean(a.features);
  out.alignment = alignVoices(r.features, a.features);

  if (words.empty()) words.push_back({0, msOf(reciterAll.frames), "word"});
  const int reciterFrames = r.features.frames;
  for (const VoiceWord& word : words) {
    // The word's frames in the trimmed clip; a word cut away by the trim
    // (silence the timing counted in) keeps what is left of it.
    int first = std::clamp(word.startMs / VoiceFeatures::kHopMs - r.firstFrame, 0, reciterFrames);
    int end =
        std::clamp((word.endMs + VoiceFeatures::kHopMs - 1) / VoiceFeatures::kHopMs - r.firstFrame, 0, reciterFrames);
    if (end <= first) continue;
    int attemptFirst = a.features.frames, attemptEnd = 0;
    double distance = 0.0;
    int steps = 0;
    for (size_t s = 0; s < out.alignment.path.size(); ++s) {
      auto [i, j] = out.alignment.path[s];
      if (i < first || i >= end) continue;
      attemptFirst = std::min(attemptFirst, j);
      attemptEnd = std::max(attemptEnd, j + 1);
      distance += out.alignment.distance[s];
      ++steps;
    }
    WordComparison w;
    w.name = word.name;
    w.reciterStartMs = msOf(first);
    w.reciterEndMs = msOf(end);
    w.attemptStartMs = msOf(attemptFirst);
    w.attemptEndMs = msOf(attemptEnd);
    w.lengthRatio = static_cast<double>(attemptEnd - attemptFirst) / static_cast<double>(end - first);
    w.length = w.lengthRatio > kAsLongLongest    ? WordLength::Longer
               : w.lengthRatio < kAsLongShortest ? WordLength::Shorter
                                                 : WordLength::AsLong;
    w.levelDb = meanLevel(a.features.levelDb, attemptFirst, attemptEnd) - meanLevel(r.features.levelDb, first, end);
    w.distance = steps > 0 ? static_cast<float>(distance / steps) : 0.0f;
    w.parts = w.distance > kPartingDistance;
    out.words.push_back(std::move(w));
  }

  // Levelling lifts the whole attempt, so a word said softer than its
  // neighbours comes out near the reciter's while they come out louder: a word
  // is quieter by how far it falls below the loudest of the attempt's words (or
  // below the reciter, where levelling could not lift the attempt that far).
  double loudest = 0.0;
  for (const WordComparison& w : out.words) loudest = std::max(loudest, w.levelDb);
  for (WordComparison& w : out.words) w.quieter = w.levelDb < loudest - kQuieterDb;

  // Where they part most: the window of steps with the largest mean distance,
  // inside a word that parts.
  const auto& path = out.alignment.path;
  const auto& dist = out.alignment.distance;
  double best = -1.0;
  double window = 0.0;
  for (size_t s = 0; s < path.size(); ++s) {
    window += dist[s];
    if (s >= kPartingWindow) window -= dist[s - kPartingWindow];
    size_t middle = s >= kPartingWindow / 2 ? s - kPartingWindow / 2 : 0;
    int i = path[middle].first;
    for (size_t k = 0; k < out.words.size(); ++k) {
      const WordComparison& w = out.words[k];
      if (!w.parts || msOf(i) < w.reciterStartMs || msOf(i) >= w.reciterEndMs) continue;
      if (window > best) {
        best = window;
        out.partsMost = static_cast<int>(k);
        out.partsMostReciterMs = msOf(i);
        out.partsMostAttemptMs = msOf(path[middle].second);
      }
    }
  }
  out.reciter = std::move(r.samples);
  out.attempt = std::move(a.samples);
  out.reciterFeatures = std::move(r.features);
  out.attemptFeatures = std::move(a.features);
  return out;
}

}  // namespace rt
