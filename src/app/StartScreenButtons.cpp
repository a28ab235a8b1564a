/*
 * Three button clips registered under their symbol names. Each constructor only hangs a script on
 * frame 1, and that script attaches the listener, so a button reacts once its first frame has run.
 * From there one handler moves the root to the main screen, one ends the app through the services,
 * and one sends a request up the display tree for an ancestor to answer.
 */
#include "app/StartScreenButtons.h"
#include "catalogue/ContentNames.h"

#include "app/VelmiTorvel.h"
#include "platform/content/Library.h"
#include "platform/runtime/Runtime.h"
#include "platform/services/Services.h"
#include "shared/Const.h"

namespace vt {

namespace {
rt::Registration<mcPlay_10> playRegistration("mcPlay_10");
rt::Registration<CloseClip_12> closeRegistration("CloseClip_12");
rt::Registration<mcHelp_558> helpRegistration("mcHelp_558");

void touchPointMode() {
  if (auto* s = rt::runtime().services()) s->setTouchPointMode();
}
}  // namespace

mcPlay_10::mcPlay_10() {
  addFrameScript(1, [this] {
    touchPointMode();
    addEventListener(rt::EventType::kTap, this, &mcPlay_10::playHandler);
  });
}

void mcPlay_10::playHandler(rt::Event&) {
  // ROOT is null once the root clip is destroyed, and a tap then does nothing.
  if (VelmiTorvel::ROOT) VelmiTorvel::ROOT->gotoAndStop(names::kMainLabel);
}

CloseClip_12::CloseClip_12() {
  addFrameScript(1, [this] { addEventListener(rt::EventType::kClick, this, &CloseClip_12::closeHnadler); });
}

void CloseClip_12::closeHnadler(rt::Event&) {
  if (auto* s = rt::runtime().services()) s->exitApp();
}

mcHelp_558::mcHelp_558() {
  addFrameScript(1, [this] {
    if (auto* help = getChildByName("btnHelp"))
      help->addEventListener(rt::EventType::kTap, this, &mcHelp_558::helpHandler);
  });
}

void mcHelp_558::helpHandler(rt::Event&) {
  rt::Event request(Const::GO_TO_CREDITS, /*bubbles=*/true, /*cancelable=*/true);
  dispatchEvent(request);
}

}  // namespace vt
