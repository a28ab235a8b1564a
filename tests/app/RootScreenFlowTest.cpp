/*
 * Follows the app from launch through the start screen, the main screen and the credits, moved by
 * keys, taps and bubbling events. launch() ends on the start screen and openMainScreen() goes on
 * to the book; wait() moves time, which the delayed reminder needs. Results are read from the
 * root's label and page and from the effects and settings that services_ records.
 */
#include <gtest/gtest.h>

#include "platform/base/StaticsRegistry.h"
#include "shared/Const.h"
#include "support/AppFixture.h"

using testing_support::AppFixture;

namespace {

class RootScreenFlow : public AppFixture {};

TEST_F(RootScreenFlow, StartUpStopsOnTheStartScreenAndReplacesTheReminder) {
  launch();
  EXPECT_EQ(root_->currentFrame(), 1);
  EXPECT_FALSE(root_->isPlaying());
  EXPECT_EQ(root_->NOTIFICATION_ID, 6543);
  EXPECT_EQ(services_.settingCount("keepAwake"), 1);
  EXPECT_EQ(services_.settingCount("setDarkTheme"), 1);
  // The reminder waits 200 ms.
  wait(150);
  EXPECT_EQ(services_.count("notify"), 0);
  // 150 + 100 = 250 ms, past the delay.
  wait(100);
  // The whole list is compared, so the cancel must come before the schedule and no other effect
  // may appear. The reminder is set 86400 s, one day, ahead and carries NOTIFICATION_ID.
  EXPECT_EQ(services_.effects, (std::vector<std::string>{
                                   "notify cancel-all",
                                   "notify schedule 6543 +86400s सलाम!|आज आपने Velmi Torvel 2 नहीं पढ़ा है!|अभी पढे।",
                               }));
}

TEST_F(RootScreenFlow, RatePromptGetsItsTextsAndNumbers) {
  launch();
  const auto& c = services_.rateConfig;
  EXPECT_EQ(c.text, "");
  EXPECT_EQ(c.title, "Velmi Torvel भाग 2");
  EXPECT_EQ(c.message, "If you like this app, please rate it.");
  EXPECT_EQ(c.rateLabel, "OK");
  EXPECT_EQ(c.laterLabel, "Maybe another time");
  EXPECT_EQ(c.neverLabel, "Don't ask again");
  EXPECT_EQ(c.daysUntilPrompt, 0);
  EXPECT_EQ(c.launchesUntilPrompt, 0);
  EXPECT_EQ(c.daysBeforeReminding, 0);
  EXPECT_EQ(c.significantEvents, 3);
  EXPECT_EQ(c.storeAddress, vt::Const::strApplicationURL) << "picking rate opens the app's store page";
}

TEST_F(RootScreenFlow, WithoutNativeServicesThereIsNoDialogNoThemeAndNoReminder) {
  // Set before launch(), because the start-up steps under test run from there on.
  services_.native = false;
  launch();
  wait(300);
  EXPECT_EQ(services_.count("notify"), 0);
  EXPECT_EQ(services_.settingCount("setDarkTheme"), 0);
  runtime_->keyDown(rt::Key::Back);
  runtime_->keyDown(rt::Key::Search);
  EXPECT_EQ(services_.count("dialog"), 0);
  EXPECT_EQ(services_.count("exit"), 0);  // back was still suppressed
}

TEST_F(RootScreenFlow, PlayOpensTheMainScreenAndBackReturnsFromPageOne) {
  openMainScreen();
  EXPECT_EQ(root_->currentLabel(), "main");
  EXPECT_FALSE(root_->isPlaying());
  ASSERT_NE(book(), nullptr);
  EXPECT_EQ(page(), 1);
  runtime_->keyDown(rt::Key::Back);
  EXPECT_EQ(root_->currentLabel(), "start");
  EXPECT_EQ(book(), nullptr);
}

TEST_F(RootScreenFlow, BackKeyRulesInOrder) {
  openMainScreen();
  book()->gotoAndStop(5);
  // Moving the book directly leaves the navigator as it was; the refresh has to be asked for.
  root_->manageNP();
  // Back takes one step per press: page 5 to page 1, page 1 to the start screen, and there the
  // exit question.
  runtime_->keyDown(rt::Key::Back);
  EXPECT_EQ(page(), 1);
  EXPECT_EQ(pageText(), "01");
  EXPECT_FALSE(visible("btnPrev"));
  runtime_->keyDown(rt::Key::Back);
  EXPECT_EQ(root_->currentLabel(), "start");
  runtime_->keyDown(rt::Key::Back);
  ASSERT_EQ(services_.count("dialog"), 1);
  EXPECT_EQ(services_.effects.back(), "dialog Confirmation|क्या आप बन्द करना चाहते हैं?|हाँ!|नहीं!");
  services_.answer("नहीं!");
  EXPECT_EQ(services_.count("exit"), 0);
  EXPECT_EQ(root_->currentLabel(), "start");
  // The first question was answered no, so Back has to ask again before yes can exit.
  runtime_->keyDown(rt::Key::Back);
  services_.answer("हाँ!");
  EXPECT_EQ(services_.count("exit"), 1);
}

TEST_F(RootScreenFlow, SearchAsksToExitEverywhereAndMenuDoesNothing) {
  openMainScreen();
  runtime_->keyDown(rt::Key::Menu);
  EXPECT_EQ(services_.count("dialog"), 0);
  EXPECT_EQ(services_.count("exit"), 0);
  EXPECT_EQ(root_->currentLabel(), "main");
  runtime_->keyDown(rt::Key::Search);
  EXPECT_EQ(services_.count("dialog"), 1);
  EXPECT_EQ(root_->currentLabel(), "main");
}

TEST_F(RootScreenFlow, CreditsOpenOnceAndBackOnlyClosesThem) {
  openMainScreen();
  book()->gotoAndStop(5);
  tap(root_->getChildByName("btnNext"));  // page 6
  auto* help = root_->child<rt::Container>("mcHelp");
  EXPECT_EQ(help, nullptr) << "the help button stands on the start screen only in this fixture";
  rt::Event request(vt::Const::GO_TO_CREDITS, true, true);
  book()->dispatchEvent(request);
  ASSERT_NE(vt::VelmiTorvel::creditWindow, nullptr);
  auto* first = vt::VelmiTorvel::creditWindow.get();
  EXPECT_EQ(root_->getChildAt(root_->numChildren() - 1), first);
  // A second request while the credits are open must leave the same window in place, not stack
  // another on top.
  book()->dispatchEvent(request);
  EXPECT_EQ(vt::VelmiTorvel::creditWindow.get(), first);
  runtime_->keyDown(rt::Key::Back);
  // Without the credits Back would have gone from page 6 to page 1.
  EXPECT_EQ(page(), 6);
  EXPECT_EQ(services_.count("dialog"), 0);
}

TEST_F(RootScreenFlow, HelpButtonBubblesToTheRoot) {
  launch();
  wait(10);
  tap(root_->child<rt::Container>("mcHelp")->getChildByName("btnHelp"));
  EXPECT_NE(vt::VelmiTorvel::creditWindow, nullptr);
}

TEST_F(RootScreenFlow, ExitButtonLeavesWithoutDialog) {
  launch();
  rt::Point p = centre(root_->getChildByName("btnClose"));
  runtime_->pointerDown(p);
  runtime_->pointerUp(p);
  // The button exits at once, where Back on the start screen asks first.
  EXPECT_EQ(services_.count("exit"), 1);
  EXPECT_EQ(services_.count("dialog"), 0);
}

TEST_F(RootScreenFlow, ReturningToStartDoesNotDoubleTheStartUp) {
  openMainScreen();
  // Waits past the 200 ms delay, so the first reminder is already scheduled and a second start-up
  // would show as a second one.
  wait(300);
  runtime_->keyDown(rt::Key::Back);  // page 1 -> start
  tap(root_->getChildByName("mcPlay"));
  wait(300);
  runtime_->keyDown(rt::Key::Back);
  wait(300);
  EXPECT_EQ(services_.count("notify schedule"), 1);
  EXPECT_EQ(services_.settingCount("configureRate"), 1);
  int tools = 0;
  // The comparison adds 1 for each child of that name.
  for (const auto& c : root_->children()) tools += c->name == "TouchTool";
  EXPECT_EQ(tools, 1);
  // One key handler: a single back press moves one step only.
  EXPECT_EQ(root_->currentLabel(), "start");
  // With two key handlers this press would ask twice.
  runtime_->keyDown(rt::Key::Back);
  EXPECT_EQ(services_.count("dialog"), 1);
}

TEST_F(RootScreenFlow, StaticsArePublished) {
  launch();
  auto& statics = rt::StaticsRegistry::instance();
  EXPECT_EQ(statics.value("FRAME_STR"), "_1");
  EXPECT_EQ(statics.value("LOOPING"), "true");
}

TEST(Const, DescriptionJoinsItsPiecesWithoutSpaces) {
  const std::string& d = vt::Const::strDescription;
  // The two spaces are the end of the first piece; the join adds none.
  EXPECT_NE(d.find("सुने।  सभी 17"), std::string::npos);
  EXPECT_NE(d.find("ध्वनि है।Get it at "), std::string::npos);
  // Compares the tail of the description, as long as the address, with the address itself.
  EXPECT_EQ(d.substr(d.size() - vt::Const::strApplicationURL.size()), vt::Const::strApplicationURL);
  EXPECT_EQ(vt::Const::STAGE_WIDTH, 750);
  EXPECT_EQ(vt::Const::STAGE_HEIGHT, 1334);
  EXPECT_EQ(vt::Const::SHARED_OBJ_NAME, "Pelarix_");
  EXPECT_EQ(vt::Const::GO_TO_CREDITS, "GO_TO_CREDITS");
  EXPECT_EQ(vt::VelmiTorvel::lang, "hi");
}

}  // namespace
