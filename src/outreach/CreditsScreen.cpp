#include "outreach/CreditsScreen.h"

#include "outreach/RecordingsEraser.h"
#include "platform/content/Library.h"
#include "platform/display/TextField.h"
#include "platform/runtime/Runtime.h"
#include "platform/services/Snapshot.h"
#include "shared/Const.h"
#include "shared/RootStatics.h"
#include "shared/ThemeChoice.h"

namespace vt {

namespace {
rt::Registration<CreditsScreen> registration("CreditsScreen");
constexpr double kFadeSeconds = 0.5;
constexpr int kListenDelayMs = 200;
// Long enough to read the notice's few words, short enough not to be in the way.
constexpr int kNoticeShownMs = 1800;
constexpr double kNoticeFadeInSeconds = 0.15;
constexpr double kNoticeFadeOutSeconds = 0.6;
rt::Services* services() { return rt::runtime().services(); }
}  // namespace

CreditsScreen::CreditsScreen() {
  addFrameScript(1, [this] { firstFrame(); });
}

void CreditsScreen::onConstructed() {
  authoredAlpha_ = alpha;
  // The heading, the pictures and the background may be plain art (shapes,
  // bitmaps), which takes no pointer events of its own: a click on it reaches
  // the screen itself. So the screen takes every click and works out which of
  // its children the click landed on.
  addEventListener(rt::EventType::kClick, this, &CreditsScreen::onCloseClick);
}

rt::DisplayObject* CreditsScreen::clickedChild(const rt::MouseEvent& event) {
  rt::DisplayObject* target = event.targetObject();
  if (target && target != this) {
    while (target && target->parent() != this) target = target->parent();
    return target;
  }
  // The screen was the target: the topmost visible child under the point is what was clicked.
  const rt::Point local = globalToLocal(event.stagePoint());
  for (auto it = children().rbegin(); it != children().rend(); ++it) {
    rt::DisplayObject* c = it->get();
    if (!c->visible || c->isMask()) continue;
    if (c->hitProbe(c->transform().invert(local)).covered) return c;
  }
  return nullptr;
}

void CreditsScreen::onCloseClick(rt::MouseEvent& event) {
  rt::DisplayObject* clicked = clickedChild(event);
  if (!clicked) return;
  for (const char* target : {"mcHead", "pic1", "pic2", "mcBg", "btnClose"}) {
    if (getChildByName(target) == clicked) {
      closeHandler();
      return;
    }
  }
}

void CreditsScreen::showHandler() {
  rt::runtime().fadeAlpha(shared_from_this(), 0, authoredAlpha_, kFadeSeconds, rt::Ease::ElasticIn);
}

void CreditsScreen::firstFrame() {
  rootClip = RootStatics::ROOT;
  if (auto* s = services()) s->setTouchPointMode();
  // The fade-in has just begun from alpha 0, so the picture shows the screen beneath.
  if (rootClip) myBitmapData = rt::snapshotOf(*rootClip, Const::STAGE_WIDTH, Const::STAGE_HEIGHT);
  showTheme();
  std::weak_ptr<DisplayObject> self = weak_from_this();
  rt::runtime().setTimeout(kListenDelayMs, [self] {
    if (auto screen = std::static_pointer_cast<CreditsScreen>(self.lock())) screen->addListeners();
  });
}

void CreditsScreen::addListeners() {
  if (auto* debug = getChildByName("txtDebug")) debug->visible = false;
  if (auto* b = getChildByName("btnShareToFriends"))
    b->addEventListener(rt::EventType::kTap, this, &CreditsScreen::shareGenericMessageWithImage);
  if (auto* b = getChildByName("btnRateUs"))
    b->addEventListener(rt::EventType::kTap, this, &CreditsScreen::rateUsHandler);
  if (auto* b = getChildByName("btnSendFeedback"))
    b->addEventListener(rt::EventType::kTap, this, &CreditsScreen::sendFeedbackHandler);
  if (auto* b = getChildByName("btnOurWork"))
    b->addEventListener(rt::EventType::kTap, this, &CreditsScreen::ourWorkHandler);
  if (auto* toggle = child<rt::Clip>("mcTheme")) {
    // The switch as a whole takes the tap, not its label or knob.
    toggle->mouseChildren = false;
    toggle->addEventListener(rt::EventType::kTap, this, &CreditsScreen::themeHandler);
  }
  addRecordingsEraser(*this);
}

void CreditsScreen::themeHandler(rt::Event&) {
  ThemeChoice::choose(ThemeChoice::current() == rt::ColorScheme::Dark ? rt::ColorScheme::Light : rt::ColorScheme::Dark);
  showTheme();
}

void CreditsScreen::showTheme() {
  if (auto* toggle = child<rt::Clip>("mcTheme"))
    toggle->gotoAndStop(ThemeChoice::current() == rt::ColorScheme::Dark ? "dark" : "light");
}

std::string CreditsScreen::shareSubject() { return Const::strAppName + " - A timepass game on android play store!"; }

std::string CreditsScreen::shareMessage() {
  return Const::strDescription + ", Play '" + Const::strAppName + "' on android at " + Const::strApplicationURL;
}

void CreditsScreen::shareGenericMessageWithImage(rt::Event&) {
  rt::Services* s = services();
  if (!s || !s->shareSupported() || !s->genericShareAvailable()) return;
  // The two numbers after the image are the share sheet's own (its anchor size).
  s->share(shareSubject(), shareMessage(), myBitmapData, 800, 800);
  // Where the share goes on quietly (the picture saved, the message on the
  // clipboard), the notice is the only sign that anything happened.
  showNotice("shared");
}

void CreditsScreen::rateUsHandler(rt::Event&) {
  rt::Services* s = services();
  if (!s || !s->rateSupported()) return;
  s->rateLaunch();
  // Counted or not, a tap is a request: waiting for the third one looked broken.
  s->showRatePrompt();
  showNotice("rated");
}

void CreditsScreen::showNotice(const std::string& what) {
  auto* notice = child<rt::Clip>("mcNotice");
  if (!notice) return;
  // A notice still fading out comes back from wherever its fade had got to.
  const double from = notice->visible ? notice->alpha : 0;
  notice->gotoAndStop(what);
  notice->visible = true;
  rt::runtime().fadeAlpha(notice->shared_from_this(), from, 1, kNoticeFadeInSeconds, rt::Ease::Default);
  if (noticeTimer_) rt::runtime().clearTimeout(*noticeTimer_);
  std::weak_ptr<DisplayObject> self = weak_from_this();
  noticeTimer_ = rt::runtime().setTimeout(kNoticeShownMs, [self] {
    auto screen = std::static_pointer_cast<CreditsScreen>(self.lock());
    if (!screen) return;
    screen->noticeTimer_.reset();
    auto* shown = screen->child<rt::Clip>("mcNotice");
    if (!shown) return;
    std::weak_ptr<DisplayObject> fading = shown->weak_from_this();
    rt::runtime().fadeAlpha(shown->shared_from_this(), shown->alpha, 0, kNoticeFadeOutSeconds, rt::Ease::Default,
                            [fading] {
                              if (auto gone = fading.lock()) gone->visible = false;
                            });
  });
}

void CreditsScreen::sendFeedbackHandler(rt::Event&) { showEmailComposer(Const::strAppName, ""); }

void CreditsScreen::showEmailComposer(const std::string& subject, const std::string& message) {
  rt::Services* s = services();
  if (!s || !s->shareSupported() || !s->mailAvailable()) return;
  std::weak_ptr<DisplayObject> self = weak_from_this();
  s->composeMail(Const::FEEDBACK_EMAIL, subject, message, [self](rt::MailResult result) {
    auto screen = std::static_pointer_cast<CreditsScreen>(self.lock());
    if (!screen) return;
    auto* debug = screen->child<rt::TextField>("txtDebug");
    if (!debug) return;
    const char* line = "";
    switch (result) {
      case rt::MailResult::Sent: line = "Mail sent!"; break;
      case rt::MailResult::Saved: line = "Mail saved."; break;
      case rt::MailResult::Cancelled: line = "Mail canceled."; break;
      case rt::MailResult::Failed: line = "Failed sending mail."; break;
    }
    // Every outcome starts a line of its own, the first one included.
    debug->setText(debug->text() + "\n" + line);
  });
}

void CreditsScreen::ourWorkHandler(rt::Event&) {
  if (auto* s = services()) s->openAddress(Const::FB_APPS_URL, "_blank");
}

void CreditsScreen::closeHandler() {
  // A second close during the fade-out must not remove the screen twice.
  if (closing_) return;
  closing_ = true;
  std::weak_ptr<DisplayObject> self = weak_from_this();
  rt::runtime().fadeAlpha(shared_from_this(), alpha, 0, kFadeSeconds, rt::Ease::ElasticIn, [self] {
    if (auto screen = std::static_pointer_cast<CreditsScreen>(self.lock())) screen->completeHandler();
  });
}

void CreditsScreen::completeHandler() {
  auto keepAlive = shared_from_this();
  if (auto* p = parent()) p->removeChild(this);
  if (RootStatics::creditWindow.get() == this) RootStatics::creditWindow.reset();
}

}  // namespace vt
