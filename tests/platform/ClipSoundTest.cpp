#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "platform/sound/Mixer.h"
#include "support/TempDir.h"

using namespace rt;
using namespace core_fixture;

namespace {

constexpr int kRate = 24000;  // 1000 samples per frame at 24 fps

// A strip on the stage: root "page" holding "mcSound", 20 frames, a recording
// laid from frame 2, labels on 5 and 12, an end script on 8 that stops it.
class ClipSoundTest : public CoreTest {
 protected:
  Mixer mixer{kRate};
  std::vector<std::string> effects;
  std::shared_ptr<Clip> strip;
  // 15 frames of sound; laid from frame 2 it covers frames 2 to 16 of the strip's 20, which leaves
  // silent frames at both ends to test.
  std::shared_ptr<const Sound> recording = std::make_shared<DecodedSound>(std::vector<float>(15 * 1000, 0.1f));

  void SetUp() override {
    CoreTest::SetUp();
    runtime->setMixer(&mixer);
    runtime->setEffectSink([this](const std::string& line) { effects.push_back(line); });
    library.addSymbol(clip("strip", 20, {}, {{"seg", 5}, {"late", 12}}));
    library.addSymbol(clip("page", 1, {place("mcSound", "strip")}));
    auto page = show("page");
    strip = std::static_pointer_cast<Clip>(page->getChildByName("mcSound")->shared_from_this());
    // A clip with several frames plays as soon as it is shown. Stopping it before the recording is
    // attached lets every test begin on frame 1, silent.
    strip->stop();
    strip->setRecording(recording, 2);
    // The script holds a raw pointer: a shared_ptr stored inside the clip's own script would keep
    // the clip alive for good.
    strip->addFrameScript(8, [s = strip.get()] { s->stop(); });
  }
};

}  // namespace

TEST_F(ClipSoundTest, PlayCommandsStartTheRecordingAtThePlayheadsFrame) {
  strip->gotoAndPlay("seg");
  ASSERT_TRUE(strip->recordingActive());
  EXPECT_EQ(mixer.position(strip->recordingChannel()), 3 * 1000) << "(5 - 2) frames of 1000 samples";
  EXPECT_TRUE(mixer.isTagPlaying("mcSound")) << "the voice is tagged with the clip's path";
  EXPECT_EQ(effects, (std::vector<std::string>{"strip mcSound seg"}));

  strip->stop();
  EXPECT_FALSE(strip->recordingActive());
  EXPECT_FALSE(mixer.anyPlaying());

  effects.clear();
  strip->gotoAndStop(3);
  strip->play();
  EXPECT_EQ(mixer.position(strip->recordingChannel()), 1000);
  EXPECT_EQ(effects, (std::vector<std::string>{"strip mcSound 3"})) << "a frame without a label is named by number";
  strip->gotoAndStop(4);
  EXPECT_FALSE(mixer.anyPlaying()) << "a go-to that stops silences the recording";
}

TEST_F(ClipSoundTest, NoVoiceBeforeTheRecordingStartsOrPastItsEnd) {
  // The offset would be 1 - 2 = -1 frames here and 19 - 2 = 17 frames below, against the 15 there
  // are. Neither gives a voice, and a play without a voice writes no effect line.
  strip->gotoAndPlay(1);  // frame 1 lies before the recording's first frame
  EXPECT_TRUE(strip->isPlaying());
  EXPECT_FALSE(mixer.anyPlaying());
  strip->gotoAndPlay(19);  // 17 frames in, past the 15 the recording lasts
  EXPECT_FALSE(mixer.anyPlaying());
  EXPECT_TRUE(effects.empty());
}

TEST_F(ClipSoundTest, StopAllSilencesWithoutStoppingThePlayheadAndTheNextPlayResumes) {
  strip->gotoAndPlay("seg");
  // The three advances add up to 42, 83 and 125 ms, each bringing one more frame: 6, 7, then 8.
  runtime->advanceBy(42);  // one tick: frame 6
  mixer.stopAll();
  EXPECT_FALSE(strip->recordingActive());
  EXPECT_TRUE(strip->isPlaying()) << "stop-all does not stop the playhead";
  runtime->advanceBy(41);
  EXPECT_EQ(strip->currentFrame(), 7);
  EXPECT_FALSE(mixer.anyPlaying()) << "advancing alone does not bring the sound back";
  // The clip is already playing, so this call only has the missing voice to restore, at (7 - 2) *
  // 1000 samples.
  strip->play();
  ASSERT_TRUE(strip->recordingActive());
  EXPECT_EQ(mixer.position(strip->recordingChannel()), 5 * 1000) << "resumed at the playhead's frame 7";
  runtime->advanceBy(42);  // frame 8: its script stops the strip
  EXPECT_EQ(strip->currentFrame(), 8);
  EXPECT_FALSE(strip->recordingActive()) << "a stop in a frame script silences it at once";
}

TEST_F(ClipSoundTest, ReplayFromAnEndScriptWinsOverTheResetItCaused) {
  // The end script of frame 8 stops, silences everything (which resets the
  // strip to frame 1, whose script stops it) and plays again from "seg".
  strip->addFrameScript(1, [s = strip.get()] { s->stop(); });
  strip->addFrameScript(8, [this, s = strip.get()] {
    s->stop();
    mixer.stopAll();
    s->gotoAndStop(1);
    // The stop in frame 1's script must not take effect after this command, or the strip would end
    // up silent on "seg".
    s->gotoAndPlay("seg");
  });
  strip->gotoAndPlay("seg");
  effects.clear();
  // 126 ms holds three frames of 41.67 ms, so a single call runs through to the end script.
  runtime->advanceTo(runtime->now() + 3 * 42);  // frames 6, 7, 8
  EXPECT_EQ(strip->currentFrame(), 5);
  EXPECT_TRUE(strip->isPlaying());
  ASSERT_TRUE(strip->recordingActive());
  EXPECT_EQ(mixer.position(strip->recordingChannel()), 3 * 1000);
  EXPECT_EQ(effects, (std::vector<std::string>{"strip mcSound seg"})) << "one start, at the label";
}

TEST_F(ClipSoundTest, PlayingFromTheCurrentFrameKeepsARunningVoice) {
  strip->gotoAndPlay("seg");
  Channel first = strip->recordingChannel();
  strip->gotoAndPlay("seg");
  strip->play();
  EXPECT_EQ(strip->recordingChannel(), first) << "no restart while the voice runs";
  EXPECT_EQ(effects.size(), 1u);
}

TEST_F(ClipSoundTest, SymbolsBringTheirRecordingFromTheLibrary) {
  // A half-second WAV at the mixer's rate, laid along a symbol from frame 3.
  testing_support::TempDir dir("clipsound");
  const std::filesystem::path file = dir / "recording.wav";
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
  ASSERT_NE(out, nullptr);
  std::vector<float> samples(kRate / 2, 0.25f);
  sf_writef_float(out, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(out);

  library.setMixerRate(kRate);
  library.addSound({"rec_strip", file.string(), false});
  SymbolDef withSound = clip("voiced", 20, {}, {{"go", 5}});
  withSound.recording = "rec_strip";
  withSound.recordingFirstFrame = 3;
  library.addSymbol(withSound);
  SymbolDef missing = clip("unvoiced", 20);
  missing.recording = "no_such_sound";
  library.addSymbol(missing);

  auto voiced = show("voiced");
  ASSERT_TRUE(voiced->hasRecording());
  voiced->gotoAndPlay("go");
  ASSERT_TRUE(voiced->recordingActive());
  EXPECT_EQ(mixer.position(voiced->recordingChannel()), 2 * 1000);
  EXPECT_EQ(effects.back(), "strip / go") << "the root is named as scenarios name it";
  EXPECT_TRUE(mixer.isTagPlaying("")) << "while its voice carries the root's empty path";

  auto unvoiced = show("unvoiced");
  EXPECT_FALSE(unvoiced->hasRecording()) << "a missing asset leaves the timeline silent";
  unvoiced->gotoAndPlay(5);
  EXPECT_TRUE(unvoiced->isPlaying());
  EXPECT_FALSE(unvoiced->recordingActive());
}
