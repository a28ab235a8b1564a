#include "app/VelmiTorvel.h"

#include "app/SpeedControl.h"
#include "app/TouchTool.h"
#include "book/ReadingProgress.h"
#include "book/mcBookMe_38.h"
#include "book/mcCon_18.h"
#include "catalogue/ChapterCatalogue.h"
#include "catalogue/ContentNames.h"
#include "catalogue/LayoutCatalogue.h"
#include "catalogue/PlaybackSpeeds.h"
#include "lessons/LessonLayout.h"
#include "lessons/PageStrips.h"
#include "lessons/QaLayout.h"
#include "lessons/RepeatControl.h"
#include "lessons/RepeatMode.h"
#include "lessons/SelfTestSwitch.h"
#include "lessons/mcLoop_563.h"
#include "platform/base/Log.h"
#include "platform/base/StaticsRegistry.h"
#include "platform/content/Library.h"
#include "platform/content/SoundAsset.h"
#include "platform/display/Stage.h"
#include "platform/runtime/Runtime.h"
#include "platform/services/Services.h"
#include "shared/Const.h"
#include "shared/CreditsWindow.h"
#include "shared/ThemeChoice.h"

namespace vt {

namespace {
rt::Registration<VelmiTorvel> registration("VelmiTorvel");

using names::kLastStartScreenFrame;
using names::kMainFrame;
using names::kStartupFrame;
constexpr int kReminderId = 6543;
constexpr int64_t kOneDaySeconds = int64_t{24} * 60 * 60;
const char* const kYes = "हाँ!";

rt::Services* services() { return rt::Runtime::exists() ? rt::runtime().services() : nullptr; }

// What a learner enlarges is the page between the book's title band (its
// top 112 units, with the bookmarks) and the navigation bar from 1196 down:
// the band and the bar keep their size, so the way around stays in reach.
constexpr double kTitleBandHeight = 112;
constexpr double kNavigationBarTop = 1196;
}  // namespace

VelmiTorvel::VelmiTorvel() {
  // A new root is a new run of the app: the shared state starts afresh.
  resetStatics();
  RepeatMode::reset();
  ReadingProgress::reset();
  addFrameScript(kStartupFrame, [this] { startupScript(); });
  addFrameScript(kMainFrame, [this] { mainScreenScript(); });
  THIS = this;
  ROOT = this;

  auto& statics = rt::StaticsRegistry::instance();
  statics.add("FRAME_STR", [] { return FRAME_STR; });
  statics.add("LOOPING", [] { return std::string(LOOPING ? "true" : "false"); });
  statics.add("NOTIFICATION_ID", [] {
    return THIS ? std::to_string(static_cast<VelmiTorvel*>(THIS)->NOTIFICATION_ID) : std::string("0");
  });
  statics.add("creditWindow", [] { return std::string(creditWindow ? "set" : "null"); });
  RepeatControl::publishStatics();
  SelfTestSwitch::publishStatics();
  statics.add("pageScroll", [] {
    auto* root = THIS ? static_cast<VelmiTorvel*>(THIS) : nullptr;
    mcCon_18* mcCon = root ? root->book() : nullptr;
    if (!mcCon || !mcCon->_scroller) return std::string("0");
    return std::to_string(static_cast<long>(std::lround(mcCon->_scroller->position())));
  });
  statics.add("strDescription", [] { return Const::strDescription; });
  statics.add("_strTouchDirection",
              [] { return THIS ? static_cast<VelmiTorvel*>(THIS)->_strTouchDirection : std::string(); });
}

VelmiTorvel::~VelmiTorvel() {
  // An app that ends keeps where it was: the scroll since the last page change too.
  keepPlace();
  if (THIS == this) THIS = nullptr;
  if (ROOT == this) ROOT = nullptr;
  if (rt::Runtime::exists()) rt::runtime().application().removeListenersOf(this);
}

void VelmiTorvel::onConstructed() {
  addEventListener(Const::GO_TO_CREDITS, this, &VelmiTorvel::gotoCreditsHandler);
  addEventListener(MANAGE_NP, this, &VelmiTorvel::manageNPHandler);
  rt::runtime().stage().scaleMode = rt::Stage::ScaleMode::ShowAll;
  if (auto* s = services()) s->keepAwake();
  // The pause button shows while there is something to pause (see showPauseWhilePlaying).
  addEventListener(rt::EventType::kEnterFrame, this, &VelmiTorvel::showPauseWhilePlaying);
  rt::Runtime::ZoomArea area;
  area.viewport = {0, kTitleBandHeight, double(rt::runtime().stage().stageWidth()),
                   kNavigationBarTop - kTitleBandHeight};
  area.parts = [weak = weak_from_this()] {
    auto self = std::static_pointer_cast<VelmiTorvel>(weak.lock());
    return self ? self->zoomParts() : std::vector<rt::DisplayObject*>{};
  };
  rt::runtime().setZoomArea(std::move(area));
}

std::vector<rt::DisplayObject*> VelmiTorvel::zoomParts() {
  mcCon_18* mcCon = book();
  if (!mcCon || !onMainScreen() || creditWindow) return {};
  // The runtime asks after every handler and tick; the page's children
  // change only when the page does, so the choice is kept until then.
  std::vector<rt::DisplayObject*> children;
  for (const rt::DisplayObjectPtr& child : mcCon->children()) children.push_back(child.get());
  if (children == zoomChildren_) return zoomParts_;
  zoomChildren_ = std::move(children);
  zoomParts_.clear();
  for (rt::DisplayObject* child : zoomChildren_) {
    // The title band, its heading and the bookmarks lie in the band and stay.
    // Something with nothing to show yet (a picture still loading) belongs
    // to the page.
    if (child->name == "mcBookMe") continue;
    const rt::Rect bounds = child->boundsIn(mcCon);
    if (!bounds.empty() && bounds.bottom() <= kTitleBandHeight) continue;
    zoomParts_.push_back(child);
  }
  return zoomParts_;
}

void VelmiTorvel::startupScript() {
  stop();
  // Coming back to the start-up frame must not double what the first run set
  // up: one swipe input, one key handler, one pending reminder.
  if (startupDone_) return;
  startupDone_ = true;

  rt::Services* s = services();
  if (s) s->setTouchPointMode();
  _touchTool.reset();
  _objTouchOrigin.reset();
  _iMouseStartX = _iMouseStartY = _iMouseCurrX = _iMouseCurrY = 0;
  i_diffX = i_diffY = 0;
  _strTouchDirection.clear();
  __initTouchMode();

  ThemeChoice::applyAtStart();
  nativeServices_ = s && s->nativeSupported();
  shareFacility_ = s && s->shareSupported();
  ratePrompt_ = s && s->rateSupported();
  if (ratePrompt_) {
    rt::RatePromptConfig config;
    config.text = "";
    config.title = Const::strAppName;
    config.message = "If you like this app, please rate it.";
    config.rateLabel = "OK";
    config.laterLabel = "Maybe another time";
    config.neverLabel = "Don't ask again";
    // The four numbers, in order: days after the first launch before the prompt
    // may show (0), launches before it may show (0), days to wait after "later"
    // before asking again (0), and launch signals before it shows (3).
    config.daysUntilPrompt = 0;
    config.launchesUntilPrompt = 0;
    config.daysBeforeReminding = 0;
    config.significantEvents = 3;
    // Picking rate opens the store page the share message points to.
    config.storeAddress = Const::strApplicationURL;
    s->configureRate(config);
  }
  rt::runtime().application().addEventListener(rt::EventType::kKeyDown, this, &VelmiTorvel::checkKeypress);
  NOTIFICATION_ID = kReminderId;
  if (nativeServices_) {
    s->registerNotifications();
    s->setDarkTheme();
    rt::runtime().setTimeout(200, [this] { showNotification(); });
  }
}

void VelmiTorvel::mainScreenScript() {
  stop();
  if (auto* s = services()) s->setTouchPointMode();
  rt::runtime().setTimeout(40, [this] { delayCall1(); });
  placeRepeatControl();
  showPlayControls();
}

void VelmiTorvel::placeRepeatControl() {
  if (!child<SelfTestSwitch>(SelfTestSwitch::kName)) {
    auto testMe = SelfTestSwitch::create();
    rt::DisplayObject* loop = getChildByName(names::kLoopToggle);
    addChildAt(testMe, loop ? getChildIndex(loop) + 1 : numChildren());
  }
  if (child<RepeatControl>(RepeatControl::kName)) return;
  auto control = RepeatControl::create();
  // Just above the loop toggle in drawing order: under the dialogs that cover the screen.
  rt::DisplayObject* loop = getChildByName(names::kLoopToggle);
  addChildAt(control, loop ? getChildIndex(loop) + 1 : numChildren());
}

void VelmiTorvel::showRepeatControl() {
  auto* testMe = child<SelfTestSwitch>(SelfTestSwitch::kName);
  if (testMe && !onMainScreen()) removeChild(testMe);
  auto* control = child<RepeatControl>(RepeatControl::kName);
  if (!control) return;
  if (!onMainScreen()) {
    removeChild(control);
    return;
  }
  // The chips stand over the page's foot, so they make way for what opens over the page.
  bool covered = false;
  if (auto* dialog = getChildByName(names::kPageDialog)) covered = dialog->visible;
  if (mcCon_18* mcCon = book())
    if (auto* marks = mcCon->child<mcBookMe_38>("mcBookMe")) covered = covered || marks->listShown();
  // Dimmed chips over a page that plays nothing would only cover it.
  const bool shown = !covered && control->enabled();
  if (control->visible != shown) control->visible = shown;
  if (testMe) {
    testMe->refresh();
    if (covered) testMe->visible = false;
  }
}

void VelmiTorvel::showNotification() {
  rt::Services* s = services();
  if (!s || !nativeServices_) return;
  s->cancelAllNotifications();
  s->scheduleNotification(NOTIFICATION_ID, kOneDaySeconds, "सलाम!", "आज आपने Velmi Torvel 2 नहीं पढ़ा है!", "अभी पढे।");
}

void VelmiTorvel::checkKeypress(rt::KeyboardEvent& event) {
  switch (event.key()) {
    case rt::Key::Back: {
      event.preventDefault();
      event.stopImmediatePropagation();
      if (creditWindow) {
        closeCreditWindow();
        return;
      }
      if (closeTopDialog()) return;
      if (onMainScreen()) {
        mcCon_18* mcCon = book();
        if (mcCon && mcCon->currentFrame() > 1) {
          mcCon->gotoAndStop(1);
          manageNP();
        } else {
          keepPlace();
          gotoAndStop(names::kStartLabel);
        }
        return;
      }
      showCloseAlert();
      return;
    }
    case rt::Key::Menu:
      event.preventDefault();
      event.stopImmediatePropagation();
      return;
    case rt::Key::Search: showCloseAlert(); return;
    case rt::Key::Left:
    case rt::Key::Right:
    case rt::Key::PageUp:
    case rt::Key::PageDown:
    case rt::Key::Home:
    case rt::Key::Space: pageKey(event.key()); return;
    case rt::Key::Other: return;
  }
}

void VelmiTorvel::pageKey(rt::Key key) {
  // The keys press the navigator's buttons, so they act only where those can
  // be pressed: on the main screen, with no credits screen over it, and not
  // while a text field (the page jump dialog's entry) takes the keyboard.
  if (!onMainScreen() || creditWindow || rt::runtime().stage().focus()) return;
  mcCon_18* mcCon = book();
  if (!mcCon) return;
  const int page = mcCon->currentFrame();
  // The buttons hide at the ends of the book; the keys stop there instead.
  // Right is the next page, as a finger moving right turns to it.
  rt::Event press(rt::EventType::kTap);
  switch (key) {
    case rt::Key::Right:
    case rt::Key::PageDown:
    case rt::Key::Space:
      if (page < mcCon->totalFrames()) nextHandler(press);
      return;
    case rt::Key::Left:
    case rt::Key::PageUp:
      if (page > 1) prevHandler(press);
      return;
    case rt::Key::Home:
      // The back button from a page beyond the contents; never the start screen.
      if (page > 1) backHandler(press);
      return;
    default: return;
  }
}

void VelmiTorvel::showCloseAlert() {
  rt::Services* s = services();
  if (!s || !nativeServices_) return;
  s->showDialog("Confirmation", "क्या आप बन्द करना चाहते हैं?", kYes, "नहीं!", [](const std::string& chosen) {
    if (chosen == kYes) {
      if (auto* svc = services()) svc->exitApp();
    }
  });
}

void VelmiTorvel::gotoCreditsHandler(rt::Event&) {
  if (creditWindow) return;
  rt::Library* library = rt::runtime().library();
  if (!library) return;
  auto screen = library->create<rt::Clip>("CreditsScreen");
  if (!screen) {
    rt::logWarning("no CreditsScreen symbol in the content pack");
    return;
  }
  // Named after the static that holds it, so scenarios and traces can reach it.
  screen->name = "creditWindow";
  addChild(screen);
  creditWindow = screen;
  if (auto* window = dynamic_cast<CreditsWindow*>(screen.get())) {
    window->showHandler();
  }
  stopAllSound();
}

void VelmiTorvel::closeCreditWindow() {
  if (auto* window = dynamic_cast<CreditsWindow*>(creditWindow.get())) {
    window->closeHandler();
    return;
  }
  // A pack whose credits screen has no behaviour of its own: take it away at once.
  if (creditWindow) {
    if (auto* parent = creditWindow->parent()) parent->removeChild(creditWindow.get());
    creditWindow.reset();
  }
}

// --- playback core ---

void VelmiTorvel::stopAllHandler(rt::Event&) {
  // Every strip and indicator of the page, the silent ones too: an indicator
  // left running in loop mode would move on forever with the button hidden.
  if (mcCon_18* mcCon = book()) {
    for (rt::Clip* strip : pageStrips(*mcCon)) strip->gotoAndStop(1);
  }
  stopAllSound();
}

void VelmiTorvel::loopHandler(rt::Event&) {
  auto* toggle = child<rt::Clip>(names::kLoopToggle);
  if (!toggle) return;
  if (auto* loop = dynamic_cast<mcLoop_563*>(toggle); loop && !loop->enabled()) return;
  // Enter the state the toggle would play on to now rather than at the next
  // tick: that tick may reach a segment's end before it reaches the toggle,
  // and the end must already see the mode just chosen.
  toggle->gotoAndStop(toggle->currentFrame() % toggle->totalFrames() + 1);
}

void VelmiTorvel::showPauseWhilePlaying(rt::Event&) {
  showRepeatControl();
  if (currentFrame() <= kLastStartScreenFrame) return;
  // Every frame, so a scroll is noted before whatever turns the page away.
  notePlace();
  auto* pause = getChildByName(names::kPauseButton);
  rt::Mixer* mixer = rt::runtime().mixer();
  if (!pause || !mixer) return;
  mcCon_18* mcCon = book();
  bool playing = mixer->anyPlaying() || (mcCon && pageStripMoving(*mcCon));
  if (pause->visible != playing) pause->visible = playing;
}

bool VelmiTorvel::pagePlays() const {
  mcCon_18* mcCon = book();
  if (!mcCon) return false;
  if (!pageStrips(*mcCon).empty()) return true;
  for (std::string_view name : {kLayoutInstance, kScrollContent}) {
    rt::DisplayObject* shown = mcCon->getChildByName(std::string(name));
    if (auto* lesson = dynamic_cast<LessonLayout*>(shown)) return playsAnything(lesson->layoutClass());
    if (dynamic_cast<QaLayout*>(shown)) return true;
  }
  return false;
}

void VelmiTorvel::showPlayControls() {
  const bool plays = pagePlays();
  if (auto* speed = child<SpeedControl>(names::kSpeedControl)) speed->setEnabled(plays);
  if (auto* loop = child<mcLoop_563>(names::kLoopToggle)) loop->setEnabled(plays);
  if (auto* repeat = child<RepeatControl>(RepeatControl::kName)) repeat->setEnabled(plays);
}

mcCon_18* VelmiTorvel::book() const { return child<mcCon_18>(names::kBook); }

}  // namespace vt
