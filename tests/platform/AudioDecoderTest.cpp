#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "platform/AudioFixtures.h"
#include "platform/sound/AudioDecoder.h"
#include "support/ScopedLogCapture.h"

namespace {

using fixtures::AudioFormat;

// Counts rising zero crossings per second: the tone's frequency.
double measuredHz(const std::vector<float>& s, int rate, size_t from, size_t to) {
  int crossings = 0;
  for (size_t i = from + 1; i < to; ++i)
    if (s[i - 1] < 0 && s[i] >= 0) ++crossings;
  return crossings * double(rate) / double(to - from);
}

double rms(const std::vector<float>& s, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
  return std::sqrt(sum / double(to - from));
}

// The first `bytes` bytes of `from`, written to `to`.
void keepBytes(const std::filesystem::path& from, const std::filesystem::path& to, size_t bytes) {
  std::ifstream in(from, std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(all.size(), bytes);
  std::ofstream(to, std::ios::binary).write(all.data(), static_cast<std::streamsize>(bytes));
}

TEST(AudioDecoder, DecodesToMonoAtTheMixerRate) {
  struct Case {
    const char* name;
    AudioFormat format;
    int rate, channels, target;
  };
  const Case cases[] = {
      {"ogg 22050 mono up to 48000", AudioFormat::OggVorbis, 22050, 1, 48000},
      {"ogg 44100 stereo up to 48000", AudioFormat::OggVorbis, 44100, 2, 48000},
      {"ogg 48000 mono at its own rate", AudioFormat::OggVorbis, 48000, 1, 48000},
      {"wav 48000 stereo down to 44100", AudioFormat::Wav, 48000, 2, 44100},
      {"wav 16000 mono up to 44100", AudioFormat::Wav, 16000, 1, 44100},
  };
  fixtures::TempDir dir("decode");
  for (const Case& c : cases) {
    const auto file = dir / (std::string(c.name) + (c.format == AudioFormat::Wav ? ".wav" : ".ogg"));
    const int64_t frames = c.rate * 3 / 2;  // 1.5 s
    // The right channel is half the left: the downmix should give 0.75 of the tone.
    auto tone = fixtures::sine(440, c.rate, 0.5);
    fixtures::writeAudio(file, c.format, c.rate, c.channels, frames,
                         [&](int64_t i, int ch) { return tone(i, 0) * (ch == 0 ? 1.0f : 0.5f); });
    auto sound = rt::decodeSoundFile(file, c.target);
    ASSERT_TRUE(sound) << c.name;
    EXPECT_EQ(sound->length(), frames * c.target / c.rate) << c.name;
    const auto& s = sound->samples();
    const size_t from = s.size() / 10, to = s.size() * 9 / 10;
    EXPECT_NEAR(measuredHz(s, c.target, from, to), 440, 3) << c.name;
    const double expectedRms = (c.channels == 2 ? 0.75 : 1.0) * 0.5 / std::sqrt(2.0);
    EXPECT_NEAR(rms(s, from, to), expectedRms, 0.02) << c.name;
  }
}

TEST(AudioDecoder, BlocksJoinWithoutSeamsAgainstOneContinuousConversion) {
  // The decoder converts block by block; joined, the blocks must equal one
  // conversion of the whole file (a margin too small shows as clicks at joins).
  struct Case {
    int rate, target;
  };
  fixtures::TempDir dir("seams");
  for (Case c : {Case{22050, 48000}, Case{48000, 22050}, Case{44100, 48000}}) {
    const auto file = dir / ("chirp" + std::to_string(c.rate) + ".wav");
    const int64_t frames = c.rate * 2;
    auto signal = fixtures::chirp(c.rate);
    fixtures::writeAudio(file, AudioFormat::Wav, c.rate, 1, frames, signal);
    auto sound = rt::decodeSoundFile(file, c.target);
    ASSERT_TRUE(sound);

    std::vector<float> source(static_cast<size_t>(frames + c.rate));  // a second of silence after
    for (int64_t i = 0; i < frames; ++i) source[static_cast<size_t>(i)] = signal(i, 0);
    SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_F32SYS, 1, c.rate, AUDIO_F32SYS, 1, c.target);
    ASSERT_TRUE(stream);
    SDL_AudioStreamPut(stream, source.data(), static_cast<int>(source.size() * sizeof(float)));
    SDL_AudioStreamFlush(stream);
    std::vector<float> whole(static_cast<size_t>(SDL_AudioStreamAvailable(stream)) / sizeof(float));
    SDL_AudioStreamGet(stream, whole.data(), static_cast<int>(whole.size() * sizeof(float)));
    SDL_FreeAudioStream(stream);
    ASSERT_GE(whole.size(), sound->samples().size());

    for (size_t i = 0; i < sound->samples().size(); ++i) {
      ASSERT_NEAR(sound->samples()[i], whole[i], 1e-6) << c.rate << " -> " << c.target << " at sample " << i;
    }
  }
}

TEST(AudioDecoder, BlocksInAnyOrderMatchTheSequentialDecode) {
  // Streaming decodes blocks where voices are: out of order, after seeks, and
  // near the end of the file, where a Vorbis seek is known to land off target.
  fixtures::TempDir dir("order");
  for (int rate : {22050, 48000}) {
    const auto file = dir / ("tone" + std::to_string(rate) + ".ogg");
    fixtures::writeAudio(file, AudioFormat::OggVorbis, rate, 1, int64_t(rate) * 20, fixtures::chirp(rate));
    auto whole = rt::decodeSoundFile(file, 48000);
    ASSERT_TRUE(whole);
    auto decoder = rt::AudioDecoder::open(file, 48000);
    ASSERT_TRUE(decoder);
    ASSERT_EQ(decoder->length(), whole->length());
    std::vector<int64_t> order(static_cast<size_t>(decoder->blockCount()));
    std::iota(order.begin(), order.end(), 0);
    std::mt19937 random(7);
    std::shuffle(order.begin(), order.end(), random);
    // Start at the very end, the case that goes wrong with a plain seek.
    std::swap(*std::find(order.begin(), order.end(), decoder->blockCount() - 1), order.front());
    std::vector<float> block;
    for (int64_t b : order) {
      const int landings = decoder->landings();
      ASSERT_TRUE(decoder->decodeBlock(b, block)) << b;
      EXPECT_LE(decoder->landings() - landings, 1) << rate << " Hz: block " << b << " landed more than once";
      const int64_t start = b * decoder->blockFrames();
      for (size_t i = 0; i < block.size(); ++i) {
        ASSERT_EQ(block[i], whole->samples()[static_cast<size_t>(start) + i])
            << rate << " Hz: block " << b << ", sample " << i;
      }
    }
  }
}

TEST(AudioDecoder, ACutRecordingPlaysWhatItHoldsOrStaysSilent) {
  // For an OGG file cut short libsndfile reports the largest frame count there
  // is; the length that counts is what the file still holds. Both the
  // converted rate and the mixer's own rate read it.
  fixtures::TempDir dir("cut");
  for (int rate : {48000, 22050}) {
    const std::string tag = std::to_string(rate) + " Hz";
    const auto file = dir / (tag + ".ogg"), cut = dir / (tag + "-cut.ogg");
    fixtures::writeAudio(file, AudioFormat::OggVorbis, rate, 1, rate * 5, fixtures::chirp(rate));
    fixtures::cutFile(file, cut, 0.7);
    const auto whole = rt::decodeSoundFile(file, 48000);
    ASSERT_TRUE(whole) << tag;

    testing_support::ScopedLogCapture log;
    const auto sound = rt::decodeSoundFile(cut, 48000);
    ASSERT_TRUE(sound) << tag << ": " << log.all();
    EXPECT_GT(sound->length(), 48000) << tag;
    EXPECT_LT(sound->length(), whole->length()) << tag;
    // Up to where the file stops (and the resampler's reach before it), the
    // samples are the whole recording's.
    for (int64_t i = 0; i < sound->length() - 4096; ++i)
      ASSERT_EQ(sound->samples()[static_cast<size_t>(i)], whole->samples()[static_cast<size_t>(i)])
          << tag << ": sample " << i;
    EXPECT_EQ(log.texts(rt::LogLevel::Warning).size(), 1u)
        << tag << ": one warning on what the file holds, got: " << log.all();
    EXPECT_NE(log.all().find(cut.string()), std::string::npos) << log.all();

    // Streaming reads it by blocks and seeks: the blocks agree, last one first.
    auto decoder = rt::AudioDecoder::open(cut, 48000);
    ASSERT_TRUE(decoder) << tag;
    ASSERT_EQ(decoder->length(), sound->length()) << tag;
    std::vector<float> block;
    for (int64_t b = decoder->blockCount(); b-- > 0;) {
      ASSERT_TRUE(decoder->decodeBlock(b, block)) << tag << ": block " << b;
      for (size_t i = 0; i < block.size(); ++i)
        ASSERT_EQ(block[i], sound->samples()[static_cast<size_t>(b * decoder->blockFrames()) + i])
            << tag << ": block " << b << ", sample " << i;
    }
  }

  // The headers and part of the only sound page: nothing to play.
  fixtures::writeAudio(dir / "one.ogg", AudioFormat::OggVorbis, 22050, 1, 22050, fixtures::chirp(22050));
  const auto empty = dir / "one-cut.ogg";
  fixtures::cutFile(dir / "one.ogg", empty, 0.7);
  testing_support::ScopedLogCapture log;
  EXPECT_FALSE(rt::decodeSoundFile(empty, 48000));
  EXPECT_FALSE(rt::AudioDecoder::open(empty, 48000));
  ASSERT_EQ(log.texts(rt::LogLevel::Warning).size(), 2u) << "one warning for each attempt, got: " << log.all();
  for (const std::string& line : log.texts()) EXPECT_NE(line.find(empty.string()), std::string::npos) << line;
}

TEST(AudioDecoder, UnreadableFilesGiveNullAndLogTheFileAndTheReason) {
  fixtures::TempDir dir("bad");
  std::ofstream(dir / "text.ogg") << "this is not a sound";
  fixtures::writeAudio(dir / "empty.wav", AudioFormat::Wav, 22050, 1, 0, fixtures::sine(440, 22050));
  fixtures::writeAudio(dir / "fine.wav", AudioFormat::Wav, 22050, 1, 100, fixtures::sine(440, 22050));
  // The first 200 bytes of a recording: its first headers, cut inside.
  fixtures::writeAudio(dir / "whole.ogg", AudioFormat::OggVorbis, 22050, 1, 22050, fixtures::chirp(22050));
  keepBytes(dir / "whole.ogg", dir / "tiny.ogg", 200);
  // A damaged header: the sample rate (bytes 24-27 of a WAV) reads as 2^31 - 1 Hz.
  fixtures::writeAudio(dir / "rate.wav", AudioFormat::Wav, 22050, 1, 22050 * 3, fixtures::sine(440, 22050));
  {
    std::fstream header(dir / "rate.wav", std::ios::in | std::ios::out | std::ios::binary);
    header.seekp(24);
    header.write("\xff\xff\xff\x7f", 4);
  }
  struct Case {
    std::filesystem::path file;
    int rate;
    const char* reason;
  };
  const Case cases[] = {
      {dir / "missing.ogg", 48000, "no such file"},
      {dir / "text.ogg", 48000, "cannot be read as audio: Format not recognised"},
      {dir / "tiny.ogg", 48000, "cannot be read as audio: Supported file format but file is malformed"},
      {dir / "empty.wav", 48000, "no audio frames"},
      {dir / "fine.wav", 0, "mixer rate"},
      {dir / "rate.wav", 48000, "sample rate of 2147483647 Hz"},
  };
  for (const Case& c : cases) {
    testing_support::ScopedLogCapture log;
    EXPECT_FALSE(rt::decodeSoundFile(c.file, c.rate)) << c.file;
    EXPECT_FALSE(rt::AudioDecoder::open(c.file, c.rate)) << c.file;
    const std::string text = log.all();
    EXPECT_NE(text.find(c.file.string()), std::string::npos) << "log should name the file, got: " << text;
    EXPECT_NE(text.find(c.reason), std::string::npos) << "expected \"" << c.reason << "\", got: " << text;
  }
}

}  // namespace

namespace {

TEST(AudioDecoder, BlocksOfALongStripLandOnceEachAndNeverReadFromTheStart) {
  // A long strip of the shipped pack, read the way streaming reads it: blocks
  // far apart in file order (the segment starts of a page), then the last one
  // and back. libsndfile lands Vorbis seeks made after a read, and seeks into
  // the last page, off target; each block must still match a decode from the
  // start with one landing, and nothing is read from the start again or logged.
  const std::filesystem::path file = std::filesystem::path(VT_SOURCE_DIR) / "content/sounds/strips/NAMAZ_SND3_517.ogg";
  std::vector<float> whole;
  ASSERT_TRUE(rt::decodeSamples(file, 48000, whole));
  auto decoder = rt::AudioDecoder::open(file, 48000);
  ASSERT_TRUE(decoder);
  ASSERT_GT(decoder->blockCount(), 100);
  std::vector<int64_t> order;
  for (int64_t index = 0; index < decoder->blockCount(); index += 5) order.push_back(index);
  order.push_back(decoder->blockCount() - 1);
  order.push_back(decoder->blockCount() / 2);
  std::vector<float> block;
  testing_support::ScopedLogCapture log;
  int expectedLandings = 0;
  for (int64_t index : order) {
    const int before = decoder->landings();
    ASSERT_TRUE(decoder->decodeBlock(index, block)) << index;
    const size_t start = static_cast<size_t>(index * decoder->blockFrames());
    for (size_t i = 0; i < block.size(); ++i)
      ASSERT_EQ(block[i], whole[start + i]) << "block " << index << ", sample " << i;
    EXPECT_LE(decoder->landings() - before, 1) << "block " << index;
    if (index > 0) ++expectedLandings;
  }
  EXPECT_LE(decoder->landings(), expectedLandings);
  EXPECT_EQ(decoder->rewinds(), 0);
  EXPECT_EQ(log.all(), "");
}

TEST(AudioDecoder, FilesThatFailBesideOtherDecodersEachReportTheirOwnReason) {
  // Decoders open files on several threads; what libsndfile says about one
  // failed open must not be what another open left (or "No Error.").
  fixtures::TempDir dir("parallel-failures");
  fixtures::writeAudio(dir / "good.ogg", AudioFormat::OggVorbis, 22050, 1, 2205, fixtures::sine(440, 22050));
  std::ofstream(dir / "text.ogg") << "this is not a sound";
  keepBytes(dir / "good.ogg", dir / "tiny.ogg", 200);
  struct Case {
    std::string file;
    const char* reason;
  };
  const Case cases[] = {{(dir / "text.ogg").string(), "Format not recognised"},
                        {(dir / "tiny.ogg").string(), "file is malformed"}};

  testing_support::ScopedLogCapture log;
  std::atomic<bool> stop{false};
  std::atomic<int> goodOpens{0};
  std::vector<std::thread> others;
  for (int t = 0; t < 4; ++t)
    others.emplace_back([&] {
      while (!stop.load()) {
        if (rt::AudioDecoder::open(dir / "good.ogg", 48000)) ++goodOpens;
      }
      SDL_TLSCleanup();
    });
  // Failures only tell when another open falls between one and the reading of
  // its error, so there are many of them.
  const int kFailures = 1000;
  for (int i = 0; i < kFailures; ++i) EXPECT_FALSE(rt::AudioDecoder::open(cases[i % 2].file, 48000));
  stop.store(true);
  for (std::thread& t : others) t.join();

  EXPECT_GT(goodOpens.load(), 0);
  ASSERT_EQ(log.texts(rt::LogLevel::Warning).size(), size_t(kFailures)) << "one warning per failure";
  int wrong = 0;
  std::string firstWrong;
  for (const std::string& line : log.texts()) {
    const Case* own = nullptr;
    for (const Case& c : cases)
      if (line.find(c.file) != std::string::npos) own = &c;
    const bool right = own && line.find(own->reason) != std::string::npos && line.find("No Error") == std::string::npos;
    if (!right && wrong++ == 0) firstWrong = line;
  }
  EXPECT_EQ(wrong, 0) << "lines with another file's reason or none, the first: " << firstWrong;
}

TEST(AudioDecoder, AChainedOggIsNamedAndPlaysItsFirstRecording) {
  // Recordings joined one after another (cat a.ogg b.ogg) make one chained
  // Ogg file; libsndfile plays the first of them and stops there.
  fixtures::TempDir dir("chained");
  const int rate = 22050;
  fixtures::writeAudio(dir / "a.ogg", AudioFormat::OggVorbis, rate, 1, rate, fixtures::sine(440, rate));
  fixtures::writeAudio(dir / "b.ogg", AudioFormat::OggVorbis, rate, 1, rate * 2, fixtures::chirp(rate));
  auto bytesOf = [&](const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  const std::string a = bytesOf("a.ogg"), b = bytesOf("b.ogg");
  struct Case {
    const char* name;
    std::string bytes;
    int streams;  // 1: nothing to say
  };
  const Case cases[] = {
      {"one.ogg", a, 1},
      {"two.ogg", a + b, 2},
      {"twice the same.ogg", a + a, 2},  // the same stream serial both times
      {"three.ogg", a + b + a, 3},
      {"trailing bytes.ogg", a + "not a page at all, just bytes left at the end", 1},
  };
  std::vector<float> first;
  ASSERT_TRUE(rt::decodeSamples(dir / "a.ogg", 48000, first));
  for (const Case& c : cases) {
    const auto file = dir / c.name;
    std::ofstream(file, std::ios::binary).write(c.bytes.data(), static_cast<std::streamsize>(c.bytes.size()));
    testing_support::ScopedLogCapture log;
    std::vector<float> samples;
    ASSERT_TRUE(rt::decodeSamples(file, 48000, samples)) << c.name << ": " << log.all();
    EXPECT_EQ(samples, first) << c.name << ": plays the first recording, whole";
    const std::vector<std::string> lines = log.texts();
    std::vector<std::string> chained;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(chained),
                 [](const std::string& line) { return line.find("a chained Ogg") != std::string::npos; });
    if (c.streams == 1) {
      EXPECT_TRUE(chained.empty()) << c.name << ": " << log.all();
      continue;
    }
    ASSERT_EQ(lines.size(), 1u) << c.name << ": " << log.all();
    ASSERT_EQ(chained.size(), 1u) << c.name << ": " << log.all();
    // A note for whoever looks into the file, not a warning: it plays as it was made.
    EXPECT_EQ(log.lines()[0].level, rt::LogLevel::Debug) << log.all();
    const std::string& line = chained[0];
    EXPECT_NE(line.find(file.string()), std::string::npos) << line;
    EXPECT_NE(line.find("chained Ogg of " + std::to_string(c.streams) + " recordings"), std::string::npos) << line;
    EXPECT_NE(line.find("only its first part (1.00 s) will play"), std::string::npos) << line;
  }
}

}  // namespace
