#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/SpeedControl.h"
#include "catalogue/PlaybackSpeeds.h"
#include "lessons/mcLoop_563.h"
#include "platform/storage/SharedStorage.h"
#include "shared/RootStatics.h"
#include "support/AppFixture.h"

using testing_support::AppFixture;
using testing_support::BookPlan;
using testing_support::clipSymbol;
using testing_support::place;

namespace {

// The code-built app with the speed control in the title band of the main
// screen and a data folder for the kept choice.
class SpeedControlTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    rt::SharedStorage::setDataDirectory(dir_ / "data");
    // A test that writes the record itself needs the folder, since opening a file for writing does
    // not create it.
    std::filesystem::create_directories(dir_ / "data");
    // Records are cached per name for the whole process; one opened by an earlier test would be
    // handed out again without a look into this folder.
    rt::SharedStorage::resetCache();
    std::vector<std::pair<std::string, int>> labels;
    // Speed i has its label on frame i + 1, as frames count from 1, so currentLabel() tells which
    // speed is shown.
    for (size_t i = 0; i < vt::playbackSpeeds().size(); ++i)
      labels.push_back({std::string(vt::playbackSpeeds()[i].label), static_cast<int>(i) + 1});
    library_.addSymbol(clipSymbol("SpeedControl", 3, {place("", "box", 1, 3)}, labels));
    // Works on a copy of the root's definition, which must already be in the library, and adds it
    // again with the control in it.
    rt::SymbolDef rootDef = *library_.symbol("VelmiTorvel");
    rootDef.placements.push_back(place("mcSpeed", "SpeedControl", 12, 12, 20, 20));
    library_.addSymbol(rootDef);
  }

  rt::Clip* control() const { return root_->child<rt::Clip>("mcSpeed"); }
  std::filesystem::path record() const { return dir_ / "data" / "settings.json"; }
  void key(int code) { runtime_->keyDown(rt::Key::Other, code); }
  /// The main screen turned to a page that plays: the contents page keeps the control off.
  void openLessonPage() {
    openMainScreen();
    turnTo(BookPlan::kLessonPage);
  }
  /// A new run with the same data folder, on a lesson page of its main screen.
  void restart() {
    runtime_.reset();
    rt::SharedStorage::resetCache();
    openLessonPage();
  }
  std::string recordText() const {
    std::ifstream in(record());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

}  // namespace

TEST_F(SpeedControlTest, TapsAndTheSKeyStepThroughTheSpeedsAndBackToTheRecordedOne) {
  openLessonPage();
  ASSERT_NE(control(), nullptr);
  EXPECT_EQ(control()->currentLabel(), "1x");
  struct Step {
    const char* how;
    double speed;
    const char* label;
  } steps[] = {{"tap", 0.75, "0.75x"}, {"s", 0.5, "0.5x"}, {"S", 1.0, "1x"}, {"tap", 0.75, "0.75x"}};
  for (const Step& step : steps) {
    if (std::string(step.how) == "tap")
      tap(control());
    else
      key(step.how[0]);
    EXPECT_EQ(runtime_->playbackSpeed(), step.speed) << step.how;
    EXPECT_EQ(mixer_.speed(), step.speed) << step.how << ": what is heard slows with the timelines";
    EXPECT_EQ(control()->currentLabel(), step.label) << step.how;
    EXPECT_FALSE(control()->isPlaying()) << step.how;
  }
  key('a');
  runtime_->keyDown(rt::Key::Menu, 's');
  EXPECT_EQ(runtime_->playbackSpeed(), 0.75) << "other keys leave the speed alone";
}

TEST_F(SpeedControlTest, TheKeyWaitsWhileTheMainScreenIsCoveredOrTakesTyping) {
  launch();
  key('s');
  EXPECT_EQ(runtime_->playbackSpeed(), 1.0) << "the start screen has no speed control";
  tap(root_->getChildByName("mcPlay"));
  wait(100);
  turnTo(BookPlan::kLessonPage);
  // The page jump dialog, open with its entry focused.
  auto* dialog = root_->child<rt::Clip>("mcPageDialog");
  dialog->visible = true;
  runtime_->stage().setFocus(dialog->child<rt::TextField>("txtPage"));
  key('s');
  EXPECT_EQ(runtime_->playbackSpeed(), 1.0) << "typing into the dialog";
  runtime_->stage().setFocus(nullptr);
  key('s');
  EXPECT_EQ(runtime_->playbackSpeed(), 1.0) << "the dialog covers the screen";
  dialog->visible = false;
  vt::RootStatics::creditWindow = std::make_shared<rt::Clip>();
  key('s');
  EXPECT_EQ(runtime_->playbackSpeed(), 1.0) << "the credits screen covers the screen";
  vt::RootStatics::creditWindow.reset();
  key('s');
  EXPECT_EQ(runtime_->playbackSpeed(), 0.75);
}

TEST_F(SpeedControlTest, TheChoiceIsPlayedAtFromTheNextStartAndAFirstStartWritesNothing) {
  openLessonPage();
  EXPECT_FALSE(std::filesystem::exists(record())) << "the recorded speed needs no record";
  tap(control());
  tap(control());
  ASSERT_EQ(runtime_->playbackSpeed(), 0.5);
  restart();
  EXPECT_EQ(runtime_->playbackSpeed(), 0.5);
  EXPECT_EQ(mixer_.speed(), 0.5);
  EXPECT_EQ(control()->currentLabel(), "0.5x");
  // Back on the start screen and in again: the same run keeps its speed.
  turnTo(1);
  runtime_->keyDown(rt::Key::Back);
  EXPECT_EQ(control(), nullptr);
  tap(root_->getChildByName("mcPlay"));
  wait(100);
  EXPECT_EQ(control()->currentLabel(), "0.5x");
  turnTo(BookPlan::kLessonPage);
  tap(control());
  restart();
  EXPECT_EQ(runtime_->playbackSpeed(), 1.0) << "stepping back to 1 is kept as well";
}

TEST_F(SpeedControlTest, SpeedsSetFromElsewhereShowAndOnlyTheControlsOwnAreKept) {
  openLessonPage();
  runtime_->setPlaybackSpeed(0.75);
  EXPECT_EQ(control()->currentLabel(), "0.75x");
  runtime_->setPlaybackSpeed(0.3);
  EXPECT_EQ(control()->currentLabel(), "0.5x") << "shown as the nearest speed offered";
  tap(control());
  EXPECT_EQ(runtime_->playbackSpeed(), 1.0) << "a tap from a speed not offered starts the round again";
  runtime_->setPlaybackSpeed(0.3);
  restart();
  EXPECT_EQ(runtime_->playbackSpeed(), 1.0) << "0.3 was never kept; the last kept speed was 1";
}

TEST_F(SpeedControlTest, TheControlAndTheLoopToggleAreOffOnPagesWithNothingToPlay) {
  openMainScreen();
  auto* speed = dynamic_cast<vt::SpeedControl*>(control());
  auto* loop = root_->child<vt::mcLoop_563>("mcLoop");
  ASSERT_NE(speed, nullptr);
  ASSERT_NE(loop, nullptr);
  struct Case {
    const char* page;
    int number;
    bool plays;
  } cases[] = {
      {"the contents", 1, false},
      {"a lesson with strips", BookPlan::kLessonPage, true},
      {"a scrolled page whose content plays nothing", BookPlan::kScrollPage, false},
      {"the donation page", 64, false},
      {"the contents again", 1, false},
  };
  double expected = 1.0;
  int loopFrame = 1;
  for (const Case& c : cases) {
    turnTo(c.number);
    EXPECT_EQ(speed->enabled(), c.plays) << c.page;
    EXPECT_EQ(loop->enabled(), c.plays) << c.page;
    EXPECT_EQ(speed->alpha < 1, !c.plays) << c.page << ": dimmed where it is off";
    EXPECT_EQ(loop->alpha < 1, !c.plays) << c.page;
    tap(speed);
    key('s');
    tap(loop);
    wait(100);
    if (c.plays) {
      expected = 0.5;
      loopFrame = 2;
    }
    EXPECT_EQ(runtime_->playbackSpeed(), expected) << c.page;
    EXPECT_EQ(loop->currentFrame(), loopFrame) << c.page;
    EXPECT_EQ(vt::RootStatics::LOOPING, loopFrame == 1) << c.page;
  }
}

TEST_F(SpeedControlTest, AKeptValueThatIsNoSpeedIsLoggedAndLeftAsItIs) {
  for (const char* kept : {R"({"playbackSpeed": 3})", R"({"playbackSpeed": "slow"})"}) {
    // The round before must be gone before the file is written, or its cached record would be
    // used.
    runtime_.reset();
    rt::SharedStorage::resetCache();
    {
      // The block closes the stream, so the text is in the file before it is read back.
      std::ofstream out(record());
      out << kept;
    }
    const std::string before = recordText();
    services_.effects.clear();
    openMainScreen();
    EXPECT_EQ(runtime_->playbackSpeed(), 1.0) << kept;
    EXPECT_EQ(control()->currentLabel(), "1x") << kept;
    EXPECT_EQ(services_.count("log settings record: playbackSpeed is not one of the speed control's speeds"), 1)
        << kept;
    EXPECT_EQ(recordText(), before) << kept << ": the record is not rewritten";
  }
}
