/*
 * Presses page keys on a running app and reads the outcome from the book's page, the navigator and
 * the mixer. One test walks a table of turns, one checks that a turn silences the page, and one
 * goes through the states in which the keys must do nothing.
 */
#include <gtest/gtest.h>

#include "shared/Const.h"
#include "support/AppFixture.h"

using testing_support::AppFixture;
using testing_support::BookPlan;

namespace {

class PageKeys : public AppFixture {
 protected:
  void key(rt::Key k) { runtime_->keyDown(k); }
};

TEST_F(PageKeys, TurnPagesAsTheNavigatorsButtonsDo) {
  struct Case {
    int from;
    rt::Key key;
    int to;
    const char* name;
  };
  const Case cases[] = {
      {5, rt::Key::Right, 6, "right is the next page, as a finger moving right"},
      {5, rt::Key::PageDown, 6, "page down"},
      {5, rt::Key::Space, 6, "space"},
      {63, rt::Key::Space, 64, "space onto the last page"},
      {5, rt::Key::Left, 4, "left"},
      {2, rt::Key::PageUp, 1, "page up onto the contents"},
      {12, rt::Key::Home, 1, "home is the contents page"},
      {64, rt::Key::Right, 64, "right on the last page stays"},
      {1, rt::Key::Left, 1, "left on the contents stays"},
      {1, rt::Key::Home, 1, "home on the contents stays on the main screen"},
  };
  openMainScreen();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row places the book itself, so it does not depend on where the row before it ended.
    turnTo(c.from);
    key(c.key);
    EXPECT_EQ(page(), c.to);
    EXPECT_EQ(root_->currentLabel(), "main");
    // The refresh that follows every page change ran.
    EXPECT_EQ(pageText(), vt::VelmiTorvel::getPageNumber(c.to));
    // The arrows vanish at the two ends: after Space from 63 to 64 btnNext must be hidden and
    // btnPrev shown.
    EXPECT_EQ(visible("btnPrev"), c.to != 1);
    EXPECT_EQ(visible("btnNext"), c.to != 64);
  }
}

TEST_F(PageKeys, StopTheSoundAsAPageChangeDoes) {
  openMainScreen();
  turnTo(BookPlan::kLessonPage);
  auto* strip = book()->child<rt::Clip>("mcSound1");
  ASSERT_NE(strip, nullptr);
  strip->gotoAndPlay("_1");
  wait(100);
  // Without a sound running here the silence after the key would prove nothing.
  ASSERT_TRUE(mixer_.anyPlaying());
  key(rt::Key::Right);
  EXPECT_EQ(page(), BookPlan::kLessonPage + 1);
  EXPECT_FALSE(mixer_.anyPlaying());
}

TEST_F(PageKeys, DoNothingOnTheStartScreenUnderTheCreditsOrWhileAFieldHasTheKeyboard) {
  launch();
  for (rt::Key k : {rt::Key::Right, rt::Key::Space, rt::Key::Home}) key(k);
  EXPECT_EQ(root_->currentFrame(), 1) << "a page key left the start screen";
  EXPECT_EQ(services_.count("exit"), 0);

  tap(root_->getChildByName("mcPlay"));
  wait(100);
  turnTo(5);
  rt::Event credits(vt::Const::GO_TO_CREDITS, true, true);
  book()->dispatchEvent(credits);
  ASSERT_NE(vt::VelmiTorvel::creditWindow, nullptr);
  key(rt::Key::Right);
  key(rt::Key::Home);
  EXPECT_EQ(page(), 5) << "a page key turned the book under the credits screen";
  runtime_->keyDown(rt::Key::Back);  // closes the credits screen
  // Closing fades out first and clears creditWindow at its end, so the pointer is checked only
  // after the wait.
  wait(2000);
  ASSERT_EQ(vt::VelmiTorvel::creditWindow, nullptr);

  auto* entry = root_->child<rt::Container>("mcPageDialog")->child<rt::TextField>("txtPage");
  runtime_->stage().setFocus(entry);
  for (rt::Key k : {rt::Key::Right, rt::Key::Left, rt::Key::Space, rt::Key::Home}) key(k);
  EXPECT_EQ(page(), 5) << "a page key acted while the page entry had the keyboard";
  runtime_->stage().setFocus(nullptr);
  // The same key turns 5 to 6 once the focus is gone, which shows that the focus alone held it
  // back.
  key(rt::Key::Right);
  EXPECT_EQ(page(), 6);
}

}  // namespace
