#include "platform/storage/VoiceRecordings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>

#include "support/ScopedLogCapture.h"
#include "support/TempDir.h"

namespace {

std::vector<float> tone(size_t samples, float amplitude) {
  std::vector<float> out(samples);
  for (size_t i = 0; i < samples; ++i) out[i] = amplitude * std::sin(static_cast<float>(i) * 0.05f);
  return out;
}

std::string bytesOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(VoiceRecordings, KeepsTheLastAttemptOfEachWord) {
  testing_support::TempDir dir;
  rt::VoiceRecordings kept(dir.path() / "recordings");
  ASSERT_TRUE(kept.keep("rec_ab_snd_94 _3", tone(1600, 0.5f), 16000));
  ASSERT_TRUE(kept.keep("rec_ab_snd_94 _3", tone(800, 0.25f), 16000));
  EXPECT_EQ(kept.count(), 1);

  // Read back by another run, as after a restart.
  rt::VoiceRecordings again(dir.path() / "recordings");
  auto attempt = again.load("rec_ab_snd_94 _3");
  ASSERT_TRUE(attempt);
  EXPECT_EQ(attempt->sampleRate, 16000);
  std::vector<float> expected = tone(800, 0.25f);
  ASSERT_EQ(attempt->samples.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) ASSERT_NEAR(attempt->samples[i], expected[i], 1.0 / 16384) << i;
  EXPECT_FALSE(again.load("rec_ab_snd_94 _4"));
}

TEST(VoiceRecordings, TheOldestGoWhenTheFolderIsFull) {
  testing_support::TempDir dir;
  // Room for three attempts of 1000 samples (2 kB and a header each), not four.
  rt::VoiceRecordings kept(dir.path(), 3 * 2100);
  for (const char* word : {"one", "two", "three", "four"}) ASSERT_TRUE(kept.keep(word, tone(1000, 0.3f), 16000));
  EXPECT_EQ(kept.count(), 3);
  EXPECT_LE(kept.totalBytes(), 3u * 2100);
  EXPECT_FALSE(std::filesystem::exists(kept.fileOf("one")));
  for (const char* word : {"two", "three", "four"}) EXPECT_TRUE(kept.load(word)) << word;
  // One attempt larger than the whole folder is refused, and nothing else is lost.
  std::string problem;
  EXPECT_FALSE(kept.keep("long", tone(4000, 0.3f), 16000, &problem));
  EXPECT_FALSE(problem.empty());
  EXPECT_EQ(kept.count(), 3);
}

TEST(VoiceRecordings, ADamagedAttemptIsSetAsideAndNotCounted) {
  struct Case {
    const char* name;
    std::function<std::string(std::string)> damage;
  } cases[] = {
      {"cut short", [](std::string b) { return b.substr(0, b.size() / 2); }},
      {"a sample changed",
       [](std::string b) {
         b[b.size() - 3] ^= 0x55;
         return b;
       }},
      {"another program's file", [](std::string) { return std::string("RIFF....WAVEfmt "); }},
      {"empty", [](std::string) { return std::string(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir dir;
    {
      rt::VoiceRecordings kept(dir.path());
      ASSERT_TRUE(kept.keep("word", tone(500, 0.3f), 16000));
      ASSERT_TRUE(kept.keep("other", tone(500, 0.3f), 16000));
    }
    const auto file = rt::VoiceRecordings(dir.path()).fileOf("word");
    writeBytes(file, c.damage(bytesOf(file)));
    testing_support::ScopedLogCapture log;
    rt::VoiceRecordings kept(dir.path());
    EXPECT_EQ(kept.count(), 1);
    EXPECT_FALSE(kept.load("word"));
    EXPECT_TRUE(kept.load("other"));
    EXPECT_FALSE(std::filesystem::exists(file));
    int asideFiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      asideFiles += entry.path().filename().string().find("corrupt") != std::string::npos;
    EXPECT_EQ(asideFiles, 1);
    EXPECT_NE(log.all().find("set aside"), std::string::npos) << log.all();
  }
}

TEST(VoiceRecordings, RemovingAllEmptiesTheFolderOfAttemptsOnly) {
  testing_support::TempDir dir;
  writeBytes(dir.path() / "notes.txt", "the learner's own file");
  rt::VoiceRecordings kept(dir.path());
  ASSERT_TRUE(kept.keep("a", tone(300, 0.3f), 16000));
  ASSERT_TRUE(kept.keep("b", tone(300, 0.3f), 16000));
  EXPECT_EQ(kept.removeAll(), 2);
  EXPECT_EQ(kept.count(), 0);
  EXPECT_EQ(rt::VoiceRecordings(dir.path()).count(), 0);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "notes.txt"));
}

}  // namespace
