#include "book/mcPageDialog_568.h"
#include "catalogue/ContentNames.h"

#include "book/mcCon_18.h"
#include "platform/content/Library.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/runtime/Runtime.h"
#include "shared/RootStatics.h"

namespace vt {

namespace {
rt::Registration<mcPageDialog_568> registration("mcPageDialog_568");
constexpr int kSetUpDelayMs = 40;
constexpr char kMessage[] = "txtMessage";
}  // namespace

mcPageDialog_568::mcPageDialog_568() {
  addFrameScript(1, [this] {
    // A weak pointer lets the dialog be destroyed while the timer is pending; the callback then
    // finds nothing to set up.
    std::weak_ptr<DisplayObject> self = weak_from_this();
    rt::runtime().setTimeout(kSetUpDelayMs, [self] {
      if (auto dialog = std::static_pointer_cast<mcPageDialog_568>(self.lock())) dialog->delayCall1();
    });
  });
}

void mcPageDialog_568::delayCall1() {
  if (auto* entry = child<rt::TextField>(names::kDialogEntry)) {
    entry->setRestrict("0-9");
    entry->addEventListener(rt::EventType::kEnter, this, &mcPageDialog_568::goHandler);
    entry->addEventListener(rt::EventType::kChange, this, &mcPageDialog_568::entryChanged);
  }
  mcCon = parent() ? parent()->child<mcCon_18>(names::kBook) : nullptr;
  totalFrame = mcCon ? mcCon->totalFrames() : 0;
  if (auto* max = child<rt::TextField>("txtMax")) max->setText(std::to_string(totalFrame));
  if (auto* go = getChildByName(names::kDialogGo))
    go->addEventListener(rt::EventType::kTap, this, &mcPageDialog_568::goHandler);
  if (auto* bg = getChildByName(names::kDialogShade))
    bg->addEventListener(rt::EventType::kTap, this, &mcPageDialog_568::closeHandler);
}

int mcPageDialog_568::parseEntry(const std::string& text) {
  // Reads digits only; a value past any page count stops accumulating so a long
  // entry can never wrap around into range.
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    // For "042" the value goes 0, 4, 42. Before each step it is at most 1000000, so the product
    // stays near ten million at most and the final cast to int loses nothing.
    value = value * 10 + (c - '0');
    if (value > 1000000) return -1;
  }
  return static_cast<int>(value);
}

void mcPageDialog_568::goHandler(rt::Event&) {
  auto* entry = child<rt::TextField>(names::kDialogEntry);
  int page = parseEntry(entry ? entry->text() : std::string());
  if (!mcCon) return;
  if (page < 1 || page > totalFrame) {
    refuseEntry(entry);
    return;
  }
  hide();
  mcCon->gotoAndStop(page);
  requestManageNP(*mcCon);
}

void mcPageDialog_568::refuseEntry(rt::TextField* entry) {
  if (auto* message = child<rt::TextField>(kMessage)) message->setText(rangeMessage(totalFrame));
  // The entry keeps the keyboard (a tap on Go took it) with its text
  // selected, so the next number typed replaces the one refused.
  if (!entry || !rt::Runtime::exists()) return;
  rt::runtime().stage().setFocus(entry);
  entry->selectAll();
}

std::string mcPageDialog_568::rangeMessage(int pageCount) { return "पेज 1 से " + std::to_string(pageCount) + " तक हैं"; }

void mcPageDialog_568::entryChanged(rt::Event&) { clearMessage(); }

void mcPageDialog_568::clearMessage() {
  if (auto* message = child<rt::TextField>(kMessage); message && !message->text().empty()) message->setText("");
}

void mcPageDialog_568::closeHandler(rt::Event&) { hide(); }

void mcPageDialog_568::show() {
  visible = true;
  auto* entry = child<rt::TextField>(names::kDialogEntry);
  if (!entry || !rt::Runtime::exists()) return;
  rt::runtime().stage().setFocus(entry);
  entry->selectAll();
}

void mcPageDialog_568::hide() {
  visible = false;
  clearMessage();
  if (!rt::Runtime::exists()) return;
  rt::Stage& stage = rt::runtime().stage();
  // A hidden entry must not keep the keyboard: typing would go nowhere to be
  // seen, and the keys it takes would do nothing.
  auto* entry = child<rt::TextField>(names::kDialogEntry);
  if (entry && stage.focus() == entry) stage.setFocus(nullptr);
}

}  // namespace vt
