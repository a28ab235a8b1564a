#include <gtest/gtest.h>

#include <array>

#include "platform/content/SoundAsset.h"
#include "support/AppFixture.h"

using testing_support::AppFixture;
using testing_support::BookPlan;
using testing_support::clipSymbol;
using testing_support::place;

namespace {

// A strip of a catalogue class: four segments of 10 frames, "_k" on the first
// frame of segment k. Without a recording it is an indicator's silent strip.
rt::SymbolDef stripOf(const std::string& cls, const std::string& recording) {
  rt::SymbolDef d = clipSymbol(cls, 41);
  for (int k = 1; k <= 4; ++k) {
    // Appended, not "_" + a number: GCC 12 at -O3 warns of an overlap that cannot happen.
    std::string label = "_";
    label += std::to_string(k);
    d.labels.push_back({label, 10 * k - 8});
    d.scriptFrames.push_back(10 * k + 1);
  }
  d.recording = recording;
  d.recordingFirstFrame = 2;
  return d;
}

class PlaybackCore : public AppFixture {
 protected:
  static constexpr int kStripPage = 6;
  static constexpr std::array<const char*, 6> kBookStrips{"mcSound1", "mcSound2", "mcSound3",
                                                          "no1",      "chSnd",    "mcHeadSnd"};
  static constexpr std::array<const char*, 6> kLayoutStrips{"mcIndi", "mcIndi1",   "mcIndi2",
                                                            "mcInd",  "mcHeadSnd", "mcHeadSndIndicator"};

  /// Opens a page that holds every kind of strip a page can: the book's sound
  /// strips and heading highlight, and a layout with its own indicators and
  /// heading highlight.
  void openStripPage() {
    library_.addSymbol(stripOf("waalkat_112", "rec_strip"));
    library_.addSymbol(stripOf("NAMAZ_SND7indi_530", ""));
    library_.addSymbol(clipSymbol("HeadHighlight", 24));
    auto isHeading = [](std::string_view name) { return name.starts_with("mcHeadSnd"); };
    std::vector<rt::Placement> own;
    for (const char* name : kLayoutStrips) {
      own.push_back(place(name, isHeading(name) ? "HeadHighlight" : "NAMAZ_SND7indi_530", 1, 1));
    }
    library_.addSymbol(clipSymbol("stripLayout", 1, own));
    rt::SymbolDef bookDef = *library_.symbol("mcCon_18");
    bookDef.placements.push_back(place("layout", "stripLayout", kStripPage, kStripPage));
    for (const char* name : kBookStrips) {
      const char* cls = isHeading(name) ? "HeadHighlight" : "waalkat_112";
      bookDef.placements.push_back(place(name, cls, kStripPage, kStripPage));
    }
    library_.addSymbol(bookDef);
    openMainScreen();
    turnTo(kStripPage);
    wait(100);
  }
  rt::Clip* layoutStrip(const char* name) const {
    auto* layout = book()->child<rt::Container>("layout");
    return layout ? layout->child<rt::Clip>(name) : nullptr;
  }
  /// Every strip of the strip page, named as a scenario would.
  std::vector<std::pair<std::string, rt::Clip*>> pageStrips() const {
    std::vector<std::pair<std::string, rt::Clip*>> strips;
    for (const char* name : kBookStrips) strips.push_back({name, book()->child<rt::Clip>(name)});
    for (const char* name : kLayoutStrips) strips.push_back({std::string("layout/") + name, layoutStrip(name)});
    return strips;
  }
};

TEST_F(PlaybackCore, OnTheStartScreenStopAllLeavesStripsWhereTheyAre) {
  launch();
  auto* alphabet = root_->child<rt::Clip>("mcAlifBaTaSnd");
  ASSERT_NE(alphabet, nullptr);
  alphabet->gotoAndPlay("_1");
  rt::SoundAsset asset("fehrist");
  vt::VelmiTorvel::SndChannel = asset.play();
  wait(100);
  ASSERT_TRUE(mixer_.anyPlaying());
  int frameBefore = alphabet->currentFrame();
  vt::VelmiTorvel::stopAllSound();
  EXPECT_FALSE(mixer_.anyPlaying());
  EXPECT_EQ(alphabet->currentFrame(), frameBefore);
  EXPECT_TRUE(alphabet->isPlaying()) << "stop-all silences a strip without stopping its playhead";
}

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
  vt::VelmiTorvel::stopAllSound();
  EXPECT_EQ(page(), 3);
}

TEST_F(PlaybackCore, SecondStandaloneRecordingSilencesTheFirst) {
  openMainScreen();
  rt::SoundAsset a("fehrist"), b("fehrist");
  vt::VelmiTorvel::stopAllSound();
  rt::Channel first = vt::VelmiTorvel::SndChannel = a.play();
  vt::VelmiTorvel::stopAllSound();
  rt::Channel second = vt::VelmiTorvel::SndChannel = b.play();
  EXPECT_FALSE(mixer_.isPlaying(first));
  EXPECT_TRUE(mixer_.isPlaying(second));
  EXPECT_EQ(vt::VelmiTorvel::SndChannel, second);
}

TEST_F(PlaybackCore, LoopToggleFlipsOnEachTapAndStartsOnWithEveryMainScreen) {
  openMainScreen();
  turnTo(BookPlan::kLessonPage);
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
  tap(toggle);
  wait(100);
  EXPECT_FALSE(vt::VelmiTorvel::LOOPING);
  turnTo(1);
  runtime_->keyDown(rt::Key::Back);  // to the start screen
  tap(root_->getChildByName("mcPlay"));
  wait(100);
  EXPECT_TRUE(vt::VelmiTorvel::LOOPING);
}

TEST_F(PlaybackCore, LoopTapStopsNoSound) {
  openMainScreen();
  rt::SoundAsset a("fehrist");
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
  EXPECT_EQ(s1->currentFrame(), 1);
  EXPECT_FALSE(mixer_.anyPlaying());
  EXPECT_FALSE(visible("btnPause"));
}

TEST_F(PlaybackCore, PauseResetsEveryStripAndIndicatorOfThePage) {
  openStripPage();
  for (auto& [name, strip] : pageStrips()) {
    ASSERT_NE(strip, nullptr) << name;
    strip->gotoAndPlay(2);
  }
  wait(100);
  ASSERT_TRUE(visible("btnPause"));
  tap(root_->getChildByName("btnPause"));
  wait(500);
  for (auto& [name, strip] : pageStrips()) {
    EXPECT_EQ(strip->currentFrame(), 1) << name;
    EXPECT_FALSE(strip->isPlaying()) << name;
  }
  EXPECT_FALSE(mixer_.anyPlaying());
  EXPECT_FALSE(visible("btnPause"));
}

TEST_F(PlaybackCore, PauseShowsWhileAStripOfThePageMovesSilently) {
  openStripPage();
  EXPECT_FALSE(visible("btnPause")) << "nothing moves on a page just entered";
  // An indicator that stopping all sound left running: nothing is heard.
  rt::Clip* indicator = layoutStrip("mcIndi");
  indicator->gotoAndPlay("_1");
  wait(100);
  ASSERT_FALSE(mixer_.anyPlaying());
  EXPECT_TRUE(visible("btnPause")) << "a moving indicator can be paused";
  tap(root_->getChildByName("btnPause"));
  wait(100);
  EXPECT_EQ(indicator->currentFrame(), 1);
  EXPECT_FALSE(visible("btnPause"));
  // A sound strip that stopping all sound silenced stands where it was: nothing to pause.
  rt::Clip* chSnd = book()->child<rt::Clip>("chSnd");
  chSnd->gotoAndPlay("_2");
  vt::VelmiTorvel::stopAllSound();
  wait(100);
  EXPECT_FALSE(chSnd->isPlaying());
  EXPECT_FALSE(visible("btnPause"));
}

TEST_F(PlaybackCore, FrameStrSurvivesPageAndScreenChanges) {
  openMainScreen();
  vt::VelmiTorvel::FRAME_STR = "_7";
  tap(root_->getChildByName("btnNext"));
  runtime_->keyDown(rt::Key::Back);
  runtime_->keyDown(rt::Key::Back);
  EXPECT_EQ(vt::VelmiTorvel::FRAME_STR, "_7");
}

}  // namespace
