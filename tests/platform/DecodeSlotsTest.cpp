#include <gtest/gtest.h>

#include <vector>

#include "platform/AudioFixtures.h"
#include "platform/sound/AudioDecoder.h"
#include "platform/sound/DecodeSlots.h"
#include "platform/sound/DecodingSound.h"
#include "platform/sound/StreamedSound.h"

namespace {

using namespace std::chrono_literals;
using fixtures::AudioFormat;

TEST(DecodeSlots, LeaveTheAppThreadACoreAndStopAtFour) {
  struct Case {
    int cores, slots;
  };
  for (Case c : {Case{1, 1}, Case{2, 1}, Case{3, 2}, Case{4, 3}, Case{8, 4}, Case{15, 4}})
    EXPECT_EQ(rt::DecodeSlots::capacityFor(c.cores), c.slots) << c.cores << " cores";
  EXPECT_EQ(rt::DecodeSlots::capacity(), rt::DecodeSlots::capacityFor(rt::DecodeSlots::availableCores()));
}

TEST(DecodeSlots, APageOfRecordingsNeverDecodesOnMoreThreadsThanThereAreSlots) {
  // Ten strips entered at once, each asking for segment starts all along its
  // recording, and a handful of short sounds decoded whole beside them: each
  // stream has a thread of its own, yet no more of them decode at one moment
  // than there are slots.
  fixtures::TempDir dir("slots");
  const auto strip = dir / "strip.ogg", word = dir / "word.ogg";
  fixtures::writeAudio(strip, AudioFormat::OggVorbis, 22050, 1, 22050 * 30, fixtures::chirp(22050));
  fixtures::writeAudio(word, AudioFormat::OggVorbis, 22050, 1, 22050 * 2, fixtures::chirp(22050));
  rt::AudioDecoder::resetPeakConcurrentWork();
  std::vector<std::shared_ptr<rt::StreamedSound>> strips;
  std::vector<std::shared_ptr<rt::DecodingSound>> words;
  for (int i = 0; i < 10; ++i) {
    strips.push_back(rt::StreamedSound::openLater(strip, 48000));
    std::vector<int64_t> starts;
    for (int s = 0; s < 28; ++s) starts.push_back(int64_t(s) * 48000);
    strips.back()->prefetchRegions(std::move(starts), 24000);
    words.push_back(rt::DecodingSound::decodeLater(word, 48000));
  }
  for (const auto& sound : strips) ASSERT_TRUE(sound->waitUntilReady(60s));
  for (const auto& sound : words) ASSERT_TRUE(sound->waitUntilReady(60s));
  EXPECT_GE(rt::AudioDecoder::peakConcurrentWork(), 1);
  EXPECT_LE(rt::AudioDecoder::peakConcurrentWork(), rt::DecodeSlots::capacity());
}

}  // namespace
