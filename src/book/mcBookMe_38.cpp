#include "book/mcBookMe_38.h"

#include "book/ChapterMarks.h"
#include "catalogue/ContentNames.h"

#include "platform/base/Log.h"
#include "platform/content/Library.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/runtime/Runtime.h"
#include "platform/storage/SharedStorage.h"
#include "shared/Const.h"
#include "shared/RootStatics.h"

namespace vt {

namespace {
rt::Registration<mcBookMe_38> bookMeRegistration("mcBookMe_38");
rt::Registration<BarBgBookRow> rowRegistration("BarBgBookRow");
rt::Registration<LanguageCaption> topBorderRegistration("bookmarkTopBorder_46");
rt::Registration<LanguageCaption> captionRegistration("lblBookmarkThisPage_43");

constexpr int kSetUpDelayMs = 50;
constexpr double kFirstRowY = 162;
constexpr double kRowTitleLeft = 200, kRowTitleTop = 14, kRowTitleWidth = 212, kRowTitleHeight = 56;
constexpr double kListWidth = 750;
constexpr double kListHeight = 610;
const char* const kKey = "arrBookMe";

}  // namespace

LanguageCaption::LanguageCaption() {
  addFrameScript(1, [this] { gotoAndStop(RootStatics::lang); });
}

mcBookMe_38::mcBookMe_38() {
  addFrameScript(1, [this] { firstFrame(); });
}

// The stage and the book hold handlers that point to this clip, so they must be dropped before it
// goes. At shutdown the runtime may already be gone, and then there is no stage to ask.
mcBookMe_38::~mcBookMe_38() {
  if (!rt::Runtime::exists()) return;
  rt::runtime().stage().removeListenersOf(this);
  // The book outlives this clip when the clip leaves the book's pages (a page
  // without the bookmark clip); by then this clip has no parent any more.
  if (auto book = listenedBook_.lock()) book->removeListenersOf(this);
}

void mcBookMe_38::onConstructed() {
  // The mark's two states stop where they stand; its art carries no scripts.
  if (rt::Clip* m = mark()) {
    for (const char* state : {"gray", "red"}) {
      // Frames count from 1, so 0 means the label is missing. The raw pointer is sound because the
      // script belongs to the very clip it stops.
      if (int frame = m->frameOfLabel(state)) m->addFrameScript(frame, [m] { m->stop(); });
    }
  }
}

rt::Clip* mcBookMe_38::mark() const { return child<rt::Clip>("mcBookMark"); }
rt::Container* mcBookMe_38::window() const { return child<rt::Container>("mcWinBookList"); }
rt::Container* mcBookMe_38::rows() const {
  rt::Container* w = window();
  return w ? w->child<rt::Container>(names::kBook) : nullptr;
}

void mcBookMe_38::firstFrame() {
  _mouseOver = false;
  if (rt::Container* list = rows()) {
    _scroller = std::make_unique<rt::KineticScroller>();
    _scroller->setContent(list->shared_from_this());
    _scroller->setWindow(kListWidth, kListHeight);
    _scroller->setOrientation(rt::KineticScroller::Orientation::Vertical);
    _scroller->setEase(rt::Ease::ExponentialOut);
    _scroller->setMoveDuration(0.5);
    _scroller->setHoldDistance(10);
    _scroller->setStickToEdges(false);
    _scroller->setStartPosition(0);
    // Press and move are heard on the list, but the release on the stage, so a drag that ends
    // outside the list still ends.
    list->addEventListener(rt::EventType::kMouseDown, this, &mcBookMe_38::onListDown);
    list->addEventListener(rt::EventType::kMouseMove, this, &mcBookMe_38::onListMove);
    rt::runtime().stage().addEventListener(rt::EventType::kMouseUp, this, &mcBookMe_38::onStageUp);
  }
  // The clip may be destroyed before the timer fires; the weak pointer then yields null and
  // nothing runs.
  std::weak_ptr<DisplayObject> self = weak_from_this();
  rt::runtime().setTimeout(kSetUpDelayMs, [self] {
    if (auto bookMe = std::static_pointer_cast<mcBookMe_38>(self.lock())) bookMe->callMeDelay();
  });
  // No page has number 0, so the first enter-frame call sees a page change and brings the mark in
  // line.
  frameNumber = 0;
}

void mcBookMe_38::callMeDelay() {
  parentRef = dynamic_cast<rt::Clip*>(parent());
  if (auto* m = mark()) m->addEventListener(rt::EventType::kClick, this, &mcBookMe_38::clickHandler);
  if (auto* b = getChildByName("btnBookmarks"))
    b->addEventListener(rt::EventType::kClick, this, &mcBookMe_38::showBookListHandler);
  if (auto* w = window()) {
    if (auto* b = w->getChildByName("btnAddBookMark"))
      b->addEventListener(rt::EventType::kClick, this, &mcBookMe_38::addBookmarkHandler);
    if (auto* b = w->getChildByName("btnRemoveBookmark"))
      b->addEventListener(rt::EventType::kClick, this, &mcBookMe_38::removeBookmarkHandler);
    if (auto* b = w->getChildByName("btnCloseBookMarkWin"))
      b->addEventListener(rt::EventType::kClick, this, &mcBookMe_38::closeHandler);
    // The shade dims the book behind the list and takes the taps meant for
    // the book: a tap there closes the list, as it does the page jump dialog.
    if (auto* shade = w->getChildByName("mcListShade"))
      shade->addEventListener(rt::EventType::kClick, this, &mcBookMe_38::closeHandler);
    w->visible = false;
  }
  setUpArray();
}

namespace {

/// The mark an entry stands for, or nothing for an entry that is no mark.
std::optional<bool> markOf(const rt::StoredValue& entry) {
  if (const bool* b = entry.asBool()) return *b;
  if (const double* n = entry.asNumber(); n && (*n == 0 || *n == 1)) return *n == 1;
  if (const std::string* t = entry.asText(); t && (*t == "true" || *t == "false")) return *t == "true";
  return std::nullopt;
}

/// "entries 3, 5 NOTE", the first few of `entries` only.
std::string entriesNoted(const std::vector<size_t>& entries, const char* note) {
  std::string text = entries.size() == 1 ? "entry " : "entries ";
  for (size_t i = 0; i < entries.size() && i < 8; ++i) text += (i > 0 ? ", " : "") + std::to_string(entries[i]);
  if (entries.size() > 8) text += ", ...";
  return text + " " + note;
}

}  // namespace

mcBookMe_38::Reconciled mcBookMe_38::reconcile(const rt::StoredValue* stored, size_t count) {
  Reconciled r;
  r.marks.assign(count, false);
  if (!stored) {
    r.write = true;
    return r;
  }
  const rt::StoredValue::Array* array = stored->asArray();
  if (!array) {
    r.write = true;
    r.altered = std::string("held an ") + kKey + " that is not a list of marks, read as no marks";
    return r;
  }
  std::vector<size_t> otherForm, noMark, outside;
  for (size_t page = 0; page < array->size(); ++page) {
    const rt::StoredValue& entry = (*array)[page];
    std::optional<bool> mark = markOf(entry);
    // Page 0 is not a page of the book: a mark there, as one past the last page, has nowhere to go.
    if (page >= count || (page == 0 && mark.value_or(false))) {
      outside.push_back(page);
      continue;
    }
    if (!mark)
      noMark.push_back(page);
    else if (!entry.asBool())
      otherForm.push_back(page);
    r.marks[page] = page != 0 && mark.value_or(false);
  }
  std::vector<std::string> parts;
  if (!otherForm.empty()) parts.push_back(entriesNoted(otherForm, "written as 1, 0 or text, read as marks"));
  if (!noMark.empty()) parts.push_back(entriesNoted(noMark, "holding no mark, read as unmarked"));
  if (!outside.empty()) parts.push_back(entriesNoted(outside, "outside the pages, dropped"));
  for (const std::string& part : parts) r.altered += (r.altered.empty() ? "" : ", ") + part;
  if (!r.altered.empty()) r.altered = std::string("held ") + kKey + " " + r.altered;
  r.write = !r.altered.empty() || array->size() != count;
  return r;
}

void mcBookMe_38::setUpArray() {
  if (!parentRef) return;
  RootStatics::so_Bookmark = rt::SharedStorage::getLocal(Const::SHARED_OBJ_NAME);
  const size_t count = static_cast<size_t>(parentRef->totalFrames()) + 1;
  std::optional<rt::StoredValue> stored = RootStatics::so_Bookmark->get(kKey);
  Reconciled marks = reconcile(stored ? &*stored : nullptr, count);
  RootStatics::arrBookMe = std::move(marks.marks);
  if (!marks.altered.empty()) RootStatics::so_Bookmark->keepAsideBeforeNextWrite(std::move(marks.altered));
  if (marks.write) saveToDisk();
  parentRef->addEventListener(rt::EventType::kEnterFrame, this, &mcBookMe_38::enterFrameHnadler);
  listenedBook_ = parentRef->weak_from_this();
}

void mcBookMe_38::saveToDisk() {
  if (!RootStatics::so_Bookmark) return;
  rt::StoredValue::Array array;
  for (bool b : RootStatics::arrBookMe) array.emplace_back(b);
  RootStatics::so_Bookmark->set(kKey, rt::StoredValue(std::move(array)));
  // A failed write keeps the marks in memory; the next change writes them all again.
  if (!RootStatics::so_Bookmark->flush()) rt::logWarning("bookmark record could not be written");
}

std::string mcBookMe_38::markState() const {
  rt::Clip* m = mark();
  return m ? m->currentLabel() : std::string();
}

// Relies on the stops set in onConstructed: play() leaves one state and runs until the other one
// halts it.
void mcBookMe_38::toggleMark() {
  if (rt::Clip* m = mark()) m->play();
}

void mcBookMe_38::enterFrameHnadler(rt::Event&) {
  if (!parentRef) return;
  int page = parentRef->currentFrame();
  if (page == frameNumber) return;
  // Noted before the range check, so a page outside the array is looked at once and not on every
  // frame.
  frameNumber = page;
  if (page < 0 || static_cast<size_t>(page) >= RootStatics::arrBookMe.size()) return;
  bool marked = RootStatics::arrBookMe[page];
  std::string state = markState();
  // Plays the mark only when it disagrees with the flag; toggling one that already agrees would
  // turn it wrong.
  if ((!marked && state == "red") || (marked && state == "gray")) toggleMark();
}

void mcBookMe_38::grayRedCommonTask() {
  toggleMark();
  saveToDisk();
}

void mcBookMe_38::clickHandler(rt::Event&) {
  std::string state = markState();
  bool inRange = frameNumber > 0 && static_cast<size_t>(frameNumber) < RootStatics::arrBookMe.size();
  if (inRange && (state == "gray" || state == "red")) {
    // The state is read before the mark moves, so gray means not yet marked: on page 7 a gray mark
    // sets arrBookMe[7] to true and then plays on to red.
    RootStatics::arrBookMe[frameNumber] = state == "gray";
    grayRedCommonTask();
  }
  manageTop2Buttons();
}

void mcBookMe_38::showBookListHandler(rt::Event&) {
  if (auto* w = window()) w->visible = !w->visible;
  manageTop2Buttons();
}

void mcBookMe_38::manageTop2Buttons() {
  rt::Container* w = window();
  if (!w || !parentRef) return;
  int page = parentRef->currentFrame();
  bool marked = page >= 0 && static_cast<size_t>(page) < RootStatics::arrBookMe.size() && RootStatics::arrBookMe[page];
  if (auto* add = w->getChildByName("btnAddBookMark")) add->visible = !marked;
  if (auto* remove = w->getChildByName("btnRemoveBookmark")) remove->visible = marked;
  rt::Container* list = rows();
  if (!list) return;
  list->removeChildren();
  rt::Library* library = rt::runtime().library();
  if (!library) return;
  bool anyMarked = false;
  for (size_t k = 0; k < RootStatics::arrBookMe.size(); ++k) {
    if (!RootStatics::arrBookMe[k]) continue;
    anyMarked = true;
    auto row = library->create<BarBgBookRow>("BarBgBookRow");
    if (!row) return;
    // Named by its page, so a row can be found by what it lists.
    row->name = "row" + std::to_string(k);
    row->x = 0;
    row->y = kFirstRowY + list->height();
    list->addChild(row);
    row->num = static_cast<int>(k);
    if (auto* t = row->child<rt::TextField>("txtPageNumber")) t->setText(std::to_string(k));
    // The lesson's own title beside its number, between the number and the buttons.
    std::string title = pageTitle(*library, static_cast<int>(k));
    if (!title.empty()) {
      auto lesson = std::make_shared<rt::TextField>();
      lesson->name = "txtTitle";
      lesson->mouseEnabled = false;
      lesson->x = kRowTitleLeft;
      lesson->y = kRowTitleTop;
      lesson->boxWidth = kRowTitleWidth;
      lesson->boxHeight = kRowTitleHeight;
      lesson->style.font = "Noto Sans Devanagari";
      lesson->style.size = 18;
      lesson->style.multiline = true;
      lesson->style.lineSpacing = 1.3;
      lesson->style.color = rt::Color{0x3d4a5c, 1.0};
      lesson->setText(title);
      row->addChild(lesson);
    }
    if (auto* b = row->getChildByName("btnOpen"))
      b->addEventListener(rt::EventType::kClick, this, &mcBookMe_38::openPageHandler);
    if (auto* b = row->getChildByName("btnDeleteBook"))
      b->addEventListener(rt::EventType::kClick, this, &mcBookMe_38::deleteBookBarkHandler);
  }
  // An empty list says what it is for. The line stands beside the rows, not among them.
  auto* none = w->child<rt::TextField>("txtNoMarks");
  if (!none && !anyMarked) {
    auto made = std::make_shared<rt::TextField>();
    made->name = "txtNoMarks";
    made->mouseEnabled = false;
    made->x = list->x + 65;
    made->y = list->y + kFirstRowY + 24;
    made->boxWidth = 620;
    made->boxHeight = 80;
    made->style.font = "Noto Sans Devanagari";
    made->style.size = 24;
    made->style.multiline = true;
    made->style.align = rt::TextAlign::Center;
    made->style.color = rt::Color{0x3d4a5c, 1.0};
    made->setText("अभी कोई पेज चुना नहीं गया है। किसी पेज को याद रखने के लिए ऊपर निशान छुएँ।");
    w->addChild(made);
    none = made.get();
  }
  if (none && none->visible == anyMarked) none->visible = !anyMarked;
}

namespace {
// All rows share the same handlers; the parent of the clicked button tells which row is meant.
BarBgBookRow* rowOf(rt::Event& event) {
  rt::DisplayObject* button = event.currentTargetObject();
  return button ? dynamic_cast<BarBgBookRow*>(button->parent()) : nullptr;
}
}  // namespace

void mcBookMe_38::openPageHandler(rt::Event& event) {
  BarBgBookRow* row = rowOf(event);
  if (!row || !parentRef) return;
  int page = row->num;
  if (auto* w = window()) w->visible = false;
  // The mark is not touched here: enterFrameHnadler notices the new frame and sets it.
  parentRef->gotoAndStop(page);
  requestManageNP(*parentRef);
}

void mcBookMe_38::deleteBookBarkHandler(rt::Event& event) {
  BarBgBookRow* row = rowOf(event);
  if (!row || !parentRef) return;
  // Copied now because manageTop2Buttons below removes this row from the list.
  int page = row->num;
  if (page > 0 && static_cast<size_t>(page) < RootStatics::arrBookMe.size()) RootStatics::arrBookMe[page] = false;
  // The mark shows the open page only, and the frame handler acts only on a page change, so
  // deleting the open page's bookmark has to turn the mark here.
  if (page == parentRef->currentFrame() && markState() == "red") toggleMark();
  saveToDisk();
  manageTop2Buttons();
}

void mcBookMe_38::addBookmarkHandler(rt::Event& event) {
  if (auto* w = window()) {
    auto* add = w->getChildByName("btnAddBookMark");
    auto* remove = w->getChildByName("btnRemoveBookmark");
    // A provisional swap: clickHandler ends in manageTop2Buttons, which sets both buttons again
    // from the array when the book is known.
    if (add && remove) std::swap(add->visible, remove->visible);
  }
  clickHandler(event);
}

// Adding and removing are the same toggle; the mark's current state decides the direction.
void mcBookMe_38::removeBookmarkHandler(rt::Event& event) { addBookmarkHandler(event); }

void mcBookMe_38::closeHandler(rt::Event&) { closeList(); }

bool mcBookMe_38::listShown() const {
  const rt::Container* w = window();
  return w && w->visible;
}

void mcBookMe_38::closeList() {
  if (auto* w = window()) w->visible = false;
}

void mcBookMe_38::onListDown(rt::MouseEvent& event) {
  // _mouseOver means that a drag is under way, so a second press before the release does not
  // restart it.
  if (_mouseOver || !_scroller) return;
  _scroller->dragStart(event.stagePoint());
  _mouseOver = true;
}

void mcBookMe_38::onListMove(rt::MouseEvent& event) {
  if (_mouseOver && _scroller) _scroller->drag(event.stagePoint());
}

// Called for each release on the stage, also when no drag began on the list.
void mcBookMe_38::onStageUp(rt::MouseEvent&) {
  if (_scroller) _scroller->release();
  _mouseOver = false;
}

}  // namespace vt
