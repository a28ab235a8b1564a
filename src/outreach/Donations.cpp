/*
 * Drives the donation panel, the bank details panel and the download clips. The constructors leave
 * child lookups and listener wiring to a script on frame 1. On the donation panel, a tap in the
 * radio group stores an amount text, and submit later builds the request address from whatever
 * text is stored then. The panels close by clearing `visible`, so their state stays as it was.
 * Addresses are opened through the runtime's services, and without services nothing is opened.
 */
#include "outreach/Donations.h"

#include <exception>

#include "platform/content/Library.h"
#include "platform/runtime/Runtime.h"
#include "platform/services/Services.h"
#include "shared/Const.h"

namespace vt {

namespace {
rt::Registration<mcPaypal_541> paypalRegistration("mcPaypal_541");
rt::Registration<mcBankDetails_556> bankRegistration("mcBankDetails_556");
rt::Registration<mcKesrin_514> kesrinRegistration("mcKesrin_514");
rt::Registration<mcDownlo2_58> downloRegistration("mcDownlo2_58");

rt::Services* services() { return rt::runtime().services(); }
}  // namespace

mcPaypal_541::mcPaypal_541() {
  addFrameScript(1, [this] {
    strDonate = "10 USD";
    rbGrp = std::make_shared<rt::RadioButtonGroup>("colorGrp");
    for (int i = 1; i <= 6; ++i) {
      // A button that is absent or of another type is skipped, and the others still join the
      // group.
      if (auto* rb = child<rt::RadioButton>("rb" + std::to_string(i))) rb->setGroup(rbGrp);
    }
    rbGrp->addEventListener(rt::EventType::kTap, this, &mcPaypal_541::clickHandler);
    if (auto* b = getChildByName("submit"))
      b->addEventListener(rt::EventType::kTap, this, &mcPaypal_541::submitHandler);
    if (auto* b = getChildByName("btnClose"))
      b->addEventListener(rt::EventType::kTap, this, &mcPaypal_541::closeHandler);
  });
}

void mcPaypal_541::clickHandler(rt::Event&) {
  // With nothing selected the earlier amount stands, so a submit without a choice still sends "10
  // USD".
  if (rbGrp && rbGrp->selection()) strDonate = rbGrp->selection()->value;
}

std::string mcPaypal_541::donationRequest(const std::string& amount) {
  // Each value is encoded by itself while the & and = between them stay plain, so an amount text
  // holding such a character cannot start another parameter.
  return DONATE_URL + "?cmd=" + rt::percentEncode("_s-xclick") +
         "&hosted_button_id=" + rt::percentEncode(DONATE_BUTTON_ID) + "&on0=" + rt::percentEncode("Donate amount") +
         "&os0=" + rt::percentEncode(amount) + "&currency_code=" + rt::percentEncode("USD");
}

const std::string& mcPaypal_541::DONATE_URL = Const::DONATE_URL;
const std::string& mcPaypal_541::DONATE_BUTTON_ID = Const::DONATE_BUTTON_ID;

void mcPaypal_541::submitHandler(rt::Event&) {
  rt::Services* s = services();
  if (!s) return;
  bool opened = false;
  // A refused or failed opening leaves the panel shown, so the user can try
  // again; the failure itself is nobody's business but the platform's.
  try {
    opened = s->openAddress(donationRequest(strDonate), "_top");
  } catch (const std::exception&) {
    opened = false;
  }
  // Reached after a caught exception too, with `opened` false, so only a reported success hides
  // the panel.
  if (opened) visible = false;
}

void mcPaypal_541::closeHandler(rt::Event&) { visible = false; }

mcBankDetails_556::mcBankDetails_556() {
  addFrameScript(1, [this] {
    if (auto* s = services()) s->setTouchPointMode();
    mouseChildren = false;
    addEventListener(rt::EventType::kTap, this, &mcBankDetails_556::hideHandler);
  });
}

void mcBankDetails_556::hideHandler(rt::Event&) { visible = false; }

DownloadClip::DownloadClip(std::string address) : address_(std::move(address)) {
  addFrameScript(1, [this] {
    // The script reads the member because the constructor's parameter has been moved from. A tap
    // uses strTorvel2 as it is then, so a value assigned after this frame takes effect, while one
    // assigned earlier is overwritten here.
    strTorvel2 = address_;
    if (auto* b = getChildByName("btnDownload"))
      b->addEventListener(rt::EventType::kTap, this, &DownloadClip::downloadHandler);
  });
}

void DownloadClip::downloadHandler(rt::Event&) {
  if (auto* s = services()) s->openAddress(strTorvel2, "_blank");
}

mcKesrin_514::mcKesrin_514() : DownloadClip(Const::SIBLING_APP1_URL) {}
mcDownlo2_58::mcDownlo2_58() : DownloadClip(Const::SIBLING_APP2_URL) {}

}  // namespace vt
