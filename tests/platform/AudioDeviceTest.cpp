#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/AudioFixtures.h"
#include "platform/desktop/AudioDevice.h"
#include "platform/sound/Mixer.h"
#include "support/Eventually.h"
#include "support/Lines.h"

namespace {

using testing_support::eventually;

// SDL's disk driver writes what the device plays to a file, with a 1 ms pause
// per buffer instead of real time. The device asks for float stereo, and the
// disk driver takes the format it is asked for.
struct DiskOutput {
  fixtures::TempDir dir{"audio-device"};
  std::filesystem::path file = dir / "out.raw";
  DiskOutput() {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
  }
  ~DiskOutput() { setenv("SDL_AUDIODRIVER", "dummy", 1); }

  int64_t framesWritten() const {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    return ec ? 0 : static_cast<int64_t>(size / (2 * sizeof(float)));
  }
  // The device plays on SDL's audio thread.
  bool waitForFrames(int64_t frames) const {
    return eventually([&] { return framesWritten() >= frames; });
  }
  std::vector<float> samples() const {
    std::ifstream in(file, std::ios::binary);
    std::vector<float> data(static_cast<size_t>(framesWritten() * 2));
    in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size() * sizeof(float)));
    data.resize(static_cast<size_t>(in.gcount()) / sizeof(float));
    return data;
  }
};

TEST(AudioDevice, OpensAtTheAskedRateWithShortBuffersAndRunsSilentUntilAMixerIsAttached) {
  DiskOutput disk;
  rt::AudioDevice device;
  ASSERT_TRUE(device.open(48000, 512)) << SDL_GetError();
  EXPECT_EQ(device.sampleRate(), 48000);
  EXPECT_LE(device.bufferFrames(), 512);
  EXPECT_EQ(device.channels(), 2);
  ASSERT_TRUE(disk.waitForFrames(device.bufferFrames() * 8)) << "the device should run from the start";
  device.close();
  for (float s : disk.samples()) ASSERT_EQ(s, 0.0f);
  EXPECT_FALSE(device.isOpen());
}

TEST(AudioDevice, ASoundStartedOnTheMixerIsInTheFileWithinABuffer) {
  DiskOutput disk;
  rt::AudioDevice device;
  ASSERT_TRUE(device.open(48000, 256)) << SDL_GetError();
  const int buffer = device.bufferFrames();
  rt::Mixer mixer(device.sampleRate());
  device.attach(&mixer);
  ASSERT_TRUE(disk.waitForFrames(buffer * 20));

  // A steady level, easy to find in the output.
  auto level = std::make_shared<rt::DecodedSound>(std::vector<float>(48000, 0.25f));
  const int64_t before = disk.framesWritten();
  rt::Channel channel = mixer.play(level, 0, "level");
  ASSERT_TRUE(disk.waitForFrames(before + buffer * 10));
  mixer.stop(channel);
  device.attach(nullptr);
  device.close();

  const std::vector<float> out = disk.samples();
  int64_t first = -1;
  for (size_t i = 0; i + 1 < out.size(); i += 2) {
    if (out[i] != 0.0f) {
      first = static_cast<int64_t>(i / 2);
      break;
    }
  }
  ASSERT_GE(first, 0) << "the sound never reached the device";
  EXPECT_GE(first, before) << "sound before it was started";
  // The buffer being handed over when play() ran may already be mixed; the
  // one after it carries the sound.
  EXPECT_LE(first, before + 2 * buffer) << "the sound started " << first - before << " frames after play()";
  EXPECT_FLOAT_EQ(out[static_cast<size_t>(first) * 2], 0.25f);
  EXPECT_FLOAT_EQ(out[static_cast<size_t>(first) * 2 + 1], 0.25f) << "both channels carry the sound";
}

TEST(AudioDevice, RunsOnTheDummyDriverToo) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  rt::AudioDevice device;
  ASSERT_TRUE(device.open()) << SDL_GetError();
  rt::Mixer mixer(device.sampleRate());
  device.attach(&mixer);
  mixer.play(std::make_shared<rt::DecodedSound>(std::vector<float>(4800, 0.1f)));
  // SDL's audio thread pulls the mixer at the dummy driver's own pace.
  const bool rendered = eventually([&] { return mixer.renderedFrames() > 0; });
  device.attach(nullptr);
  device.close();
  EXPECT_TRUE(rendered) << "the callback should have rendered the mixer";
}

/// The lines a call wrote to stderr, the file descriptor itself: the sound
/// libraries SDL loads write there, not through SDL's log.
template <class F>
std::vector<std::string> stderrLines(F&& call) {
  ::testing::internal::CaptureStderr();
  call();
  return testing_support::splitLines(::testing::internal::GetCapturedStderr());
}

TEST(AudioDevice, TriesTheDriversQuietlyAndSaysOneLineWhenNoneWorks) {
  struct Restore {
    ~Restore() { setenv("SDL_AUDIODRIVER", "dummy", 1); }
  } restore;
  // Left to choose, it tries the real drivers; on a machine without sound
  // every one fails, and the libraries behind them must not be heard.
  unsetenv("SDL_AUDIODRIVER");
  rt::AudioDevice device;
  bool opened = false;
  std::vector<std::string> lines = stderrLines([&] { opened = device.open(); });
  if (opened) {
    EXPECT_TRUE(lines.empty()) << "a device opened, yet something was printed: " << lines[0];
  } else {
    ASSERT_EQ(lines.size(), 1u) << "more than the one line, first: " << lines[0] << "\nsecond: " << lines[1];
    EXPECT_NE(lines[0].find("running silent"), std::string::npos) << lines[0];
  }
  device.close();

  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  lines = stderrLines([&] { opened = device.open(); });
  EXPECT_FALSE(opened);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("no-such-driver"), std::string::npos)
      << "the line does not name the driver asked for: " << lines[0];
}

}  // namespace
