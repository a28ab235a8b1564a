// The page jump dialog driven by a desktop keyboard: the keys arrive as SDL
// events through the desktop's input, as they do in the window.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "book/mcPageDialog_568.h"
#include "platform/desktop/DesktopInput.h"
#include "support/AppFixture.h"

using testing_support::AppFixture;

namespace {

class PageDialogKeys : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    openMainScreen();
    input_ = std::make_unique<rt::DesktopInput>(*runtime_);
    dialog_ = root_->child<vt::mcPageDialog_568>("mcPageDialog");
    ASSERT_NE(dialog_, nullptr);
    entry_ = dialog_->child<rt::TextField>("txtPage");
    ASSERT_NE(entry_, nullptr);
  }

  void press(SDL_Keycode sym) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    input_->handle(e);
  }
  void type(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
    input_->handle(e);
  }
  void openDialog() {
    tap(root_->getChildByName("btnPage"));
    ASSERT_TRUE(dialog_->visible);
  }
  rt::TextField* focus() { return runtime_->stage().focus(); }

  std::unique_ptr<rt::DesktopInput> input_;
  vt::mcPageDialog_568* dialog_ = nullptr;
  rt::TextField* entry_ = nullptr;
};

TEST_F(PageDialogKeys, OpeningGivesTheEntryTheKeyboardAndReturnIsGo) {
  openDialog();
  EXPECT_EQ(focus(), entry_) << "the entry did not take the keyboard when the dialog opened";
  type("12");
  press(SDLK_RETURN);
  EXPECT_EQ(page(), 12);
  EXPECT_EQ(pageText(), "12");
  EXPECT_FALSE(dialog_->visible);
  EXPECT_EQ(focus(), nullptr) << "the hidden entry kept the keyboard";

  // Reopened, the last entry shows, selected: typing replaces it.
  openDialog();
  EXPECT_EQ(entry_->text(), "12");
  EXPECT_TRUE(entry_->allSelected());
  type("7");
  EXPECT_EQ(entry_->text(), "7");
  press(SDLK_KP_ENTER);
  EXPECT_EQ(page(), 7);

  // Return on a page out of range leaves the dialog open with the entry as typed.
  openDialog();
  type("99");
  press(SDLK_RETURN);
  EXPECT_EQ(page(), 7);
  EXPECT_TRUE(dialog_->visible);
  EXPECT_EQ(entry_->text(), "99");
}

TEST_F(PageDialogKeys, AnEntryOutsideTheBookSaysWhichPagesExistAndIsSelectedForTheNextTry) {
  auto* message = dialog_->child<rt::TextField>("txtMessage");
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(vt::mcPageDialog_568::rangeMessage(64), "पेज 1 से 64 तक हैं");
  turnTo(5);
  openDialog();
  struct Case {
    const char* entry;
    bool byGo;  // Go tapped, which takes the keyboard from the entry; else Return
  };
  const Case cases[] = {{"0", false}, {"99", false}, {"65", true}, {"000", true}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("entry \"") + c.entry + (c.byGo ? "\", Go" : "\", Return"));
    press(SDLK_DELETE);
    type(c.entry);
    if (c.byGo)
      tap(dialog_->getChildByName("btnGo"));
    else
      press(SDLK_RETURN);
    EXPECT_EQ(page(), 5);
    EXPECT_TRUE(dialog_->visible);
    EXPECT_EQ(message->text(), "पेज 1 से 64 तक हैं");
    EXPECT_EQ(focus(), entry_) << "the refused entry lost the keyboard";
    EXPECT_EQ(entry_->text(), c.entry);
    EXPECT_EQ(entry_->allSelected(), *c.entry != '\0') << "the refused entry is not selected for the next number";
  }
  // The next number typed replaces the refused one, and the message goes with it.
  type("99");
  press(SDLK_RETURN);
  ASSERT_EQ(message->text(), "पेज 1 से 64 तक हैं");
  type("8");
  EXPECT_EQ(entry_->text(), "8");
  EXPECT_EQ(message->text(), "");
  press(SDLK_RETURN);
  EXPECT_EQ(page(), 8);
  // A message left when the dialog closes does not greet it when it opens again.
  openDialog();
  type("0");
  press(SDLK_RETURN);
  ASSERT_EQ(message->text(), "पेज 1 से 64 तक हैं");
  tap(dialog_->getChildByName("mcPopBg"));
  openDialog();
  EXPECT_EQ(message->text(), "");
}

TEST_F(PageDialogKeys, EscapeClosesTheDialogAndLeavesThePageWhereItIs) {
  turnTo(5);
  openDialog();
  type("12");
  press(SDLK_ESCAPE);
  EXPECT_FALSE(dialog_->visible);
  EXPECT_EQ(page(), 5) << "escape turned the book behind the dialog";
  EXPECT_EQ(focus(), nullptr) << "the closed dialog's entry kept the keyboard";
  // Closed, escape is the back key again.
  press(SDLK_ESCAPE);
  EXPECT_EQ(page(), 1);
  EXPECT_EQ(root_->currentLabel(), "main");
}

TEST_F(PageDialogKeys, BackspaceAndDeleteEditTheEntryAndNeverActAsBack) {
  turnTo(5);
  openDialog();
  type("12");
  press(SDLK_RETURN);
  ASSERT_EQ(page(), 12);
  openDialog();
  press(SDLK_DELETE);
  EXPECT_EQ(entry_->text(), "") << "delete did not remove the selected entry";
  type("34");
  for (int i = 0; i < 5; ++i) press(SDLK_BACKSPACE);  // more often than there are digits
  EXPECT_EQ(entry_->text(), "");
  press(SDLK_DELETE);
  EXPECT_EQ(page(), 12) << "a backspace too many acted as the back key";
  EXPECT_EQ(root_->currentLabel(), "main");
  EXPECT_TRUE(dialog_->visible);
  EXPECT_EQ(services_.count("exit"), 0);

  // Closed by its shade, the dialog gives the keyboard back: Backspace is back again.
  tap(dialog_->getChildByName("mcPopBg"));
  ASSERT_FALSE(dialog_->visible);
  EXPECT_EQ(focus(), nullptr);
  press(SDLK_BACKSPACE);
  EXPECT_EQ(page(), 1);
}

TEST_F(PageDialogKeys, TheEntryKeepsTheKeyboardFromThePageKeysUntilATapElsewhere) {
  openDialog();
  press(SDLK_RIGHT);
  press(SDLK_SPACE);
  type(" ");
  EXPECT_EQ(page(), 1);
  EXPECT_EQ(entry_->text(), "") << "a space was typed into a digits-only entry";
  tap(entry_);
  EXPECT_EQ(focus(), entry_);
  tapAt({700, 100});  // beside the dialog, on the book
  EXPECT_EQ(focus(), nullptr);
  press(SDLK_RIGHT);
  EXPECT_EQ(page(), 2);
  EXPECT_TRUE(dialog_->visible) << "the page keys close nothing, as a swipe closes nothing";
}

}  // namespace
