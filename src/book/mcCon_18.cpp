#include "book/mcCon_18.h"

#include "book/ChapterMarks.h"

#include <cmath>
#include <cstdlib>

#include "catalogue/ChapterCatalogue.h"
#include "platform/content/Library.h"
#include "platform/display/Stage.h"
#include "shared/Const.h"
#include "shared/RootStatics.h"

namespace vt {

namespace {
rt::Registration<mcCon_18> registration("mcCon_18");

constexpr int kScrollDelayMs = 50;
constexpr double kScrollMoveSeconds = 0.5;
constexpr double kHoldDistance = 10;
constexpr int32_t kChapterTolerance = 50;
// A page has settled when no other turn came this long after it: its own
// segment starts are decoded by then, and a reader paging through quickly
// never pays for the pages either side of one passed over.
constexpr int kNeighboursAfterMs = 500;

// Drops the fraction toward zero, so 120.7 gives 120 and -120.7 gives -120. The stored positions
// are whole numbers, and comparisons convert the current value the same way.
int32_t truncated(double v) { return static_cast<int32_t>(std::trunc(v)); }
}  // namespace

mcCon_18::mcCon_18() = default;

void mcCon_18::onConstructed() {
  // The pack decides how many pages the book has: one script per frame.
  for (int page = 1; page <= totalFrames(); ++page) {
    addFrameScript(page, [this, page] { pageScript(page); });
  }
}

// The stage holds a release listener bound to this object, so it has to go before the object does.
// The check covers a book destroyed after the runtime, when there is no stage to ask.
mcCon_18::~mcCon_18() {
  if (rt::Runtime::exists()) rt::runtime().stage().removeListenersOf(this);
}

void mcCon_18::pageScript(int page) {
  stop();
  RootStatics::stopAllSound();
  const uint64_t entry = ++pageEntry_;
  auto scrollLater = [this, entry] {
    std::weak_ptr<DisplayObject> self = weak_from_this();
    rt::runtime().setTimeout(kScrollDelayMs, [self, entry] {
      auto book = std::static_pointer_cast<mcCon_18>(self.lock());
      if (book && book->pageEntry_ == entry) book->setClipScroll();
    });
  };
  if (page == 1) {
    _mouseOver = false;
    stY = 0;
    _x = 0;
    _y = 0;
    if (auto* mask = getChildByName(std::string(kScrollMask))) mask->visible = false;
    wireChapterButtons();
    scrollLater();
  } else if (isScrollablePage(page)) {
    scrollLater();
  } else if (page == totalFrames()) {
    wireDonationButtons();
  }
  // The pages either side are the likely next ones: once this page has
  // settled their recordings start opening, off the app thread, so a turn
  // finds them ready. Not before: decoding them would take the cores the turn
  // itself draws with.
  std::weak_ptr<DisplayObject> self = weak_from_this();
  rt::runtime().setTimeout(kNeighboursAfterMs, [self, entry, page] {
    auto book = std::static_pointer_cast<mcCon_18>(self.lock());
    if (book && book->pageEntry_ == entry) book->prepareNeighbours(page);
  });
}

void mcCon_18::prepareNeighbours(int page) {
  auto* library = rt::runtime().library();
  if (!library) return;
  if (page > 1) library->prepareSoundsOfFrame(className, page - 1);
  if (page < totalFrames()) library->prepareSoundsOfFrame(className, page + 1);
}

rt::DisplayObject* mcCon_18::content() const { return getChildByName(std::string(kScrollContent)); }

double mcCon_18::contentOffset() const {
  rt::DisplayObject* c = content();
  return c ? c->y : 0;
}

void mcCon_18::setClipScroll() {
  rt::DisplayObject* c = content();
  if (!c) return;
  setScroller(c);
  if (auto* mask = getChildByName(std::string(kScrollMask))) {
    c->setMask(mask->shared_from_this());
  }
}

void mcCon_18::setScroller(rt::DisplayObject* c) {
  c->addEventListener(rt::EventType::kMouseDown, this, &mcCon_18::onTouchDown);
  c->addEventListener(rt::EventType::kMouseMove, this, &mcCon_18::onTouchMove);
  // Release is listened for on the stage rather than the content, so a drag that ends outside the
  // content still ends.
  rt::runtime().stage().addEventListener(rt::EventType::kMouseUp, this, &mcCon_18::onTouchUp);
  // The scroller is created on the first scrollable page and afterwards pointed at the new page's
  // content.
  if (!_scroller) _scroller = std::make_unique<rt::KineticScroller>();
  _scroller->setContent(c->shared_from_this());
  _scroller->setWindow(Const::STAGE_WIDTH, Const::STAGE_HEIGHT);
  _scroller->setOrientation(rt::KineticScroller::Orientation::Vertical);
  _scroller->setEase(rt::Ease::ExponentialOut);
  _scroller->setMoveDuration(kScrollMoveSeconds);
  _scroller->setHoldDistance(kHoldDistance);
  _scroller->setStickToEdges(false);
  _scroller->setStartPosition(0);
}

void mcCon_18::onTouchDown(rt::MouseEvent& event) {
  // While a press is being tracked, a further press is ignored, so it cannot restart the drag or
  // overwrite stY before the release.
  if (_mouseOver || !_scroller) return;
  _scroller->dragStart(event.stagePoint());
  _mouseOver = true;
  // Stored as a magnitude, since content scrolled upward has a negative offset: -120.7 is kept as
  // 120.
  stY = truncated(std::abs(contentOffset()));
}

void mcCon_18::onTouchMove(rt::MouseEvent& event) {
  if (_mouseOver && _scroller) _scroller->drag(event.stagePoint());
}

void mcCon_18::onTouchUp(rt::MouseEvent&) {
  if (_scroller) _scroller->release();
  _mouseOver = false;
}

int32_t mcCon_18::getDiff() const {
  if (!content()) return 0;
  // With stY at 120 and the content now at -150.2, the result is |120 - 150.2| = 30.2, truncated
  // to 30. Sign is dropped on both sides, so the direction of the move is not reported.
  return truncated(std::abs(stY - std::abs(contentOffset())));
}

// --- the last page ---

void mcCon_18::wireDonationButtons() {
  auto* paypal = getChildByName("btnPaypal");
  auto* bank = getChildByName("btnBankTransfer");
  if (paypal) paypal->addEventListener(rt::EventType::kTap, this, &mcCon_18::payPalHandler);
  if (bank) bank->addEventListener(rt::EventType::kTap, this, &mcCon_18::bankHandler);
  if (Const::isGooglePlayStore) {
    if (paypal) paypal->visible = false;
    if (bank) bank->visible = false;
  }
}

void mcCon_18::payPalHandler(rt::Event&) {
  if (auto* popup = getChildByName("mcPopup")) popup->visible = true;
}

void mcCon_18::bankHandler(rt::Event&) {
  if (auto* popup = getChildByName("mcPopup2")) popup->visible = true;
}

// --- contents page ---

void mcCon_18::wireChapterButtons() {
  auto* list = child<rt::Container>(std::string(kScrollContent));
  auto* buttons = list ? list->child<rt::Container>("mcChaptersBtn") : nullptr;
  if (!buttons) return;
  for (int i = 0; i < buttons->numChildren(); ++i) {
    rt::DisplayObject* button = buttons->getChildAt(i);
    button->addEventListener(rt::EventType::kMouseDown, this, &mcCon_18::downHandler);
    button->addEventListener(rt::EventType::kMouseUp, this, &mcCon_18::gotoChapter);
  }
  showChapterMarks(*this, *buttons);
}

void mcCon_18::downHandler(rt::MouseEvent& event) {
  // The horizontal position comes from the pointer but the vertical one from the content's offset,
  // because a vertical drag shows up as the list having moved.
  _x = truncated(event.stageX());
  _y = truncated(contentOffset());
}

void mcCon_18::gotoChapter(rt::MouseEvent& event) {
  int32_t dx = std::abs(_x - truncated(event.stageX()));
  int32_t dy = std::abs(_y - truncated(contentOffset()));
  // Exactly 50 still counts as a tap and 51 does not. A list scrolled from -10 to -80 gives dy =
  // 70, so the release opens no chapter.
  if (dx > kChapterTolerance || dy > kChapterTolerance) return;
  rt::DisplayObject* button = event.currentTargetObject();
  if (!button) return;
  gotoAndStop(labelFromButtonName(button->name));
  requestManageNP(*this);
}

}  // namespace vt
