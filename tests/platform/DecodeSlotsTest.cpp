#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "platform/AudioFixtures.h"
#include "platform/sound/AudioDecoder.h"
#include "platform/sound/DecodeSlots.h"
#include "platform/sound/DecodingSound.h"
#include "platform/sound/SoundPreparation.h"
#include "platform/sound/StreamedSound.h"
#include "support/Eventually.h"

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

// Every slot taken, as by the decoders of the page being shown.
struct AllSlotsTaken {
  std::vector<std::unique_ptr<rt::DecodeSlots::Held>> slots;
  AllSlotsTaken() {
    for (int i = 0; i < rt::DecodeSlots::capacity(); ++i) slots.push_back(std::make_unique<rt::DecodeSlots::Held>());
  }
};

TEST(DecodeSlots, ADecodeWaitingForASlotGivesUpOnceItsSoundIsLetGoAndHoldsUpNothingBehindIt) {
  fixtures::TempDir dir("slots-let-go");
  const auto word = dir / "word.ogg";
  fixtures::writeAudio(word, AudioFormat::OggVorbis, 22050, 1, 22050, fixtures::chirp(22050));
  AllSlotsTaken taken;
  auto sound = rt::DecodingSound::decodeLater(word, 48000);
  std::weak_ptr<rt::DecodingSound> weak = sound;
  // The decoder thread runs its jobs one after another: this one comes after
  // the decode, as the letting go of a page's streams does.
  std::atomic<bool> behind{false};
  rt::SoundPreparation::queue([&behind] { behind = true; });
  ASSERT_TRUE(testing_support::eventually([] { return rt::DecodeSlots::waiting() == 1; }));
  sound.reset();
  EXPECT_TRUE(weak.expired()) << "a decode waiting for a slot should not keep its sound alive";
  EXPECT_TRUE(testing_support::eventually([&] { return behind.load(); }))
      << "the job queued behind a decode nobody wants should run while every slot is still taken";
}

}  // namespace
