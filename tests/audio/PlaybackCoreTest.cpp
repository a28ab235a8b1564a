#include <gtest/gtest.h>

#include "platform/SoundAsset.h"
#include "support/AppFixture.h"

using testing_support::AppFixture;
using testing_support::BookPlan;

namespace {

class PlaybackCore : public AppFixture {};

TEST_F(PlaybackCore, OnTheStartScreenStopAllLeavesStripsWhereTheyAre) {
  launch();
  auto* alphabet = root_->child<rt::Clip>("mcAlifBaTaSnd");
  ASSERT_NE(alphabet, nullptr);
  alphabet->gotoAndPlay("_1");
  rt::SoundAsset asset("fehrist");
  vt::VelmiTorvel::SndChannel = asset.play();
  wait(100);
  ASSERT_TRUE(mixer_.anyPlaying());
  // Read right before stopping, with no wait in between, so an equal frame afterwards means the
  // playhead was not moved.
  int frameBefore = alphabet->currentFrame();
  vt::VelmiTorvel::stopAllSound();
  EXPECT_FALSE(mixer_.anyPlaying());
  EXPECT_EQ(alphabet->currentFrame(), frameBefore);
  EXPECT_TRUE(alphabet->isPlaying()) << "stop-all silences a strip without stopping its playhead";
}

// Unlike on the start screen, stopping here sends strips back to frame 1, the alphabet strip on
// the root included.
TEST_F(PlaybackCore, OnTheMainScreenStopAllResetsTheBookStripsAndHidesPause) {
  openMainScreen();
  book()->gotoAndStop(BookPlan::kLessonPage);
  auto* s1 = book()->child<rt::Clip>("mcSound1");
  auto* s2 = book()->child<rt::Clip>("mcSound2");
  auto* alphabet = root_->child<rt::Clip>("mcAlifBaTaSnd");
  ASSERT_TRUE(s1 && s2 && alphabet);
  s1->gotoAndPlay("_2");
  alphabet->gotoAndPlay("_1");
  wait(50);
  EXPECT_TRUE(visible("btnPause")) << "the pause button shows while something is audible";
  vt::VelmiTorvel::stopAllSound();
  EXPECT_EQ(s1->currentFrame(), 1);
  EXPECT_FALSE(s1->isPlaying());
  EXPECT_EQ(s2->currentFrame(), 1);
  EXPECT_EQ(alphabet->currentFrame(), 1);
  EXPECT_FALSE(visible("btnPause"));
  EXPECT_FALSE(mixer_.anyPlaying());
}

TEST_F(PlaybackCore, StopAllOnAPageWithoutStripsRaisesNothing) {
  openMainScreen();
  book()->gotoAndStop(3);
  // None of the strips is there to reset, so each has to be passed over without an error and
  // without leaving the page.
  vt::VelmiTorvel::stopAllSound();
  EXPECT_EQ(page(), 3);
}

TEST_F(PlaybackCore, SecondStandaloneRecordingSilencesTheFirst) {
  openMainScreen();
  rt::SoundAsset a("fehrist"), b("fehrist");
  vt::VelmiTorvel::stopAllSound();
  // Both recordings carry the same name, so only their channels tell them apart. The first is
  // copied because SndChannel is overwritten by the second.
  rt::Channel first = vt::VelmiTorvel::SndChannel = a.play();
  vt::VelmiTorvel::stopAllSound();
  rt::Channel second = vt::VelmiTorvel::SndChannel = b.play();
  EXPECT_FALSE(mixer_.isPlaying(first));
  EXPECT_TRUE(mixer_.isPlaying(second));
  EXPECT_EQ(vt::VelmiTorvel::SndChannel, second);
}

TEST_F(PlaybackCore, LoopToggleFlipsOnEachTapAndStartsOnWithEveryMainScreen) {
  openMainScreen();
  auto* toggle = root_->child<rt::Clip>("mcLoop");
  ASSERT_NE(toggle, nullptr);
  EXPECT_TRUE(vt::VelmiTorvel::LOOPING);
  tap(toggle);
  wait(100);
  EXPECT_EQ(toggle->currentFrame(), 2);
  EXPECT_FALSE(vt::VelmiTorvel::LOOPING);
  tap(toggle);
  wait(100);
  EXPECT_EQ(toggle->currentFrame(), 1);
  EXPECT_TRUE(vt::VelmiTorvel::LOOPING);
  // Leaves looping off before going back, so that finding it on again shows the new main screen
  // has set it.
  tap(toggle);
  wait(100);
  EXPECT_FALSE(vt::VelmiTorvel::LOOPING);
  runtime_->keyDown(rt::Key::Back);  // to the start screen
  tap(root_->getChildByName("mcPlay"));
  wait(100);
  EXPECT_TRUE(vt::VelmiTorvel::LOOPING);
}

TEST_F(PlaybackCore, LoopTapStopsNoSound) {
  openMainScreen();
  rt::SoundAsset a("fehrist");
  // The channel is held only here and not in SndChannel; a tap on the toggle must leave even such
  // a sound alone.
  rt::Channel c = a.play();
  tap(root_->getChildByName("mcLoop"));
  wait(100);
  EXPECT_TRUE(mixer_.isPlaying(c));
}

TEST_F(PlaybackCore, PauseResetsTheStripsAndSilencesEverything) {
  openMainScreen();
  book()->gotoAndStop(BookPlan::kLessonPage);
  auto* s1 = book()->child<rt::Clip>("mcSound1");
  s1->gotoAndPlay("_1");
  wait(100);
  ASSERT_TRUE(visible("btnPause"));
  tap(root_->getChildByName("btnPause"));
  // Pausing keeps no position: the strip returns to frame 1 and is not held where it was.
  EXPECT_EQ(s1->currentFrame(), 1);
  EXPECT_FALSE(mixer_.anyPlaying());
  EXPECT_FALSE(visible("btnPause"));
}

TEST_F(PlaybackCore, FrameStrSurvivesPageAndScreenChanges) {
  openMainScreen();
  vt::VelmiTorvel::FRAME_STR = "_7";
  // Turns a page, then leaves through Back twice. The held label is static and nothing on this way
  // may reset it.
  tap(root_->getChildByName("btnNext"));
  runtime_->keyDown(rt::Key::Back);
  runtime_->keyDown(rt::Key::Back);
  EXPECT_EQ(vt::VelmiTorvel::FRAME_STR, "_7");
}

}  // namespace
