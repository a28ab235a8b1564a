// Audio costs: one device buffer of mixing with a full page of voices (the
// budget is 2 % of the buffer's duration: about 107 us for 256 frames at
// 48 kHz), the same voices slowed without changing pitch (budget 10 %: about
// 533 us), and decoding recordings the way page entry and streaming do.
#include <benchmark/benchmark.h>

#include "platform/AudioFixtures.h"
#include "platform/sound/AudioDecoder.h"
#include "platform/sound/Mixer.h"
#include "platform/sound/StreamedSound.h"

namespace {

constexpr int kRate = 48000;

std::shared_ptr<const rt::Sound> tone(int seconds, double hz) {
  std::vector<float> samples(static_cast<size_t>(kRate * seconds));
  auto f = fixtures::sine(hz, kRate, 0.1);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = f(static_cast<int64_t>(i), 0);
  return std::make_shared<rt::DecodedSound>(std::move(samples));
}

void BM_MixEightVoicesOneBuffer(benchmark::State& state) {
  const int frames = static_cast<int>(state.range(0));
  rt::Mixer mixer(kRate);
  std::vector<std::shared_ptr<const rt::Sound>> sounds;
  for (int v = 0; v < 8; ++v) sounds.push_back(tone(30, 220.0 + 55 * v));
  for (int v = 0; v < 8; ++v) mixer.play(sounds[static_cast<size_t>(v)], v * 1000, "voice" + std::to_string(v));
  std::vector<float> out(static_cast<size_t>(frames) * 2);
  int64_t rendered = 0;
  for (auto _ : state) {
    mixer.render(out.data(), frames, 2);
    benchmark::DoNotOptimize(out.data());
    rendered += frames;
    if (rendered > int64_t(kRate) * 25) {  // keep all eight voices sounding
      state.PauseTiming();
      mixer.stopAll();
      for (int v = 0; v < 8; ++v) mixer.play(sounds[static_cast<size_t>(v)], v * 1000);
      rendered = 0;
      state.ResumeTiming();
    }
  }
  state.counters["budget_us"] = 0.02 * 1e6 * frames / kRate;
}
BENCHMARK(BM_MixEightVoicesOneBuffer)->Arg(256)->Arg(512)->Unit(benchmark::kMicrosecond);

// Eight voices slowed to the speed given in per cent (each through its slot's
// time stretcher), one buffer of 256 frames at a time.
void BM_StretchEightVoicesOneBuffer(benchmark::State& state) {
  const double speed = static_cast<double>(state.range(0)) / 100.0;
  constexpr int kFrames = 256;
  rt::Mixer mixer(kRate);
  mixer.setSpeed(speed);
  std::vector<std::shared_ptr<const rt::Sound>> sounds;
  for (int v = 0; v < 8; ++v) sounds.push_back(tone(30, 220.0 + 55 * v));
  auto start = [&] {
    for (int v = 0; v < 8; ++v) mixer.play(sounds[static_cast<size_t>(v)], v * 1000, "voice" + std::to_string(v));
  };
  start();
  std::vector<float> out(kFrames * 2);
  // Past the stretchers' first fill, which every voice pays once as it starts.
  for (int i = 0; i < 8; ++i) mixer.render(out.data(), kFrames, 2);
  int64_t rendered = 0;
  for (auto _ : state) {
    mixer.render(out.data(), kFrames, 2);
    benchmark::DoNotOptimize(out.data());
    rendered += kFrames;
    if (rendered * speed > double(kRate) * 25) {  // keep all eight voices sounding
      state.PauseTiming();
      mixer.stopAll();
      start();
      for (int i = 0; i < 8; ++i) mixer.render(out.data(), kFrames, 2);
      rendered = 0;
      state.ResumeTiming();
    }
  }
  state.counters["budget_us"] = 0.10 * 1e6 * kFrames / kRate;
}
BENCHMARK(BM_StretchEightVoicesOneBuffer)->Arg(50)->Arg(75)->Unit(benchmark::kMicrosecond);

// A buffer in which eight slowed voices all start: each stretcher takes in
// about 60 ms of its sound before its first output.
void BM_StretchEightVoicesFirstBuffer(benchmark::State& state) {
  constexpr int kFrames = 256;
  rt::Mixer mixer(kRate);
  mixer.setSpeed(0.5);
  std::vector<std::shared_ptr<const rt::Sound>> sounds;
  for (int v = 0; v < 8; ++v) sounds.push_back(tone(2, 220.0 + 55 * v));
  std::vector<float> out(kFrames * 2);
  for (auto _ : state) {
    state.PauseTiming();
    mixer.stopAll();
    for (int v = 0; v < 8; ++v) mixer.play(sounds[static_cast<size_t>(v)], v * 1000, "voice" + std::to_string(v));
    state.ResumeTiming();
    mixer.render(out.data(), kFrames, 2);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["buffer_us"] = 1e6 * kFrames / kRate;
}
BENCHMARK(BM_StretchEightVoicesFirstBuffer)->Unit(benchmark::kMicrosecond);

// What the first speed away from 1 costs the app thread: a stretcher for
// each of the mixer's 32 slots, made and run in once.
void BM_FirstSlowSpeed(benchmark::State& state) {
  for (auto _ : state) {
    rt::Mixer mixer(kRate);
    mixer.setSpeed(0.5);
    benchmark::DoNotOptimize(&mixer);
  }
}
BENCHMARK(BM_FirstSlowSpeed)->Unit(benchmark::kMillisecond);

// A recording written once for the decoding benchmarks: 10 s of speech-like
// signal at 22050 Hz mono, as the content generator makes them.
struct TenSeconds {
  fixtures::TempDir dir{"bench-decode"};
  std::filesystem::path file = dir / "ten.ogg";
  TenSeconds() {
    fixtures::writeAudio(file, fixtures::AudioFormat::OggVorbis, 22050, 1, 22050 * 10, fixtures::chirp(22050));
  }
};
const TenSeconds& tenSeconds() {
  static TenSeconds t;
  return t;
}

void BM_DecodeTenSecondOgg(benchmark::State& state) {
  const auto& file = tenSeconds().file;
  for (auto _ : state) {
    auto sound = rt::decodeSoundFile(file, kRate);
    benchmark::DoNotOptimize(sound);
    if (!sound) state.SkipWithError("decode failed");
  }
  state.counters["audio_s"] = 10;
}
BENCHMARK(BM_DecodeTenSecondOgg)->Unit(benchmark::kMillisecond);

// One block after a seek, as the decoder thread fills a segment start.
void BM_DecodeBlockAfterSeek(benchmark::State& state) {
  auto decoder = rt::AudioDecoder::open(tenSeconds().file, kRate);
  if (!decoder) {
    state.SkipWithError("open failed");
    return;
  }
  std::vector<float> block;
  int64_t i = 0;
  for (auto _ : state) {
    const int64_t index = (i++ * 7) % decoder->blockCount();  // jumps around
    decoder->decodeBlock(index, block);
    benchmark::DoNotOptimize(block.data());
  }
  state.counters["block_ms_of_audio"] = 1000.0 * decoder->blockFrames() / kRate;
}
BENCHMARK(BM_DecodeBlockAfterSeek)->Unit(benchmark::kMicrosecond);

}  // namespace
