#include "platform/desktop/SdlCapture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "VoiceFixtures.h"
#include "platform/voice/CaptureMonitor.h"
#include "platform/voice/VoiceComparison.h"
#include "support/TempDir.h"

namespace {
using namespace fixtures;

// SDL's disk driver stands in for the microphone: it reads raw samples in the
// device's format from SDL_DISKAUDIOFILEIN, then silence once the file ends.
class DiskCapture {
 public:
  explicit DiskCapture(const std::vector<float>& samples) {
    std::ofstream out(in_, std::ios::binary);
    for (float s : samples) {
      const auto v = static_cast<int16_t>(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
      const char bytes[2] = {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)};
      out.write(bytes, 2);
    }
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILEIN", in_.c_str(), 1);
    setenv("SDL_DISKAUDIOFILE", (dir_.path() / "out.raw").c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    started_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  }
  ~DiskCapture() {
    if (started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  bool started() const { return started_; }

 private:
  testing_support::TempDir dir_;
  std::string in_ = (dir_.path() / "in.raw").string();
  bool started_ = false;
};

// Listens as the record button does, until the monitor stops the capture.
struct Heard {
  std::vector<float> samples;
  rt::CaptureMonitor::Stop stop = rt::CaptureMonitor::Stop::No;
};

Heard listen(rt::Capture& capture, size_t limit) {
  Heard heard;
  rt::CaptureMonitor monitor(kVoiceRate, limit);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (monitor.stopped() == rt::CaptureMonitor::Stop::No && std::chrono::steady_clock::now() < deadline) {
    const size_t before = heard.samples.size();
    capture.take(heard.samples, 0);
    monitor.feed(heard.samples.data() + before, heard.samples.size() - before);
    SDL_Delay(1);
  }
  heard.samples.resize(std::min(heard.samples.size(), monitor.samplesTaken()));
  heard.stop = monitor.stopped();
  return heard;
}

TEST(SdlCapture, TheDiskDriverFeedsACaptureThatStopsOnTheQuietAfterTheWord) {
  auto reciter = packRecording("_read20_1");
  auto words = packWords("_read20_1", 0, 100000);
  DiskCapture disk(padded(reciter, 300, 0));
  ASSERT_TRUE(disk.started()) << SDL_GetError();
  std::string problem;
  auto capture = rt::openSdlCapture(kVoiceRate, problem);
  ASSERT_TRUE(capture) << problem;
  Heard heard = listen(*capture, reciter.size() * 3);
  EXPECT_EQ(heard.stop, rt::CaptureMonitor::Stop::QuietAfterSpeech);
  EXPECT_EQ(capture->problem(), "");
  auto out = rt::compareVoices(reciter, words, heard.samples, kVoiceRate);
  ASSERT_TRUE(out.heard);
  ASSERT_EQ(out.words.size(), 2u);
  for (const auto& w : out.words) {
    EXPECT_EQ(w.length, rt::WordLength::AsLong) << w.name << " " << w.lengthRatio;
    EXPECT_FALSE(w.parts) << w.name;
  }
}

TEST(SdlCapture, SilenceRunsToTheLimitAndNothingIsHeard) {
  DiskCapture disk(silence(200));
  ASSERT_TRUE(disk.started()) << SDL_GetError();
  std::string problem;
  auto capture = rt::openSdlCapture(kVoiceRate, problem);
  ASSERT_TRUE(capture) << problem;
  const size_t limit = kVoiceRate * 2;
  Heard heard = listen(*capture, limit);
  EXPECT_EQ(heard.stop, rt::CaptureMonitor::Stop::Limit);
  EXPECT_EQ(heard.samples.size(), limit);
  EXPECT_FALSE(rt::compareVoices(packRecording("_read20_1"), {}, heard.samples, kVoiceRate).heard);
}

TEST(SdlCapture, WithoutSdlAudioThereIsNoMicrophone) {
  ASSERT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  std::string problem;
  EXPECT_FALSE(rt::openSdlCapture(kVoiceRate, problem));
  EXPECT_NE(problem.find("no microphone"), std::string::npos) << problem;
}

}  // namespace
