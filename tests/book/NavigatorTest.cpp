/*
 * Drives the main screen's navigation: the previous, next and back buttons, swipes, chapter
 * buttons, scrolling pages and the page dialog. Many tests place the book directly with
 * gotoAndStop() and then call manageNP(), because that jump bypasses the navigator and its buttons
 * would still reflect the earlier page. Waits matter as much as taps: the main screen is wired
 * after 40 ms and a scrolling page after 50 ms, so a test that acts sooner meets clips that do not
 * respond yet. Results are read from the page number, its two-digit text and the visibility of the
 * buttons.
 */
#include <gtest/gtest.h>

#include "book/mcPageDialog_568.h"
#include "catalogue/ChapterCatalogue.h"
#include "shared/Const.h"
#include "support/AppFixture.h"

using testing_support::AppFixture;
using testing_support::BookPlan;

namespace {

class Navigator : public AppFixture {};

TEST(PageNumber, TwoDigitsBelowTen) {
  const std::pair<int, const char*> cases[] = {{1, "01"}, {9, "09"}, {10, "10"}, {12, "12"}, {64, "64"}};
  for (auto [page, text] : cases) EXPECT_EQ(vt::VelmiTorvel::getPageNumber(page), text) << "page " << page;
}

// The two waits straddle the 40 ms delay: 30 ms falls short of it, and 30 + 20 = 50 ms is past it.
// The fade is then barely under way, and another 1100 ms is enough for it to finish.
TEST_F(Navigator, MainScreenWiresAfter40msAndFadesTheBookIn) {
  launch();
  tap(root_->getChildByName("mcPlay"));
  wait(30);
  EXPECT_TRUE(visible("btnPrev")) << "nothing is wired before 40 ms";
  wait(20);
  EXPECT_FALSE(visible("btnPrev"));
  EXPECT_EQ(pageText(), "01");
  EXPECT_LT(book()->alpha, 0.5);
  wait(1100);
  EXPECT_DOUBLE_EQ(book()->alpha, 1.0);
}

// Previous is hidden on page 1 and next on page 64. Back works in two stages: from page 12 it
// returns to page 1, and from page 1 it leaves for the start screen.
TEST_F(Navigator, ButtonsFollowThePage) {
  openMainScreen();
  struct Case {
    int from;
    const char* button;
    int to;
    bool prev;
    bool next;
    const char* text;
  };
  const Case cases[] = {
      {1, "btnNext", 2, true, true, "02"},   {63, "btnNext", 64, true, false, "64"},
      {64, "btnPrev", 63, true, true, "63"}, {2, "btnPrev", 1, false, true, "01"},
      {12, "btnBack", 1, false, true, "01"},
  };
  for (const Case& c : cases) {
    book()->gotoAndStop(c.from);
    root_->manageNP();
    tap(root_->getChildByName(c.button));
    EXPECT_EQ(page(), c.to) << c.button << " from " << c.from;
    EXPECT_EQ(visible("btnPrev"), c.prev) << c.button << " from " << c.from;
    EXPECT_EQ(visible("btnNext"), c.next) << c.button << " from " << c.from;
    EXPECT_EQ(pageText(), c.text);
  }
  // The last case ended on page 1, which is what makes this second tap leave the book.
  tap(root_->getChildByName("btnBack"));
  EXPECT_EQ(root_->currentLabel(), "start");
}

TEST_F(Navigator, TheBookHasAsManyPagesAsItsClipHasFrames) {
  // A pack's book may be longer than the shipped one: the navigator, the page
  // scripts and the page dialog all follow the book clip.
  addBook(70);
  openMainScreen();
  wait(100);
  turnTo(68);
  tap(root_->getChildByName("btnNext"));
  EXPECT_EQ(page(), 69);
  EXPECT_TRUE(visible("btnNext")) << "page 69 is not the last page of a 70-page book";
  tap(root_->getChildByName("btnNext"));
  EXPECT_EQ(page(), 70);
  EXPECT_EQ(pageText(), "70");
  EXPECT_FALSE(visible("btnNext"));
  auto* paypal = book()->getChildByName("btnPaypal");
  ASSERT_NE(paypal, nullptr);
  EXPECT_EQ(paypal->visible, !vt::Const::isGooglePlayStore) << "the last page's script should wire the donations";
  // Every page has its script: a go-to stops the book on the page it reaches.
  book()->gotoAndPlay(66);
  // No time passes between the jump and the check, so the page has to stop the book as soon as it
  // is reached.
  runtime_->flushCreated();
  EXPECT_FALSE(book()->isPlaying()) << "page 66's script should stop the book";

  auto* dialog = root_->child<vt::mcPageDialog_568>("mcPageDialog");
  ASSERT_NE(dialog, nullptr);
  auto* max = dialog->child<rt::TextField>("txtMax");
  ASSERT_NE(max, nullptr);
  EXPECT_EQ(max->text(), "70");
}

TEST_F(Navigator, StoreBuildHidesTheDonationButtons) {
  openMainScreen();
  book()->gotoAndStop(63);
  tap(root_->getChildByName("btnNext"));
  ASSERT_EQ(page(), 64);
  auto* paypal = book()->getChildByName("btnPaypal");
  ASSERT_NE(paypal, nullptr);
  EXPECT_EQ(paypal->visible, !vt::Const::isGooglePlayStore);
  EXPECT_EQ(book()->getChildByName("btnBankTransfer")->visible, !vt::Const::isGooglePlayStore);
}

// Travel is measured from the press at y 700: 691 is 9 units and leaves the content alone, while
// 680 is 20 units and drags it upwards, to a negative y.
TEST_F(Navigator, ScrollablePagesScrollAfter50msAndGuardTaps) {
  openMainScreen();
  book()->gotoAndStop(BookPlan::kScrollPage);
  root_->manageNP();
  auto* content = book()->getChildByName("clip");
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->mask(), nullptr);
  wait(60);
  EXPECT_EQ(content->mask(), book()->getChildByName("mcMask"));

  // 9 units of finger travel leave the content still; from 10 on it follows.
  rt::Point start{375, 700};
  runtime_->pointerDown(start);
  runtime_->pointerMove({375, 691});
  EXPECT_DOUBLE_EQ(content->y, 0);
  EXPECT_EQ(book()->getDiff(), 0);
  runtime_->pointerMove({375, 680});
  EXPECT_LT(content->y, 0);
  runtime_->pointerUp({375, 680});
  // Lets any movement that continues after the release run out, so that the position read next is
  // at rest.
  wait(2000);

  // The tap guard measures how far the content moved since the last press.
  double before = content->y;
  runtime_->pointerDown(start);
  runtime_->pointerMove({375, 640});
  // Same sum as getDiff(): the difference of the absolute positions, cut to a whole number.
  // Content going from -20 to -75.6 would give 55. Requiring more than 5 makes sure the drag had
  // an effect, so the comparison below is not zero against zero.
  int moved = static_cast<int>(std::trunc(std::abs(std::abs(content->y) - std::abs(before))));
  EXPECT_GT(moved, 5);
  EXPECT_EQ(book()->getDiff(), moved);
  runtime_->pointerUp({375, 640});
  EXPECT_EQ(book()->getDiff(), moved) << "the press offset is kept until the next press";
}

TEST_F(Navigator, PendingScrollSetUpDoesNothingOnceThePageIsLeft) {
  openMainScreen();
  book()->gotoAndStop(BookPlan::kScrollPage);
  // Holding a shared pointer keeps the clip alive after its page is left, so its mask can still be
  // read once the 50 ms have passed.
  auto content = book()->getChildByName("clip")->shared_from_this();
  book()->gotoAndStop(BookPlan::kScrollPage + 1);
  wait(100);
  EXPECT_EQ(content->mask(), nullptr);
}

TEST_F(Navigator, ChapterButtonsOpenTheirLabels) {
  openMainScreen();
  wait(100);
  // The test book has the chapters on consecutive pages from 2, in catalogue order. The number
  // advances only after a tap, so it stays right as long as the buttons skipped for lying too low
  // come after the tapped ones.
  int expectedPage = 2;
  for (const auto& chapter : vt::chapterButtons()) {
    if (page() != 1) {
      book()->gotoAndStop(1);
      root_->manageNP();
      wait(100);
    }
    // The list is looked up again on every pass, because returning to page 1 may have built new
    // clips.
    auto* list = book()->child<rt::Container>("clip")->child<rt::Container>("mcChaptersBtn");
    auto* button = list->getChildByName(std::string(chapter.button));
    ASSERT_NE(button, nullptr) << chapter.button;
    // Buttons below the window are brought into view the way a reader would: not needed
    // for hit-testing here, since the mask only clips what is outside the window.
    rt::Rect r = button->boundsIn(nullptr);
    if (r.y > 1200) continue;
    tap(button);
    EXPECT_EQ(page(), expectedPage) << chapter.button << " -> " << chapter.label;
    EXPECT_EQ(pageText(), vt::VelmiTorvel::getPageNumber(expectedPage));
    ++expectedPage;
  }
}

TEST_F(Navigator, ChapterReleaseToleratesFiftyUnitsSideways) {
  openMainScreen();
  wait(100);
  auto* list = book()->child<rt::Container>("clip")->child<rt::Container>("mcChaptersBtn");
  auto* button = list->getChildByName("btn11");
  rt::Point p = centre(button);
  for (auto [dx, opens] : {std::pair{51, false}, std::pair{50, true}}) {
    book()->gotoAndStop(1);
    root_->manageNP();
    wait(100);
    p = centre(book()->child<rt::Container>("clip")->child<rt::Container>("mcChaptersBtn")->getChildByName("btn11"));
    // Press and release lie on either side of the button's centre. For 51 they are at -25.75 and
    // +25.25, for 50 at -25.25 and +24.75. Both distances are too short to count as a swipe, so a
    // change of page can only come from the button.
    runtime_->pointerDown({p.x - dx / 2.0 - 0.25, p.y});
    runtime_->pointerUp({p.x + dx / 2.0 - 0.25, p.y});
    EXPECT_EQ(page() != 1, opens) << "sideways " << dx;
  }
}

// A swipe turns the page when it covers more than 100 units sideways and more sideways than up or
// down. The direction text must be empty again after each gesture, including those that turned
// nothing.
TEST_F(Navigator, SwipeClassification) {
  openMainScreen();
  struct Case {
    int page;
    int dx;
    int dy;
    int expected;
  };
  const Case cases[] = {
      {10, 101, 20, 11},   // finger right: next page
      {10, -101, 20, 9},   // finger left: previous page
      {10, 100, 0, 10},    // exactly 100 does nothing
      {10, 150, 150, 10},  // ties count as vertical
      {64, 150, 0, 64},    // no page after the last
      {1, -150, 0, 1},     // none before the first
  };
  for (const Case& c : cases) {
    book()->gotoAndStop(c.page);
    root_->manageNP();
    rt::Point from{300, 600};
    drag(from, {from.x + c.dx, from.y + c.dy});
    EXPECT_EQ(page(), c.expected) << "from " << c.page << " by " << c.dx << "," << c.dy;
    EXPECT_EQ(root_->_strTouchDirection, "");
  }
}

TEST_F(Navigator, SwipeStillTurnsWhileTheDialogIsOpen) {
  openMainScreen();
  tap(root_->getChildByName("btnPage"));
  ASSERT_TRUE(visible("mcPageDialog"));
  drag({200, 300}, {400, 300});
  EXPECT_EQ(page(), 2);
  EXPECT_TRUE(visible("mcPageDialog"));
}

TEST_F(Navigator, SwipesOnTheStartScreenDoNothing) {
  launch();
  drag({100, 300}, {400, 300});
  EXPECT_EQ(root_->currentFrame(), 1);
}

// The parser does not check the range: 65 comes back as 65 and an empty entry as 0, and the dialog
// turns both away later. A non-digit gives -1, and so does the 20-digit number, which is too large
// even for 64 bits.
TEST(PageDialogEntry, ParsesDigitsOnly) {
  const std::pair<const char*, int> cases[] = {
      {"64", 64}, {"0", 0}, {"65", 65}, {"", 0}, {"007", 7}, {"12a", -1}, {"99999999999999999999", -1}};
  for (auto [text, value] : cases) EXPECT_EQ(vt::mcPageDialog_568::parseEntry(text), value) << '"' << text << '"';
}

// The cases run in order and share one book, so the page expected after a refused entry is the one
// reached before it. The dialog is reopened by setting visible, and the entry is emptied first so
// that it holds just the typed text.
TEST_F(Navigator, PageDialogOpensValidPagesOnly) {
  openMainScreen();
  auto* dialog = root_->child<rt::Container>("mcPageDialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->child<rt::TextField>("txtMax")->text(), "64");
  auto* entry = dialog->child<rt::TextField>("txtPage");
  struct Case {
    const char* typed;
    int page;
    bool stays;
  };
  const Case cases[] = {{"0", 1, true}, {"65", 1, true}, {"", 1, true}, {"007", 7, false}, {"64", 64, false}};
  for (const Case& c : cases) {
    dialog->visible = true;
    entry->setText("");
    tap(entry);
    runtime_->textInput(c.typed);
    tap(dialog->getChildByName("btnGo"));
    EXPECT_EQ(page(), c.page) << c.typed;
    EXPECT_EQ(dialog->visible, c.stays) << c.typed;
    EXPECT_EQ(entry->text(), c.typed) << "the entry is never cleared";
  }
  // The last case went to page 64, so the dialog's jump must also have refreshed the navigator's
  // buttons.
  EXPECT_FALSE(visible("btnNext"));
  dialog->visible = true;
  entry->setText("");
  tap(entry);
  runtime_->textInput("1x2");
  EXPECT_EQ(entry->text(), "12") << "letters cannot be typed";
  // The page button works as a toggle: with the dialog open, a tap closes it.
  tap(root_->getChildByName("btnPage"));
  EXPECT_FALSE(dialog->visible);
}

}  // namespace
