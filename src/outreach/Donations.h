#pragma once
#include <memory>
#include <string>

#include "platform/display/Clip.h"
#include "platform/display/Controls.h"
#include "platform/display/Event.h"

namespace vt {

/// The donation panel: six amounts in one radio group and a submit button that
/// opens the donation request outside the app.
class mcPaypal_541 : public rt::Clip {
 public:
  /// Its first frame resets the amount to "10 USD", joins rb1 to rb6 in the
  /// group "colorGrp" and wires the group, `submit` and `btnClose`.
  mcPaypal_541();
  /// A tap on the group: the selected button's value becomes the amount.
  void clickHandler(rt::Event& event);
  /// Opens the donation request outside the app (target "_top") and hides the
  /// panel when it opened. A refused or failed opening leaves the panel shown
  /// and reports nothing.
  void submitHandler(rt::Event& event);
  /// Hides the panel; sends nothing.
  void closeHandler(rt::Event& event);
  /// The donation request address for an amount text such as "10 USD": a GET
  /// to DONATE_URL with cmd, hosted_button_id, on0, os0 and currency_code, URL-encoded.
  static std::string donationRequest(const std::string& amount);

  /// PayPal's web payment endpoint (path "/cgi-bin/webscr"), a build setting.
  static const std::string& DONATE_URL;
  /// The hosted donation button whose "Donate amount" option takes the amounts.
  static const std::string& DONATE_BUTTON_ID;

  std::shared_ptr<rt::RadioButtonGroup> rbGrp;
  /// The chosen amount text; "10 USD" until the user picks one.
  std::string strDonate = "10 USD";
};

/// The bank details panel: a tap anywhere on it, its text included, hides it.
class mcBankDetails_556 : public rt::Clip {
 public:
  /// Its first frame switches input to touch points and takes every tap on the panel as its own.
  mcBankDetails_556();
  /// Hides the panel.
  void hideHandler(rt::Event& event);
};

/// A download button for a sibling app: opens its store page outside the app.
class DownloadClip : public rt::Clip {
 public:
  /// Its first frame sets strTorvel2 to `address` and wires taps on `btnDownload`.
  explicit DownloadClip(std::string address);
  /// Opens strTorvel2 outside the app in a new window; reports nothing.
  void downloadHandler(rt::Event& event);
  /// The sibling app's store address.
  std::string strTorvel2;

 private:
  std::string address_;
};

/// The download clip of the first sibling app.
class mcKesrin_514 : public DownloadClip {
 public:
  mcKesrin_514();
};

/// The download clip of the second sibling app.
class mcDownlo2_58 : public DownloadClip {
 public:
  mcDownlo2_58();
};

}  // namespace vt
