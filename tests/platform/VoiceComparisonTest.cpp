#include <gtest/gtest.h>

#include "VoiceFixtures.h"
#include "platform/voice/CaptureMonitor.h"
#include "platform/voice/VoiceComparison.h"

namespace {
using namespace fixtures;

// A reciter's two-word phrase from the pack, and its timings.
struct Reciter {
  std::vector<float> clip = packRecording("_read20_1");
  std::vector<rt::VoiceWord> words = packWords("_read20_1", 0, 100000);
};

rt::VoiceComparison compare(const Reciter& r, const std::vector<float>& attempt) {
  return rt::compareVoices(r.clip, r.words, attempt, kVoiceRate);
}

TEST(VoiceComparison, TheReciterOwnClipIsAsLongEverywhereAndPartsNowhere) {
  Reciter r;
  ASSERT_EQ(r.words.size(), 2u);
  // As a capture holds it: late start, a pause after, and a quieter microphone.
  for (float gain : {1.0f, 0.3f}) {
    auto out = compare(r, padded(scaled(r.clip, gain), 400, 900));
    ASSERT_TRUE(out.heard);
    ASSERT_EQ(out.words.size(), 2u);
    for (const auto& w : out.words) {
      SCOPED_TRACE(w.name + " at gain " + std::to_string(gain));
      EXPECT_EQ(w.length, rt::WordLength::AsLong);
      EXPECT_NEAR(w.lengthRatio, 1.0, 0.1);
      EXPECT_FALSE(w.quieter);
      EXPECT_FALSE(w.parts);
    }
    EXPECT_EQ(out.partsMost, -1);
    EXPECT_EQ(out.summary().find("parts"), std::string::npos) << out.summary();
    // The silence around it is trimmed: the attempt is no longer than the reciter's.
    EXPECT_NEAR(static_cast<double>(out.attempt.size()), static_cast<double>(out.reciter.size()), kVoiceRate * 0.05);
  }
}

TEST(VoiceComparison, ASlowerAttemptIsLongerOnEveryWordAndItsWordsLieWhereItSaysThem) {
  Reciter r;
  auto out = compare(r, padded(slowed(r.clip, 1.5), 300, 900));
  ASSERT_TRUE(out.heard);
  ASSERT_EQ(out.words.size(), 2u);
  for (const auto& w : out.words) {
    SCOPED_TRACE(w.name);
    EXPECT_EQ(w.length, rt::WordLength::Longer);
    EXPECT_NEAR(w.lengthRatio, 1.5, 0.15);
    EXPECT_FALSE(w.parts);
  }
  // The second word starts half as late again in the attempt as in the reciter's clip.
  const auto& second = out.words[1];
  EXPECT_NEAR(second.attemptStartMs, second.reciterStartMs * 1.5, 60);
  EXPECT_NEAR(second.attemptEndMs, second.reciterEndMs * 1.5, 60);
  EXPECT_NE(out.summary().find("w1 longer 1."), std::string::npos) << out.summary();
}

TEST(VoiceComparison, AFasterAttemptIsShorter) {
  Reciter r;
  auto out = compare(r, padded(slowed(r.clip, 0.6), 300, 900));
  ASSERT_EQ(out.words.size(), 2u);
  for (const auto& w : out.words) EXPECT_EQ(w.length, rt::WordLength::Shorter) << w.name << " " << w.lengthRatio;
}

TEST(VoiceComparison, OtherWordsOfTheSameLengthPartSomewhereAndSayWhere) {
  Reciter r;
  for (const char* other : {"_read20_4", "_read20_5", "_read20_6", "_read27_1"}) {
    SCOPED_TRACE(other);
    auto out = compare(r, padded(packRecording(other), 300, 900));
    ASSERT_TRUE(out.heard);
    ASSERT_GE(out.partsMost, 0) << out.summary();
    const auto& most = out.words[static_cast<size_t>(out.partsMost)];
    EXPECT_TRUE(most.parts);
    EXPECT_GE(out.partsMostReciterMs, most.reciterStartMs);
    EXPECT_LT(out.partsMostReciterMs, most.reciterEndMs);
    EXPECT_NE(out.summary().find("parts-most " + most.name), std::string::npos) << out.summary();
  }
}

TEST(VoiceComparison, NothingAboveTheBackgroundIsNothingHeard) {
  Reciter r;
  struct Case {
    const char* name;
    std::vector<float> attempt;
  } cases[] = {
      {"silence", silence(3000)},
      {"loud steady noise", noise(3000, 0.3f)},
      {"faint noise", noise(3000, 0.003f)},
      {"a voice too faint to be anything but hiss", padded(scaled(r.clip, 0.0005f), 300, 900)},
      {"nothing at all", {}},
  };
  for (const Case& c : cases) {
    auto out = compare(r, c.attempt);
    EXPECT_FALSE(out.heard) << c.name;
    EXPECT_TRUE(out.words.empty()) << c.name;
    EXPECT_EQ(out.summary(), "nothing heard") << c.name;
  }
}

TEST(VoiceComparison, LevellingEvensOutTheMicrophoneButAWhisperStaysQuieter) {
  Reciter r;
  auto levelled = compare(r, padded(scaled(r.clip, 0.1f), 300, 900));
  EXPECT_NEAR(levelled.gainDb, 20.0, 1.5);
  for (const auto& w : levelled.words) EXPECT_FALSE(w.quieter) << w.name;

  // Lifting a whisper to the reciter's loudness would lift the room's hiss with it.
  auto whisper = compare(r, padded(scaled(r.clip, 0.02f), 300, 900));
  ASSERT_TRUE(whisper.heard);
  EXPECT_NEAR(whisper.gainDb, rt::kMostGainDb, 0.01);
  for (const auto& w : whisper.words) EXPECT_TRUE(w.quieter) << w.name;
  EXPECT_NE(whisper.summary().find("quieter"), std::string::npos);
}

TEST(VoiceComparison, OneWordSaidSofterIsTheQuieterOne) {
  Reciter r;
  std::vector<float> attempt = r.clip;
  const size_t secondFrom = static_cast<size_t>(r.words[1].startMs) * kVoiceRate / 1000;
  for (size_t i = secondFrom; i < attempt.size(); ++i) attempt[i] *= 0.25f;
  auto out = compare(r, padded(attempt, 300, 900));
  ASSERT_EQ(out.words.size(), 2u);
  EXPECT_FALSE(out.words[0].quieter) << out.words[0].levelDb;
  EXPECT_TRUE(out.words[1].quieter) << out.words[1].levelDb;
}

TEST(VoiceComparison, WithoutTimingsTheWholeClipIsOneWord) {
  Reciter r;
  auto out = rt::compareVoices(r.clip, {}, padded(slowed(r.clip, 1.5), 300, 900), kVoiceRate);
  ASSERT_EQ(out.words.size(), 1u);
  EXPECT_EQ(out.words[0].name, "word");
  EXPECT_EQ(out.words[0].length, rt::WordLength::Longer);
}

TEST(CaptureMonitor, StopsOnASecondOfQuietAfterSpeechOrAtItsLimit) {
  Reciter r;
  const size_t limit = r.clip.size() * 3;
  struct Case {
    const char* name;
    std::vector<float> capture;
    rt::CaptureMonitor::Stop stop;
    bool heard;
    size_t stoppedNear;  // samples taken when it stopped
  } cases[] = {
      // The phrase ends about 1.33 s in, padded by 0.5 s before.
      {"a phrase and then quiet", padded(r.clip, 500, 3000), rt::CaptureMonitor::Stop::QuietAfterSpeech, true,
       static_cast<size_t>((500 + 1332 + 1000) * kVoiceRate / 1000)},
      {"quiet at first does not stop it", padded(r.clip, 1500, 3000), rt::CaptureMonitor::Stop::QuietAfterSpeech, true,
       static_cast<size_t>((1500 + 1332 + 1000) * kVoiceRate / 1000)},
      {"silence only", silence(10000), rt::CaptureMonitor::Stop::Limit, false, limit},
      {"noise only", noise(10000, 0.2f), rt::CaptureMonitor::Stop::Limit, false, limit},
      {"speech that never pauses",
       [&] {
         std::vector<float> on;
         while (on.size() < limit * 2) on.insert(on.end(), r.clip.begin() + 1600, r.clip.begin() + 20000);
         return on;
       }(),
       rt::CaptureMonitor::Stop::Limit, true, limit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rt::CaptureMonitor monitor(kVoiceRate, limit);
    // In device-sized pieces, as a capture arrives.
    for (size_t at = 0; at < c.capture.size() && monitor.stopped() == rt::CaptureMonitor::Stop::No; at += 512) {
      monitor.feed(c.capture.data() + at, std::min<size_t>(512, c.capture.size() - at));
    }
    EXPECT_EQ(monitor.stopped(), c.stop);
    EXPECT_EQ(monitor.heardSpeech(), c.heard);
    EXPECT_NEAR(static_cast<double>(monitor.samplesTaken()), static_cast<double>(c.stoppedNear), kVoiceRate * 0.15);
  }
}

}  // namespace
