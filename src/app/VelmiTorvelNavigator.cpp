// The navigator the root wires around the book on the main screen, and the
// swipe paging judged on the whole stage.
#include <cmath>
#include <cstdlib>

#include "app/TouchTool.h"
#include "app/TouchToolEvent.h"
#include "app/VelmiTorvel.h"
#include "book/ReadingProgress.h"
#include "book/mcBookMe_38.h"
#include "book/mcCon_18.h"
#include "book/mcPageDialog_568.h"
#include "catalogue/ChapterCatalogue.h"
#include "catalogue/ContentNames.h"
#include "platform/base/Log.h"
#include "platform/content/Library.h"
#include "platform/display/TextField.h"
#include "platform/runtime/Runtime.h"

namespace vt {

namespace {
constexpr double kFadeInSeconds = 1.0;
// After the page's own scroll set-up (50 ms after its entry).
constexpr int64_t kScrollSetUpMs = 60;
constexpr int32_t kSwipeDistance = 100;
}  // namespace

void VelmiTorvel::delayCall1() {
  // The main screen may have been left within the 40 ms.
  if (!onMainScreen()) return;
  if (auto* pause = getChildByName(names::kPauseButton))
    pause->addEventListener(rt::EventType::kTap, this, &VelmiTorvel::stopAllHandler);
  if (auto* back = getChildByName(names::kBackButton))
    back->addEventListener(rt::EventType::kTap, this, &VelmiTorvel::backHandler);
  if (auto* prev = getChildByName(names::kPrevButton)) {
    prev->visible = false;
    prev->addEventListener(rt::EventType::kTap, this, &VelmiTorvel::prevHandler);
  }
  if (auto* next = getChildByName(names::kNextButton))
    next->addEventListener(rt::EventType::kTap, this, &VelmiTorvel::nextHandler);
  // The book opens where the learner left it, before it fades in.
  openLastPlace();
  mcCon_18* mcCon = book();
  if (mcCon) {
    mcCon->alpha = 0;
    rt::runtime().fadeAlpha(mcCon->shared_from_this(), 0, 1, kFadeInSeconds, rt::Ease::Default);
  }
  if (auto* txtPage = child<rt::TextField>(names::kPageNumberText))
    txtPage->setText(getPageNumber(mcCon ? mcCon->currentFrame() : 1));
  if (auto* page = getChildByName(names::kPageButton))
    page->addEventListener(rt::EventType::kTap, this, &VelmiTorvel::openPagePopup);
  if (auto* loop = getChildByName(names::kLoopToggle))
    loop->addEventListener(rt::EventType::kTap, this, &VelmiTorvel::loopHandler);
}

void VelmiTorvel::openLastPlace() {
  mcCon_18* mcCon = book();
  std::optional<ReadingProgress::Place> place = ReadingProgress::lastPlace();
  if (!mcCon || !place) return;
  if (place->page > mcCon->totalFrames()) {
    rt::logInfo("the place kept names page " + std::to_string(place->page) + ", and the book has " +
                std::to_string(mcCon->totalFrames()) + ": opening the contents");
    return;
  }
  if (place->page != mcCon->currentFrame()) {
    mcCon->gotoAndStop(place->page);
    manageNP();
  }
  if (place->scroll == 0) return;
  // The page sets its scroller up a moment after it is entered; the scroll follows.
  std::weak_ptr<rt::DisplayObject> weakBook = mcCon->weak_from_this();
  const int page = place->page;
  const double scroll = place->scroll;
  rt::runtime().setTimeout(kScrollSetUpMs, [weakBook, page, scroll] {
    auto shown = std::dynamic_pointer_cast<mcCon_18>(weakBook.lock());
    if (!shown || shown->currentFrame() != page || !shown->_scroller) return;
    shown->_scroller->scrollTo(scroll);
  });
}

void VelmiTorvel::keepPlace() {
  notePlace();
  ReadingProgress::keepPlace();
}

void VelmiTorvel::notePlace() {
  mcCon_18* mcCon = book();
  // The contents are the way in and out of every lesson (the back button and
  // key pass through them), so the place is the last page read past them.
  if (!mcCon || !onMainScreen() || mcCon->currentFrame() == 1) return;
  ReadingProgress::Place place{mcCon->currentFrame(), 0};
  // The scroller outlives its page's content: only the shown page's offset counts.
  rt::DisplayObject* content = mcCon->getChildByName(std::string(kScrollContent));
  if (mcCon->_scroller && content && mcCon->_scroller->content() == content)
    place.scroll = mcCon->_scroller->position();
  ReadingProgress::notePlace(place);
}

void VelmiTorvel::backHandler(rt::Event&) {
  stopAllSound();
  mcCon_18* mcCon = book();
  if (!mcCon || mcCon->currentFrame() == 1) {
    keepPlace();
    gotoAndStop(names::kStartLabel);
    return;
  }
  mcCon->gotoAndStop(1);
  manageNP();
}

// Expects a page above 1 and does not check it: manageNP hides the button on page 1, and pageKey
// tests the page before calling. Another caller needs such a test too.
void VelmiTorvel::prevHandler(rt::Event&) {
  stopAllSound();
  mcCon_18* mcCon = book();
  if (!mcCon) return;
  mcCon->gotoAndStop(mcCon->currentFrame() - 1);
  manageNP();
}

// The same precondition at the other end: the current page must lie below totalFrames().
void VelmiTorvel::nextHandler(rt::Event&) {
  stopAllSound();
  mcCon_18* mcCon = book();
  if (!mcCon) return;
  mcCon->gotoAndStop(mcCon->currentFrame() + 1);
  manageNP();
}

void VelmiTorvel::manageNPHandler(rt::Event&) { manageNP(); }

void VelmiTorvel::manageNP() {
  stopAllSound();
  mcCon_18* mcCon = book();
  if (!mcCon) return;
  int page = mcCon->currentFrame();
  int last = mcCon->totalFrames();
  auto* prev = getChildByName(names::kPrevButton);
  auto* next = getChildByName(names::kNextButton);
  if (prev) prev->visible = page != 1;
  if (next) next->visible = page != last;
  if (auto* txtPage = child<rt::TextField>(names::kPageNumberText)) txtPage->setText(getPageNumber(page));
  if (auto* bookMe = mcCon->child<rt::Container>("mcBookMe")) {
    if (auto* window = bookMe->getChildByName("mcWinBookList")) window->visible = false;
  }
  // The page left behind no longer holds its recordings: free them now that
  // everything is silent, so memory stays bounded by what this page can play.
  if (rt::Library* library = rt::runtime().library()) library->trimSoundCache();
  showPlayControls();
  // The place is noted, not written: leaving the book, the app's end and
  // every progress write carry it. What the page left was heard is written now.
  notePlace();
  ReadingProgress::keepNoted();
}

std::string VelmiTorvel::getPageNumber(int page) {
  std::string number = page < 10 ? "0" : "";
  number += std::to_string(page);
  return number;
}

void VelmiTorvel::openPagePopup(rt::Event&) {
  auto* dialog = getChildByName(names::kPageDialog);
  if (!dialog) return;
  // The dialog's own show and hide hand the keyboard to its entry and back.
  if (auto* pageDialog = dynamic_cast<mcPageDialog_568*>(dialog)) {
    if (pageDialog->visible)
      pageDialog->hide();
    else
      pageDialog->show();
    return;
  }
  // A dialog of another class has no show or hide to call, so its visibility alone is switched.
  dialog->visible = !dialog->visible;
}

bool VelmiTorvel::closeTopDialog() {
  if (!onMainScreen()) return false;
  if (auto* dialog = getChildByName(names::kPageDialog); dialog && dialog->visible) {
    if (auto* pageDialog = dynamic_cast<mcPageDialog_568*>(dialog))
      pageDialog->hide();
    else
      dialog->visible = false;
    return true;
  }
  mcCon_18* mcCon = book();
  auto* bookMe = mcCon ? mcCon->child<mcBookMe_38>("mcBookMe") : nullptr;
  if (!bookMe || !bookMe->listShown()) return false;
  bookMe->closeList();
  return true;
}

// --- swipe paging ---

void VelmiTorvel::__initTouchMode() {
  // The order matters: the tool must be a child of the root before InitTouchMode, which expects it
  // to be on the stage.
  _touchTool = std::make_shared<TouchTool>();
  _touchTool->addEventListener(TouchToolEvent::TOUCH_DOWN, this, &VelmiTorvel::touchDown);
  _touchTool->addEventListener(TouchToolEvent::TOUCH_UP, this, &VelmiTorvel::touchUp);
  addChild(_touchTool);
  _touchTool->InitTouchMode();
}

// Starts a new gesture; a second press before the release replaces the first. Coordinates are cut
// toward zero, so 12.9 counts as 12.
void VelmiTorvel::touchDown(TouchToolEvent& event) {
  _objTouchOrigin = event.params;
  _iMouseStartX = static_cast<int32_t>(std::trunc(event.params.x));
  _iMouseStartY = static_cast<int32_t>(std::trunc(event.params.y));
  _strTouchDirection.clear();
}

// Judges the whole gesture from its two end points; moves in between are not looked at. A press at
// (300, 200) released at (420, 230) differs by 120 and 30, so it is horizontal, to the right and
// long enough to turn the page. Released at (400, 200) it differs by exactly 100, which is not
// enough.
void VelmiTorvel::touchUp(TouchToolEvent& event) {
  // A release with no pending press is ignored; the reset below makes sure that one press is
  // judged once.
  if (!_objTouchOrigin) return;
  _iMouseCurrX = static_cast<int32_t>(std::trunc(event.params.x));
  _iMouseCurrY = static_cast<int32_t>(std::trunc(event.params.y));
  i_diffX = std::abs(_iMouseStartX - _iMouseCurrX);
  i_diffY = std::abs(_iMouseStartY - _iMouseCurrY);
  // Ties count as vertical, so a plain tap with both differences 0 ends here and turns nothing.
  if (i_diffY >= i_diffX) {
    _strTouchDirection = _iMouseStartY > _iMouseCurrY ? "up" : "down";
  } else if (_iMouseStartX < _iMouseCurrX) {
    _strTouchDirection = "right";
    if (i_diffX > kSwipeDistance) gotoLeft();
  } else {
    _strTouchDirection = "left";
    if (i_diffX > kSwipeDistance) gotoRight();
  }
  _objTouchOrigin.reset();
  _iMouseStartX = 0;
  _iMouseStartY = 0;
  _strTouchDirection.clear();
}

// Turns one page forward, despite the name. Swipes arrive from the whole stage on whatever screen
// is showing, so the screen and the end of the book are checked here. The sound is stopped by
// manageNP, after the page has changed.
void VelmiTorvel::gotoLeft() {
  if (!onMainScreen()) return;
  mcCon_18* mcCon = book();
  if (!mcCon || mcCon->currentFrame() >= mcCon->totalFrames()) return;
  mcCon->gotoAndStop(mcCon->currentFrame() + 1);
  manageNP();
}

// The counterpart one page back, with the same checks against page 1.
void VelmiTorvel::gotoRight() {
  if (!onMainScreen()) return;
  mcCon_18* mcCon = book();
  if (!mcCon || mcCon->currentFrame() <= 1) return;
  mcCon->gotoAndStop(mcCon->currentFrame() - 1);
  manageNP();
}

}  // namespace vt
