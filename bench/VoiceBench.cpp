// The comparison of a learner's attempt with the reciter's, on one core: the
// features of a 3 s attempt and of the reciter's phrase, then their alignment
// (budget 20 ms, so the comparison shows as the attempt's playback starts),
// and the whole comparison with its trimming and levelling beside it.
#include <benchmark/benchmark.h>

#include "platform/VoiceFixtures.h"
#include "platform/voice/VoiceAlignment.h"
#include "platform/voice/VoiceComparison.h"
#include "platform/voice/VoiceFeatures.h"

namespace {

struct Clips {
  std::vector<float> reciter = fixtures::packRecording("_read20_1");
  std::vector<rt::VoiceWord> words = fixtures::packWords("_read20_1", 0, 100000);
  // Said twice as slowly, in a capture 3 s long.
  std::vector<float> attempt = [this] {
    std::vector<float> slow = fixtures::slowed(reciter, 2.0);
    slow.resize(static_cast<size_t>(3 * fixtures::kVoiceRate), 0.0f);
    return slow;
  }();
};

const Clips& clips() {
  static const Clips c;
  return c;
}

void BM_FeaturesAndAlignmentOf3sAttempt(benchmark::State& state) {
  const Clips& c = clips();
  rt::FeatureExtractor extractor(fixtures::kVoiceRate);
  for (auto _ : state) {
    rt::VoiceFeatures reciter = extractor.extract(c.reciter.data(), c.reciter.size());
    rt::VoiceFeatures attempt = extractor.extract(c.attempt.data(), c.attempt.size());
    rt::VoiceAlignment alignment = rt::alignVoices(reciter, attempt);
    benchmark::DoNotOptimize(alignment.meanDistance);
  }
  state.counters["attempt_frames"] = static_cast<double>(c.attempt.size()) / (fixtures::kVoiceRate / 100.0);
}
BENCHMARK(BM_FeaturesAndAlignmentOf3sAttempt)->Unit(benchmark::kMillisecond);

void BM_WholeComparisonOf3sAttempt(benchmark::State& state) {
  const Clips& c = clips();
  for (auto _ : state) {
    rt::VoiceComparison out = rt::compareVoices(c.reciter, c.words, c.attempt, fixtures::kVoiceRate);
    benchmark::DoNotOptimize(out.words.data());
  }
}
BENCHMARK(BM_WholeComparisonOf3sAttempt)->Unit(benchmark::kMillisecond);

}  // namespace
