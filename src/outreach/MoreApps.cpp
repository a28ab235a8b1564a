#include "outreach/MoreApps.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstdlib>

#include "platform/base/Log.h"
#include "platform/content/Library.h"
#include "platform/display/Controls.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/runtime/Runtime.h"
#include "platform/services/Services.h"
#include "platform/storage/Files.h"
#include "shared/Const.h"

namespace vt {

namespace {
rt::Registration<AppIcon> iconRegistration("AppIcon");
rt::Registration<mcIcon_607> holderRegistration("mcIcon_607");
rt::Registration<mcApps_8> appsRegistration("mcApps_8");
rt::Registration<mcAppWithMask_6> stripRegistration("mcAppWithMask_6");
rt::Registration<hamaregames_5> headingRegistration("hamaregames_5");

constexpr const char* kDataFile = "self_advert/app_list.xml";
constexpr double kIconSize = 120;
constexpr double kMinLabelWidth = 120;
constexpr double kLabelPadding = 5;
constexpr double kSpacing = 10;
// Horizontal stage distance between press and release; exactly 100 still counts as a tap.
constexpr double kTapTolerance = 100;

}  // namespace

mcIcon_607::mcIcon_607() {
  addFrameScript(1, [this] {
    if (auto* pic = getChildByName("pic")) pic->addEventListener(rt::EventType::kComplete, this, &mcIcon_607::onLoaded);
  });
}

void mcIcon_607::onLoaded(rt::Event&) {
  auto* pic = child<rt::ImageLoader>("pic");
  // The picture exists only after a load has delivered content, so its size cannot be set earlier
  // than this handler.
  if (!pic || !pic->content()) return;
  rt::Bitmap* picture = pic->content();
  pic->boxWidth = kIconSize;
  pic->boxHeight = kIconSize;
  picture->boxWidth = kIconSize;
  picture->boxHeight = kIconSize;
  picture->smoothing = true;
}

mcApps_8::mcApps_8() {
  addFrameScript(1, [this] {
    totalObjects = 0;
    std::weak_ptr<DisplayObject> self = weak_from_this();
    rt::Files::loadText(kDataFile, [self](const rt::TextLoadResult& result) {
      auto apps = std::static_pointer_cast<mcApps_8>(self.lock());
      if (!apps) return;
      switch (result.status) {
        case rt::TextLoadResult::Status::Ok: apps->xmlLoaded(result.text); break;
        case rt::TextLoadResult::Status::IoError: rt::logWarning("IO Error: Unable to load xml file."); break;
        case rt::TextLoadResult::Status::SecurityError:
          rt::logWarning("Security Error: Unable to load xml file.");
          break;
      }
    });
  });
}

void mcApps_8::xmlLoaded(const std::string& text) {
  pugi::xml_document doc;
  // The file begins with a byte-order mark; pugixml skips it when the encoding is detected.
  pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_cdata);
  if (!parsed) {
    rt::logWarning(std::string("app list does not parse: ") + parsed.description());
    return;
  }
  pugi::xml_node root = doc.child("root");
  totalObjects = 0;
  for (pugi::xml_node app = root.child("app"); app; app = app.next_sibling("app")) ++totalObjects;
  auto* container = child<rt::Container>("app_container");
  rt::Library* library = rt::runtime().library();
  if (!container || !library) return;
  double x = 0;
  int number = 0;
  for (pugi::xml_node app = root.child("app"); app; app = app.next_sibling("app")) {
    ++number;
    auto entry = library->create<AppIcon>("AppIcon");
    if (!entry) return;
    if (auto* holder = entry->child<rt::Container>("mcIcons")) {
      if (auto* pic = holder->child<rt::ImageLoader>("pic")) pic->load(app.attribute("logo").as_string());
    }
    double width = kMinLabelWidth;
    auto* label = entry->child<rt::TextField>("txtLabel");
    if (label) {
      label->setText(app.attribute("title").as_string());
      width = std::max(label->textWidth() + kLabelPadding, kMinLabelWidth);
      label->boxWidth = width;
    }
    if (auto* bg = entry->getChildByName("mcBg")) bg->setWidth(width);
    if (label) label->x = (width - label->boxWidth) / 2;
    if (auto* icons = entry->getChildByName("mcIcons")) icons->x = (width - kIconSize) / 2;
    entry->x = x;
    container->addChild(entry);
    x += width + kSpacing;
    entry->app_type = app.attribute("type").as_string();
    entry->app_url = app.child("app_url").text().as_string();
    // The file is outside input: an address the check refuses is told once,
    // here, by the entry that holds it, and a tap on it opens nothing.
    if (std::string problem = rt::addressProblem(entry->app_url); !problem.empty()) {
      rt::logWarning("app list: entry " + std::to_string(number) + " \"" +
                     rt::printableText(app.attribute("title").as_string()) + "\" opens nothing: its address \"" +
                     rt::printableAddress(entry->app_url) + "\" " + problem);
    }
    entry->addEventListener(rt::EventType::kMouseDown, this, &mcApps_8::entryDown);
    entry->addEventListener(rt::EventType::kMouseUp, this, &mcApps_8::entryUp);
  }
  if (auto* bg = getChildByName("mcBg")) bg->setWidth(container->x + container->width());
}

void mcApps_8::entryDown(rt::MouseEvent& event) { _xx = event.stageX(); }

void mcApps_8::entryUp(rt::MouseEvent& event) {
  if (std::abs(event.stageX() - _xx) > kTapTolerance) return;
  auto* entry = dynamic_cast<AppIcon*>(event.currentTargetObject());
  if (!entry) return;
  if (!rt::isOpenableAddress(entry->app_url)) return;  // told when the list was read
  if (auto* s = rt::runtime().services()) s->openAddress(entry->app_url, "_blank");
}

mcAppWithMask_6::mcAppWithMask_6() {
  addFrameScript(1, [this] { firstFrame(); });
}

mcAppWithMask_6::~mcAppWithMask_6() {
  // The stage listeners carry this object's address and the stage can outlive the strip, so they
  // must go before the object does. The check covers destruction after the runtime itself has
  // ended.
  if (rt::Runtime::exists()) rt::runtime().stage().removeListenersOf(this);
}

void mcAppWithMask_6::firstFrame() {
  visible = Const::isGooglePlayStore;
  _content1 = getChildByName("mcApps");
  // Without the content there is no scroller and no listener is added; the handlers below also
  // check for a null scroller.
  if (!_content1) return;
  _scroller1 = std::make_unique<rt::KineticScroller>();
  _scroller1->setContent(_content1->shared_from_this());
  _scroller1->setWindow(MASK_WIDTH, MASK_HEIGHT);
  _scroller1->setOrientation(rt::KineticScroller::Orientation::Horizontal);
  _scroller1->setEase(rt::Ease::ExponentialOut);
  _scroller1->setMoveDuration(0.5);
  _scroller1->setHoldDistance(10);
  _scroller1->setStickToEdges(false);
  // Set after the content, window and orientation, since the percentage is of the travel they
  // determine. Content 1550 wide in the 750 window has a travel of 800, so 25 percent puts it at x
  // -200.
  _scroller1->setStartPosition(25);
  _content1->addEventListener(rt::EventType::kMouseDown, this, &mcAppWithMask_6::onDown);
  // Moves and the release are taken on the stage: a finger that drifts off the
  // low strip while dragging still drags it, and lifting it anywhere ends the drag.
  rt::runtime().stage().addEventListener(rt::EventType::kMouseMove, this, &mcAppWithMask_6::onMove);
  rt::runtime().stage().addEventListener(rt::EventType::kMouseUp, this, &mcAppWithMask_6::onStageUp);
}

void mcAppWithMask_6::onDown(rt::MouseEvent& event) {
  // A second press during a drag is ignored, so the drag keeps its first starting point.
  if (_mouseOver || !_scroller1) return;
  _scroller1->dragStart(event.stagePoint());
  _mouseOver = true;
}

void mcAppWithMask_6::onMove(rt::MouseEvent& event) {
  // The stage reports moves from anywhere, so those outside a drag begun on the content are
  // dropped.
  if (_mouseOver && _scroller1) _scroller1->drag(event.stagePoint());
}

void mcAppWithMask_6::onStageUp(rt::MouseEvent&) {
  // Releases of presses that began elsewhere also arrive here and must not reach the scroller.
  if (!_mouseOver) return;
  if (_scroller1) _scroller1->release();
  _mouseOver = false;
}

hamaregames_5::hamaregames_5() {
  addFrameScript(1, [this] { visible = Const::isGooglePlayStore; });
}

}  // namespace vt
