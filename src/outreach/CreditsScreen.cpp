#include "outreach/CreditsScreen.h"

#include "app/Const.h"
#include "app/VelmiTorvel.h"
#include "platform/Library.h"
#include "platform/Runtime.h"
#include "platform/Snapshot.h"
#include "platform/TextField.h"

namespace vt {

namespace {
rt::Registration<CreditsScreen> registration("CreditsScreen");
constexpr double kFadeSeconds = 0.5;
constexpr int kListenDelayMs = 200;
rt::Services* services() { return rt::runtime().services(); }
}  // namespace

CreditsScreen::CreditsScreen() {
  addFrameScript(1, [this] { firstFrame(); });
}

void CreditsScreen::onConstructed() {
  authoredAlpha_ = alpha;
  for (const char* target : {"mcHead", "pic1", "pic2", "mcBg"}) {
    if (auto* o = getChildByName(target)) o->addEventListener(rt::EventType::kClick, this, &CreditsScreen::onCloseClick);
  }
}

void CreditsScreen::showHandler() {
  rt::runtime().fadeAlpha(shared_from_this(), 0, authoredAlpha_, kFadeSeconds, rt::Ease::ElasticIn);
}

void CreditsScreen::firstFrame() {
  rootClip = VelmiTorvel::ROOT;
  if (auto* s = services()) s->setTouchPointMode();
  // The fade-in has just begun from alpha 0, so the picture shows the screen beneath.
  if (rootClip) myBitmapData = rt::snapshotOf(*rootClip, Const::STAGE_WIDTH, Const::STAGE_HEIGHT);
  std::weak_ptr<DisplayObject> self = weak_from_this();
  rt::runtime().setTimeout(kListenDelayMs, [self] {
    if (auto screen = std::static_pointer_cast<CreditsScreen>(self.lock())) screen->addListeners();
  });
}

void CreditsScreen::addListeners() {
  if (auto* debug = getChildByName("txtDebug")) debug->visible = false;
  if (auto* b = getChildByName("btnShareToFriends")) b->addEventListener(rt::EventType::kTap, this, &CreditsScreen::shareGenericMessageWithImage);
  if (auto* b = getChildByName("btnRateUs")) b->addEventListener(rt::EventType::kTap, this, &CreditsScreen::rateUsHandler);
  if (auto* b = getChildByName("btnSendFeedback")) b->addEventListener(rt::EventType::kTap, this, &CreditsScreen::sendFeedbackHandler);
  if (auto* b = getChildByName("btnOurWork")) b->addEventListener(rt::EventType::kTap, this, &CreditsScreen::ourWorkHandler);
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
}

void CreditsScreen::rateUsHandler(rt::Event&) {
  rt::Services* s = services();
  if (s && s->rateSupported()) s->rateLaunch();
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
    switch (result) {
      case rt::MailResult::Sent: debug->appendText("Mail sent!"); break;
      case rt::MailResult::Saved: debug->appendText("Mail saved."); break;
      case rt::MailResult::Cancelled: debug->appendText("Mail canceled."); break;
      case rt::MailResult::Failed: debug->appendText("Failed sending mail."); break;
    }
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
  if (VelmiTorvel::creditWindow.get() == this) VelmiTorvel::creditWindow.reset();
}

}  // namespace vt
