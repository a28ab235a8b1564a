#include <gtest/gtest.h>

#include <algorithm>

#include "lessons/SoundStrip.h"
#include "platform/content/SoundAsset.h"
#include "support/AppFixture.h"

using testing_support::AppFixture;
using testing_support::BookPlan;
using testing_support::clipSymbol;
using testing_support::place;

namespace {

// Strips whose segments are 10 frames long: segment k runs from 10k-8 to 10k+1,
// labelled "_k" on its first frame.
rt::SymbolDef stripOf(const std::string& cls, int segments, const std::string& sound = "rec_strip") {
  std::vector<std::pair<std::string, int>> labels;
  rt::SymbolDef d = clipSymbol(cls, 1 + segments * 10);
  for (int k = 1; k <= segments; ++k) {
    d.labels.push_back({std::string("_").append(std::to_string(k)), 10 * k - 8});
    d.scriptFrames.push_back(10 * k + 1);
  }
  d.recording = sound;
  d.recordingFirstFrame = 2;
  return d;
}

class SoundStrips : public AppFixture {
 protected:
  /// Puts strips of these classes on the lesson page as mcSound1 and mcSound2.
  void onLessonPage(const std::string& sound1, int segments1, const std::string& sound2 = "", int segments2 = 0) {
    library_.addSymbol(stripOf(sound1, segments1));
    if (!sound2.empty()) library_.addSymbol(stripOf(sound2, segments2, ""));
    rt::SymbolDef bookDef = *library_.symbol("mcCon_18");
    for (auto& p : bookDef.placements) {
      if (p.name == "mcSound1") p.symbol = sound1;
      if (p.name == "mcSound2") p.symbol = sound2.empty() ? "testStrip" : sound2;
    }
    for (const auto& [name, cls] : alsoOnPage_) {
      bookDef.placements.push_back(place(name, cls, BookPlan::kLessonPage, BookPlan::kLessonPage));
    }
    library_.addSymbol(bookDef);
    openMainScreen();
    book_ = book();
    turnTo(BookPlan::kLessonPage);
    wait(50);
    s1_ = book_->child<rt::Clip>("mcSound1");
    s2_ = book_->child<rt::Clip>("mcSound2");
    ASSERT_NE(s1_, nullptr);
  }
  void start(rt::Clip* strip, const std::string& label, bool record = true) {
    vt::VelmiTorvel::stopAllSound();
    strip->gotoAndPlay(label);
    if (record) vt::VelmiTorvel::FRAME_STR = label;
  }
  /// Puts the strip of the named class `onLessonPage` defines (or adds) on the page too, as `name`.
  void alsoOnPage(const std::string& name, const std::string& cls) { alsoOnPage_.push_back({name, cls}); }
  /// Advances tick by tick until `strip` stands on `frame` (or a second has passed).
  void waitForFrame(rt::Clip* strip, int frame) {
    for (int i = 0; i < 100 && strip->currentFrame() != frame; ++i) wait(10);
    ASSERT_EQ(strip->currentFrame(), frame);
  }
  rt::Clip* pageStrip(const std::string& name) { return book_->child<rt::Clip>(name); }
  static constexpr int kSegmentMs = 10 * 1000 / 24 + 1;
  std::vector<std::pair<std::string, std::string>> alsoOnPage_;
  vt::mcCon_18* book_ = nullptr;
  rt::Clip* s1_ = nullptr;
  rt::Clip* s2_ = nullptr;
};

TEST_F(SoundStrips, NewStripStaysIdleAtFrameOne) {
  onLessonPage("waalkat_112", 5);
  EXPECT_EQ(s1_->currentFrame(), 1);
  EXPECT_FALSE(s1_->isPlaying());
  EXPECT_FALSE(s1_->recordingActive());
}

TEST_F(SoundStrips, LoopOffPlaysOneSegmentAndStopsAtItsEnd) {
  onLessonPage("waalkat_112", 5);
  vt::VelmiTorvel::LOOPING = false;
  start(s1_, "_2");
  wait(kSegmentMs * 2);
  EXPECT_EQ(s1_->currentFrame(), 21);
  EXPECT_FALSE(s1_->isPlaying());
  EXPECT_FALSE(mixer_.anyPlaying());
}

TEST_F(SoundStrips, LoopEndRepeatsTheRecordedSegmentAndCutsStandaloneSound) {
  onLessonPage("waalkat_112", 5);
  start(s1_, "_2");
  rt::SoundAsset heading("fehrist");
  rt::Channel standalone = heading.play();
  wait(kSegmentMs + 60);
  EXPECT_TRUE(s1_->isPlaying());
  EXPECT_GE(s1_->currentFrame(), 12);
  EXPECT_LE(s1_->currentFrame(), 21);
  EXPECT_TRUE(s1_->recordingActive()) << "the repeat starts the recording again";
  EXPECT_FALSE(mixer_.isPlaying(standalone)) << "the repeat stops all sound first";
  wait(kSegmentMs * 3);
  EXPECT_TRUE(s1_->isPlaying());
  EXPECT_GE(s1_->currentFrame(), 12);
}

TEST_F(SoundStrips, TurningLoopOffDuringAPassStopsAtTheEnd) {
  onLessonPage("waalkat_112", 5);
  start(s1_, "_1");
  wait(kSegmentMs / 2);
  vt::VelmiTorvel::LOOPING = false;
  wait(kSegmentMs * 2);
  EXPECT_EQ(s1_->currentFrame(), 11);
  EXPECT_FALSE(s1_->isPlaying());
}

TEST_F(SoundStrips, LoopEndPlaysTheHeldLabelOrStaysStopped) {
  onLessonPage("waalkat_112", 5);
  // Started without recording: the held label "_4" comes next, then repeats.
  vt::VelmiTorvel::FRAME_STR = "_4";
  start(s1_, "_1", /*record=*/false);
  wait(kSegmentMs + 60);
  EXPECT_GE(s1_->currentFrame(), 32);
  EXPECT_LE(s1_->currentFrame(), 41);
  EXPECT_TRUE(s1_->isPlaying());
  // A held label the strip lacks leaves it stopped and silent.
  vt::VelmiTorvel::FRAME_STR = "_99";
  wait(kSegmentMs * 2);
  EXPECT_FALSE(s1_->isPlaying());
  EXPECT_FALSE(mixer_.anyPlaying());
}

TEST_F(SoundStrips, StopEndsNeverRepeat) {
  // Segments 1 to 3 of this class end in a stop end, the rest in loop ends.
  onLessonPage("NAMAZ_SND3_517", 10);
  start(s1_, "_2");
  wait(kSegmentMs * 2);
  EXPECT_EQ(s1_->currentFrame(), 21);
  EXPECT_FALSE(s1_->isPlaying());
  start(s1_, "_4");
  wait(kSegmentMs * 2);
  EXPECT_TRUE(s1_->isPlaying());
}

TEST_F(SoundStrips, IndicatorRepeatsWithoutStoppingSound) {
  onLessonPage("waalkat_112", 5, "NAMAZ_SND7indi_530", 10);
  ASSERT_NE(s2_, nullptr);
  start(s2_, "_5");
  rt::SoundAsset heading("fehrist");
  rt::Channel standalone = heading.play();
  wait(kSegmentMs + 60);
  EXPECT_TRUE(s2_->isPlaying());
  EXPECT_GE(s2_->currentFrame(), 42);
  EXPECT_TRUE(mixer_.isPlaying(standalone)) << "an indicator's repeat stops no sound";
}

TEST_F(SoundStrips, ASilencedStripNeitherCutsNorRestartsTheSegmentStartedAfterIt) {
  // no1 shares mcSound1's class, as where both carry the same recording. The
  // indicator stands for an own strip of a layout, which stopping all sound
  // leaves running.
  library_.addSymbol(stripOf("NAMAZ_SND7indi_530", 10, ""));
  alsoOnPage("no1", "waalkat_112");
  alsoOnPage("indicator", "NAMAZ_SND7indi_530");
  onLessonPage("waalkat_112", 5);
  rt::Clip* no1 = pageStrip("no1");
  rt::Clip* indicator = pageStrip("indicator");
  ASSERT_TRUE(no1 && indicator);
  // A label tap on no1 that records nothing, then a word of mcSound1 halfway through it.
  start(no1, "_3", /*record=*/false);
  indicator->gotoAndPlay("_3");
  waitForFrame(no1, 26);
  start(s1_, "_2");
  EXPECT_FALSE(no1->recordingActive());
  EXPECT_TRUE(indicator->isPlaying()) << "an indicator is not a silenced strip";
  // Past the end frame no1 would have reached: the word plays on to its own end...
  wait(kSegmentMs * 8 / 10);
  EXPECT_TRUE(s1_->isPlaying());
  EXPECT_TRUE(s1_->recordingActive());
  EXPECT_GE(s1_->currentFrame(), 19);
  // ...and then repeats, while no1 stays silent where it was silenced.
  wait(kSegmentMs);
  EXPECT_TRUE(s1_->isPlaying());
  EXPECT_GE(s1_->currentFrame(), 12);
  EXPECT_LE(s1_->currentFrame(), 21);
  EXPECT_EQ(no1->currentFrame(), 26);
  EXPECT_FALSE(no1->isPlaying());
  EXPECT_FALSE(no1->recordingActive());
  // Started again, it plays as any strip does, and its own loop end, which
  // stops all sound and with it no1, still replays it.
  start(no1, "_1");
  wait(kSegmentMs / 2);
  EXPECT_TRUE(no1->recordingActive());
  wait(kSegmentMs);
  EXPECT_TRUE(no1->isPlaying());
  EXPECT_TRUE(no1->recordingActive());
  EXPECT_LE(no1->currentFrame(), 11);
}

// Loop mode flipped while a segment stands on the frame before its loop end: the
// end reached in the next tick follows the new mode, whether the tick advances
// the book's strips before the toggle or after it.
class LoopToggleOrder : public SoundStrips, public ::testing::WithParamInterface<bool> {};

TEST_P(LoopToggleOrder, ModeChosenInTheLastFrameOfAPassHoldsAtItsEnd) {
  if (GetParam()) {
    rt::SymbolDef root = *library_.symbol("VelmiTorvel");
    auto toggle = std::find_if(root.placements.begin(), root.placements.end(),
                               [](const rt::Placement& p) { return p.name == "mcLoop"; });
    ASSERT_NE(toggle, root.placements.end());
    rt::Placement moved = *toggle;
    root.placements.erase(toggle);
    root.placements.insert(root.placements.begin(), moved);
    library_.addSymbol(root);
  }
  onLessonPage("waalkat_112", 5);
  rt::DisplayObject* toggle = root_->getChildByName("mcLoop");
  start(s1_, "_1");
  waitForFrame(s1_, 10);
  tap(toggle);
  wait(100);
  EXPECT_EQ(s1_->currentFrame(), 11) << "turned off: the pass under way is the last";
  EXPECT_FALSE(s1_->isPlaying());
  EXPECT_FALSE(mixer_.anyPlaying());

  start(s1_, "_1");
  waitForFrame(s1_, 10);
  tap(toggle);
  wait(100);
  EXPECT_TRUE(s1_->isPlaying()) << "turned on: the segment repeats";
  EXPECT_LE(s1_->currentFrame(), 5);
  EXPECT_TRUE(s1_->recordingActive());
}

INSTANTIATE_TEST_SUITE_P(SoundStrips, LoopToggleOrder, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("ToggleBeforeTheBook") : std::string("ToggleAfterTheBook");
                         });

TEST_F(SoundStrips, TheAlphabetStripStopsAllSoundAtItsIdleFrameAndNeverRepeats) {
  library_.addSymbol(stripOf("mcAlifSnd_16", 31));
  rt::SymbolDef root = *library_.symbol("VelmiTorvel");
  for (auto& p : root.placements) {
    if (p.name == "mcAlifBaTaSnd") p.symbol = "mcAlifSnd_16";
  }
  library_.addSymbol(root);
  onLessonPage("waalkat_112", 5);
  auto* alphabet = root_->child<rt::Clip>("mcAlifBaTaSnd");
  ASSERT_NE(alphabet, nullptr);
  alphabet->gotoAndPlay("_3");
  wait(kSegmentMs * 2);
  EXPECT_EQ(alphabet->currentFrame(), 31);
  EXPECT_FALSE(alphabet->isPlaying());
  rt::SoundAsset heading("fehrist");
  rt::Channel c = heading.play();
  alphabet->gotoAndStop(1);
  EXPECT_FALSE(mixer_.isPlaying(c));
}

}  // namespace
