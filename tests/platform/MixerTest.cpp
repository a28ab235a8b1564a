#include <gtest/gtest.h>

#include <numeric>
#include <thread>

#include "platform/sound/Mixer.h"

namespace {

// A sound whose sample i is (i + 1) / 100000, so any sample names its own position.
std::shared_ptr<const rt::Sound> ramp(int length, float scale = 1.0f) {
  std::vector<float> samples(static_cast<size_t>(length));
  for (int i = 0; i < length; ++i) samples[static_cast<size_t>(i)] = scale * static_cast<float>(i + 1) / 100000.0f;
  return std::make_shared<rt::DecodedSound>(std::move(samples));
}

// The value ramp() stores at i when its scale is 1. Both must keep the same formula: sample 0 is
// 0.00001, not 0, so the first sample can be told from silence.
float rampAt(int64_t i) { return static_cast<float>(i + 1) / 100000.0f; }

std::vector<float> render(rt::Mixer& mixer, int frames, int channels = 1) {
  // 99 lies outside full scale and no test expects it, so a frame the mixer leaves unwritten fails
  // a check instead of passing as silence.
  std::vector<float> out(static_cast<size_t>(frames * channels), 99.0f);
  mixer.render(out.data(), frames, channels);
  return out;
}

// A streamed-like sound that has only its first `ready` samples decoded.
class PartialSound : public rt::Sound {
 public:
  PartialSound(int64_t length, int64_t ready) : length_(length), ready_(ready) {}
  int64_t length() const override { return length_; }
  // Returns a short count when the decoded part runs out, although length() promises more: with
  // 100 samples ready, read(40, out, 128) gives 60, and from offset 100 on it gives 0.
  int read(int64_t offset, float* out, int count) const override {
    int n = 0;
    for (; n < count && offset + n < ready_; ++n) out[n] = rampAt(offset + n);
    return n;
  }
  void prefetch(int64_t offset) const override { prefetched = offset; }
  // Mutable because prefetch() is const in the interface; -1 means it has not been called yet.
  mutable int64_t prefetched = -1;

 private:
  int64_t length_, ready_;
};

TEST(DecodedSound, ReadClipsToItsEndAndRefusesOutsideOffsets) {
  rt::DecodedSound sound({1, 2, 3, 4, 5});
  float out[8] = {};
  EXPECT_EQ(sound.read(0, out, 8), 5);
  EXPECT_EQ(sound.read(3, out, 8), 2);
  EXPECT_EQ(out[0], 4);
  EXPECT_EQ(out[1], 5);
  // The offset equal to the length is already outside: five samples have offsets 0 to 4.
  EXPECT_EQ(sound.read(5, out, 8), 0);
  EXPECT_EQ(sound.read(-1, out, 8), 0);
  EXPECT_EQ(sound.read(0, out, 0), 0);
}

TEST(Mixer, StaleHandleDoesNotStopTheVoiceThatReusedItsSlot) {
  rt::Mixer mixer(48000, 1);  // one slot, so the second sound must reuse it
  rt::Channel first = mixer.play(ramp(100), 0, "first");
  render(mixer, 100);  // the first sound ends and its slot is free
  EXPECT_FALSE(mixer.isPlaying(first));
  rt::Channel second = mixer.play(ramp(1000), 0, "second");
  EXPECT_EQ(second.slot, first.slot);
  // The slots are equal, so the generation is what tells the old handle from the new one.
  EXPECT_NE(second.generation, first.generation);
  mixer.stop(first);
  EXPECT_TRUE(mixer.isPlaying(second)) << "a stale handle stopped the sound that reused its slot";
  EXPECT_TRUE(mixer.isTagPlaying("second"));
  EXPECT_EQ(mixer.position(first), -1);
  mixer.stop(second);
  EXPECT_FALSE(mixer.isPlaying(second));
  EXPECT_FALSE(mixer.anyPlaying());
  // Stopping twice, or an idle handle, is harmless.
  mixer.stop(second);
  mixer.stop(rt::Channel{});
  mixer.stop(rt::Channel{7, 1});  // a slot the mixer does not have
}

TEST(Mixer, FullTableReplacesTheOldestVoice) {
  rt::Mixer mixer(48000, 3);
  rt::Channel a = mixer.play(ramp(1000), 0, "a");
  rt::Channel b = mixer.play(ramp(1000), 0, "b");
  rt::Channel c = mixer.play(ramp(1000), 0, "c");
  // Frees a slot while a is still the oldest voice, so the next play shows that a free slot is
  // taken before anything is replaced.
  mixer.stop(b);
  rt::Channel d = mixer.play(ramp(1000), 0, "d");  // takes b's free slot, not a's
  EXPECT_EQ(d.slot, b.slot);
  rt::Channel e = mixer.play(ramp(1000), 0, "e");  // no free slot: a is the oldest
  EXPECT_EQ(e.slot, a.slot);
  EXPECT_FALSE(mixer.isPlaying(a));
  EXPECT_TRUE(mixer.isPlaying(c));
  // The tags come in the order the voices started, which is also alphabetical here, although e now
  // holds the slot a had and d the one b had.
  EXPECT_EQ(mixer.playingTags(), (std::vector<std::string>{"c", "d", "e"}));
}

TEST(Mixer, StopAllSilencesEveryVoiceAndLaterPlaysStillWork) {
  rt::Mixer mixer(48000, 4);
  std::vector<rt::Channel> channels;
  for (int i = 0; i < 4; ++i) channels.push_back(mixer.play(ramp(1000), 0, std::string("v").append(std::to_string(i))));
  mixer.stopAll();
  for (const auto& ch : channels) EXPECT_FALSE(mixer.isPlaying(ch));
  EXPECT_FALSE(mixer.anyPlaying());
  EXPECT_TRUE(mixer.playingTags().empty());
  for (float s : render(mixer, 64)) ASSERT_EQ(s, 0.0f);
  rt::Channel again = mixer.play(ramp(1000), 0, "again");
  EXPECT_TRUE(mixer.isPlaying(again));
  for (const auto& ch : channels) mixer.stop(ch);  // stale after stop-all
  EXPECT_TRUE(mixer.isPlaying(again));
}

TEST(Mixer, VoiceStartedAtAnOffsetRendersThatSampleFirst) {
  // Offsets as a timeline computes them: (frame - first sound frame) * rate / fps.
  struct Case {
    const char* name;
    int rate, fps, frame, firstFrame;
  };
  const Case cases[] = {
      {"first frame of the recording", 48000, 24, 1, 1},
      {"frame 13 at 24 fps", 48000, 24, 13, 1},
      {"frame 7 with the recording from frame 3", 44100, 24, 7, 3},
      {"30 fps", 48000, 30, 31, 1},
  };
  for (const Case& c : cases) {
    rt::Mixer mixer(c.rate);
    // Widened to 64 bits first, and multiplied before dividing: (7 - 3) * 44100 / 24 is 7350,
    // while 44100 / 24 alone would drop half a sample per frame.
    const int64_t offset = int64_t(c.frame - c.firstFrame) * c.rate / c.fps;
    // Two seconds of sound outlast the largest offset, one second, plus the 256 frames rendered.
    rt::Channel ch = mixer.play(ramp(c.rate * 2), offset, "strip");
    EXPECT_EQ(mixer.position(ch), offset) << c.name;
    auto out = render(mixer, 256);
    for (int i = 0; i < 256; ++i) {
      ASSERT_FLOAT_EQ(out[static_cast<size_t>(i)], rampAt(offset + i)) << c.name << " at frame " << i;
    }
    EXPECT_EQ(mixer.position(ch), offset + 256) << c.name;
  }
}

TEST(Mixer, NegativeOffsetIsLeadInSilence) {
  rt::Mixer mixer;
  // Ten frames of silence come first, so output frame 10 carries sample 0. Only ten of the 100
  // samples are used after 20 frames, and the voice is still playing.
  rt::Channel ch = mixer.play(ramp(100), -10, "x");
  auto out = render(mixer, 20);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(out[static_cast<size_t>(i)], 0.0f) << i;
  for (int i = 10; i < 20; ++i) EXPECT_FLOAT_EQ(out[static_cast<size_t>(i)], rampAt(i - 10)) << i;
  EXPECT_TRUE(mixer.isPlaying(ch));
}

TEST(Mixer, VoiceIsReleasedAtItsEndAndTheRestIsSilence) {
  rt::Mixer mixer;
  rt::Channel ch = mixer.play(ramp(300), 0, "short");
  // 300 samples are one full buffer and 44 more, so the second buffer holds samples 256 to 299 in
  // its frames 0 to 43.
  auto out = render(mixer, 256);
  EXPECT_TRUE(mixer.isPlaying(ch));
  out = render(mixer, 256);
  EXPECT_FALSE(mixer.isPlaying(ch));
  EXPECT_FALSE(mixer.isTagPlaying("short"));
  EXPECT_FLOAT_EQ(out[43], rampAt(299));
  for (int i = 44; i < 256; ++i) ASSERT_EQ(out[static_cast<size_t>(i)], 0.0f) << i;
  // Started past its end, a voice ends at the next buffer without a sound.
  rt::Channel late = mixer.play(ramp(300), 500, "late");
  for (float s : render(mixer, 16)) ASSERT_EQ(s, 0.0f);
  EXPECT_FALSE(mixer.isPlaying(late));
  // Silent frames count too: 256 * 2 + 16 = 528.
  EXPECT_EQ(mixer.renderedFrames(), 256 * 2 + 16);
}

TEST(Mixer, StereoCarriesTheSameSignalOnBothChannelsAndVoicesSum) {
  rt::Mixer mixer;
  mixer.play(ramp(5000), 0, "a");
  mixer.play(ramp(5000, 2.0f), 100, "b");
  const int frames = 3000;  // longer than the mixer's internal piece
  auto out = render(mixer, frames, 2);
  for (int i = 0; i < frames; ++i) {
    // Frame 0 is 0.00001 + 2 * 0.00101 = 0.00203. The largest sum stays below 0.1, so clamping
    // plays no part, and both sounds last longer than the 3000 frames.
    const float expected = rampAt(i) + 2.0f * rampAt(i + 100);
    ASSERT_FLOAT_EQ(out[static_cast<size_t>(2 * i)], expected) << "left at " << i;
    ASSERT_FLOAT_EQ(out[static_cast<size_t>(2 * i + 1)], expected) << "right at " << i;
  }
}

TEST(Mixer, LoudSumIsClampedToFullScale) {
  rt::Mixer mixer;
  auto loud = std::make_shared<rt::DecodedSound>(std::vector<float>(64, 0.8f));
  mixer.play(loud);
  mixer.play(loud);
  auto quiet = std::make_shared<rt::DecodedSound>(std::vector<float>(64, -0.8f));
  // The sum is 1.6 before clamping. These 64 frames also use up both loud voices, so the next
  // render hears the negative pair alone.
  for (float s : render(mixer, 64)) ASSERT_EQ(s, 1.0f);
  mixer.play(quiet);
  mixer.play(quiet);
  for (float s : render(mixer, 64)) ASSERT_EQ(s, -1.0f);
}

TEST(Mixer, UndecodedPartOfAStreamIsSilenceAndTheVoiceKeepsTime) {
  rt::Mixer mixer;
  auto sound = std::make_shared<PartialSound>(10000, 100);
  rt::Channel ch = mixer.play(sound, 40, "stream");
  EXPECT_EQ(sound->prefetched, 40) << "play() should ask the sound to decode from its start offset";
  auto out = render(mixer, 128);
  // Samples 40 to 99 are decoded, which fills 60 frames; the other 68 are silent but still move
  // the position.
  for (int i = 0; i < 60; ++i) ASSERT_FLOAT_EQ(out[static_cast<size_t>(i)], rampAt(40 + i)) << i;
  for (int i = 60; i < 128; ++i) ASSERT_EQ(out[static_cast<size_t>(i)], 0.0f) << i;
  EXPECT_EQ(mixer.position(ch), 40 + 128) << "the voice should stay in step with its timeline";
}

TEST(Mixer, PlayAndStopFromAnotherThreadWhileRendering) {
  // The audio thread renders while the app thread starts and stops voices; run
  // under the sanitizers this shows races on the voice table.
  rt::Mixer mixer(48000, 8);
  auto sound = ramp(2000);
  std::atomic<bool> done{false};
  std::thread audio([&] {
    std::vector<float> out(512);
    while (!done) mixer.render(out.data(), 256, 2);
  });
  for (int i = 0; i < 2000; ++i) {
    // Up to 50 plays fall between two stopAll calls, more than the 8 slots, so voices can also be
    // replaced while the other thread renders.
    rt::Channel ch = mixer.play(sound, i % 500, "t");
    if (i % 3 == 0) mixer.stop(ch);
    if (i % 50 == 0) mixer.stopAll();
  }
  done = true;
  audio.join();
  // Called after the join, so nothing else touches the mixer when the final state is checked.
  mixer.stopAll();
  EXPECT_FALSE(mixer.anyPlaying());
}

}  // namespace
