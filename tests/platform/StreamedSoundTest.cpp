#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/AudioFixtures.h"
#include "platform/sound/AudioDecoder.h"
#include "platform/sound/DecodeSlots.h"
#include "platform/sound/Mixer.h"
#include "platform/sound/StreamWorkers.h"
#include "platform/sound/StreamedSound.h"
#include "support/Eventually.h"

namespace {

using namespace std::chrono_literals;
using fixtures::AudioFormat;
using testing_support::eventually;

constexpr int kRate = 48000;

// One long recording shared by the tests: 40 s of a changing signal at 22050 Hz,
// so every read goes through rate conversion and any misplaced sample shows.
struct Recording {
  fixtures::TempDir dir{"stream"};
  std::filesystem::path file = dir / "long.ogg";
  std::shared_ptr<rt::DecodedSound> whole;
  Recording() {
    fixtures::writeAudio(file, AudioFormat::OggVorbis, 22050, 1, 22050 * 40, fixtures::chirp(22050));
    whole = rt::decodeSoundFile(file, kRate);
  }
};

const Recording& recording() {
  static Recording r;
  return r;
}

// Waits until `count` samples from `offset` are decoded, as a voice's first
// buffer would find them: the stream decodes on a thread of its own. A
// position no voice has touched for a while is no longer wanted, so, like a
// voice waiting there, each look asks for it again; on a slow machine (a
// sanitizer build beside other work) one ask can go stale before its blocks
// are decoded.
bool ready(const rt::StreamedSound& sound, int64_t offset, int64_t count) {
  return eventually([&] {
    if (sound.isDecoded(offset, count)) return true;
    sound.prefetch(offset);
    return false;
  });
}

void expectSameAsWhole(const rt::StreamedSound& sound, int64_t offset, int count, const char* what) {
  const auto& whole = recording().whole->samples();
  std::vector<float> got(static_cast<size_t>(count), -9.0f);
  ASSERT_EQ(sound.read(offset, got.data(), count), count) << what;
  for (int i = 0; i < count; ++i) {
    ASSERT_EQ(got[static_cast<size_t>(i)], whole[static_cast<size_t>(offset + i)])
        << what << ": sample " << offset + i << " differs from the whole decode";
  }
}

TEST(StreamedSound, ReadsTheSamplesOfAWholeDecodeAcrossBlocksAndAfterSeeks) {
  const auto& rec = recording();
  ASSERT_TRUE(rec.whole);
  auto sound = rt::StreamedSound::open(rec.file, kRate);
  ASSERT_TRUE(sound);
  ASSERT_EQ(sound->length(), rec.whole->length());
  const int block = sound->blockFrames();

  // From the start, in buffer-sized reads across several block boundaries.
  sound->prefetch(0);
  ASSERT_TRUE(ready(*sound, 0, 4 * block));
  for (int64_t at = 0; at < 4 * block; at += 256) expectSameAsWhole(*sound, at, 256, "from the start");

  // Seeks: forward far, back, to a point that is not on a block start, and
  // into the end of the file; each read straddles a block boundary.
  struct Seek {
    const char* what;
    int64_t offset;
  };
  const Seek seeks[] = {
      {"far ahead", int64_t(block) * 61 - 100},
      {"back again", int64_t(block) * 7 - 3},
      {"mid-block", int64_t(block) * 33 + block / 2},
      {"near the end", sound->length() - block - 500},
  };
  for (const Seek& s : seeks) {
    sound->prefetch(s.offset);
    ASSERT_TRUE(ready(*sound, s.offset, block + 400)) << s.what;
    expectSameAsWhole(*sound, s.offset, block + 400, s.what);
  }
  // The last samples, up to the very end.
  const int64_t tail = sound->length() - 300;
  sound->prefetch(tail);
  ASSERT_TRUE(ready(*sound, tail, 300));
  expectSameAsWhole(*sound, tail, 300, "last samples");
  float beyond[4];
  EXPECT_EQ(sound->read(sound->length(), beyond, 4), 0);
}

TEST(StreamedSound, RegionsAskedForAtPageEntryAreReadyBeforeAnyVoiceStarts) {
  const auto& rec = recording();
  auto sound = rt::StreamedSound::open(rec.file, kRate);
  ASSERT_TRUE(sound);
  // Segment starts as a timeline gives them: frame offsets at 24 fps.
  const std::vector<int64_t> starts = {0, 230 * kRate / 24, 431 * kRate / 24, 777 * kRate / 24, 901 * kRate / 24};
  const int64_t half = kRate / 2;
  sound->prefetchRegions(starts, half);
  ASSERT_TRUE(sound->waitUntilReady(10s));
  for (int64_t start : starts) {
    EXPECT_TRUE(sound->isDecoded(start, half)) << start;
    expectSameAsWhole(*sound, start, static_cast<int>(half), "segment start");
  }
  // Nothing else was decoded on the way: a read elsewhere finds nothing yet and
  // returns at once rather than waiting for the decoder.
  const int64_t elsewhere = 600 * kRate / 24;
  float buffer[256];
  EXPECT_EQ(sound->read(elsewhere, buffer, 256), 0);
}

TEST(StreamedSound, AVoiceOnAStreamRendersLikeOneOnTheWholeDecode) {
  // Started at a timeline offset, with its first half second prefetched, the
  // first buffers are complete and later ones follow as the decoder keeps ahead.
  const auto& rec = recording();
  auto sound = rt::StreamedSound::open(rec.file, kRate);
  ASSERT_TRUE(sound);
  const int64_t offset = int64_t(500 - 1) * kRate / 24;
  sound->prefetchRegions({offset}, kRate / 2);
  ASSERT_TRUE(sound->waitUntilReady(10s));

  rt::Mixer streamed(kRate), decoded(kRate);
  rt::Channel a = streamed.play(sound, offset, "strip");
  decoded.play(rec.whole, offset, "strip");
  std::vector<float> left(512), right(512);
  for (int buffer = 0; buffer < 400; ++buffer) {  // about 4 s, past the prefetched part
    if (buffer % 16 == 0) {
      ASSERT_TRUE(sound->waitUntilReady(10s));
    }
    streamed.render(left.data(), 256, 2);
    decoded.render(right.data(), 256, 2);
    ASSERT_EQ(left, right) << "buffer " << buffer;
  }
  EXPECT_TRUE(streamed.isPlaying(a));
}

TEST(StreamedSound, MemoryStaysBoundedWhilePlayingThroughAndOldRegionsAreFreed) {
  const auto& rec = recording();
  rt::StreamedSound::Options options;
  options.aheadFrames = kRate;  // one second ahead
  options.spareBlocks = 4;
  options.idleAfter = 100ms;
  auto sound = rt::StreamedSound::open(rec.file, kRate, options);
  ASSERT_TRUE(sound);
  const int block = sound->blockFrames();
  const int aheadBlocks = (kRate + block - 1) / block;
  const std::vector<int64_t> regions = {0, 20 * int64_t(kRate)};
  const int64_t regionLength = kRate / 4;
  int regionBlocks = 0;
  for (int64_t start : regions) regionBlocks += int((start + regionLength - 1) / block - start / block + 1);
  // At any moment, even while a block is being stored: the second ahead of
  // the voice, the regions asked for, and the spares.
  const int bound = aheadBlocks + regionBlocks + options.spareBlocks;

  sound->prefetchRegions(regions, regionLength);
  ASSERT_TRUE(sound->waitUntilReady(10s));
  // Play the whole recording through, as a voice reads it.
  std::vector<float> buffer(4096);
  int most = 0;
  for (int64_t at = 0; at < sound->length(); at += 4096) {
    if ((at / 4096) % 8 == 0) sound->waitUntilReady(10s);
    sound->read(at, buffer.data(), 4096);
    most = std::max(most, sound->residentBlocks());
  }
  EXPECT_LE(most, bound) << "blocks held while streaming " << sound->length() / block << " blocks";

  // A new page asks for other regions; once the voice has been idle for
  // idleAfter, a pass of the stream's thread lets the old blocks go.
  sound->prefetchRegions({5 * int64_t(kRate)}, kRate / 4);
  ASSERT_TRUE(sound->waitUntilReady(10s));
  const int kept = 1 + options.spareBlocks + 1;
  EXPECT_TRUE(eventually([&] { return sound->residentBlocks() <= kept; }))
      << sound->residentBlocks() << " blocks still held";
  EXPECT_TRUE(sound->isDecoded(5 * int64_t(kRate), kRate / 4));
}

TEST(StreamedSound, ManyStreamsShareTheFewDecoderThreadsAndEachIsServed) {
  // A page's strips, the pages kept beside it and the sounds kept for coming
  // back are all open at once: they share the decoding slots' worth of
  // threads, and every one of them still gets its regions decoded.
  std::vector<std::shared_ptr<rt::StreamedSound>> sounds;
  for (int i = 0; i < 12; ++i) {
    auto sound = i % 2 ? rt::StreamedSound::open(recording().file, kRate)
                       : rt::StreamedSound::openLater(recording().file, kRate);
    ASSERT_TRUE(sound);
    sound->prefetchRegions({int64_t(i) * 2 * kRate, int64_t(i) * 3 * kRate}, kRate / 2);
    sounds.push_back(std::move(sound));
  }
  for (size_t i = 0; i < sounds.size(); ++i) {
    ASSERT_TRUE(sounds[i]->waitUntilReady(30s)) << "sound " << i;
    expectSameAsWhole(*sounds[i], int64_t(i) * 3 * kRate, kRate / 2, "a region of one of many");
  }
  int named = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    if (std::getline(comm, name) && name == "vt-stream") ++named;
  }
  EXPECT_LE(named, rt::DecodeSlots::capacity()) << "decoder threads for " << sounds.size() << " open streams";
  EXPECT_LE(rt::StreamWorkers::threads(), rt::DecodeSlots::capacity());
}

TEST(StreamedSound, ADormantSoundKeepsWhatItHoldsAndDecodesItsRegionsOnlyWhenWokenAgain) {
  // Every slot is taken, so the regions asked for cannot be decoded before the
  // sound is made dormant: at most the one block its thread was already
  // waiting for comes in after that.
  auto sound = rt::StreamedSound::open(recording().file, kRate);
  ASSERT_TRUE(sound);
  std::vector<int64_t> starts;
  for (int s = 0; s < 30; ++s) starts.push_back(int64_t(s) * kRate);
  {
    std::vector<std::unique_ptr<rt::DecodeSlots::Held>> slots;
    for (int i = 0; i < rt::DecodeSlots::capacity(); ++i) slots.push_back(std::make_unique<rt::DecodeSlots::Held>());
    sound->prefetchRegions(starts, kRate / 2);
    sound->setDormant(true);
  }
  ASSERT_TRUE(sound->waitUntilIdle(10s));
  EXPECT_TRUE(sound->dormant());
  EXPECT_LE(sound->residentBlocks(), 1) << "a dormant sound should decode none of its regions";
  EXPECT_TRUE(sound->waitUntilReady(10s)) << "a dormant sound waits for no region";
  EXPECT_FALSE(sound->isDecoded(29 * kRate, kRate / 2));

  sound->setDormant(false);
  ASSERT_TRUE(sound->waitUntilReady(30s));
  for (int64_t start : starts) EXPECT_TRUE(sound->isDecoded(start, kRate / 2)) << "region at " << start;
}

TEST(StreamedSound, ReadsFromTheAudioThreadWhileTheAppMovesAround) {
  // Run under the thread sanitizer, this shows races between read(), the
  // decoder thread's evictions and prefetches from the app thread.
  const auto& rec = recording();
  rt::StreamedSound::Options options;
  options.spareBlocks = 0;
  options.aheadFrames = kRate / 2;
  auto sound = rt::StreamedSound::open(rec.file, kRate, options);
  ASSERT_TRUE(sound);
  std::atomic<bool> done{false};
  std::atomic<int64_t> at{0};
  std::atomic<int> reads{0};
  std::thread audio([&] {
    std::vector<float> out(256);
    while (!done) {
      int64_t pos = at.load();
      sound->read(pos, out.data(), 256);
      at.compare_exchange_strong(pos, (pos + 256) % sound->length());
      ++reads;
    }
  });
  for (int i = 0; i < 200; ++i) {
    const int64_t jump = (int64_t(i) * 7919 * 256) % sound->length();
    at = jump;
    sound->prefetch(jump);
    if (i % 10 == 0) sound->prefetchRegions({jump, jump / 2}, kRate / 4);
    // A few buffers are read after each jump before the next, as the audio
    // thread would read them between two inputs of the app.
    const int before = reads.load();
    if (!eventually([&] { return reads.load() >= before + 4; })) {
      ADD_FAILURE() << "the reading thread stopped";
      break;
    }
  }
  done = true;
  audio.join();
  sound.reset();  // joins the decoder thread with blocks retired
}

TEST(StreamedSound, ItsMemoryIsCountedFromTheAppThreadWhileItsFileOpens) {
  // The cache counts what each sound holds at every page turn, often while a
  // stream's thread is still opening its file: run under the thread
  // sanitizer, this shows a race with the set-up the open does.
  auto sound = rt::StreamedSound::openLater(recording().file, kRate);
  ASSERT_TRUE(sound);
  size_t held = 0;
  ASSERT_TRUE(eventually([&] {
    const bool open = sound->ready();
    if (!open) held += sound->residentBytes();
    return open;
  }));
  EXPECT_EQ(held, 0u) << "nothing is decoded before the file is open";
  sound->prefetch(0);
  ASSERT_TRUE(ready(*sound, 0, sound->blockFrames()));
  EXPECT_GT(sound->residentBytes(), 0u);
}

TEST(StreamedSound, ACutRecordingStreamsWhatItHolds) {
  const auto& rec = recording();
  fixtures::TempDir dir("stream-cut");
  const auto file = dir / "cut.ogg";
  fixtures::cutFile(rec.file, file, 0.6);
  const auto whole = rt::decodeSoundFile(file, kRate);
  ASSERT_TRUE(whole);
  auto sound = rt::StreamedSound::open(file, kRate);
  ASSERT_TRUE(sound);
  ASSERT_EQ(sound->length(), whole->length());
  EXPECT_LT(sound->length(), rec.whole->length());
  // The very end of what it holds, reached by a seek.
  const int count = kRate / 2;
  const int64_t offset = sound->length() - count;
  sound->prefetchRegions({offset}, count);
  ASSERT_TRUE(ready(*sound, offset, count));
  std::vector<float> got(static_cast<size_t>(count));
  ASSERT_EQ(sound->read(offset, got.data(), count), count);
  for (int i = 0; i < count; ++i)
    ASSERT_EQ(got[static_cast<size_t>(i)], whole->samples()[static_cast<size_t>(offset + i)]) << "sample " << i;
  EXPECT_EQ(sound->read(sound->length(), got.data(), count), 0);
}

TEST(StreamedSound, MissingOrUndecodableFileGivesNull) {
  fixtures::TempDir dir("stream-bad");
  EXPECT_FALSE(rt::StreamedSound::open(dir / "none.ogg", kRate));
  std::ofstream(dir / "junk.ogg") << "not audio at all";
  EXPECT_FALSE(rt::StreamedSound::open(dir / "junk.ogg", kRate));
}

}  // namespace
