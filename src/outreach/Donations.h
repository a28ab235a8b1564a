#pragma once
#include <memory>
#include <string>

#include "platform/Clip.h"
#include "platform/Controls.h"
#include "platform/Event.h"

namespace vt {

/// The donation panel: six amounts in one radio group and a submit button that
/// opens the donation request outside the app.
class mcPaypal_541 : public rt::Clip {
 public:
  mcPaypal_541();
  void clickHandler(rt::Event& event);
  void submitHandler(rt::Event& event);
  void closeHandler(rt::Event& event);
  /// The donation request address for an amount text such as "10 USD".
  static std::string donationRequest(const std::string& amount);

  std::shared_ptr<rt::RadioButtonGroup> rbGrp;
  std::string strDonate = "10 USD";
};

/// The bank details panel: a tap anywhere on it hides it.
class mcBankDetails_556 : public rt::Clip {
 public:
  mcBankDetails_556();
  void hideHandler(rt::Event& event);
};

/// A download button for a sibling app: opens its store page outside the app.
class DownloadClip : public rt::Clip {
 public:
  explicit DownloadClip(std::string address);
  void downloadHandler(rt::Event& event);
  std::string strTorvel2;

 private:
  std::string address_;
};

class mcKesrin_514 : public DownloadClip {
 public:
  mcKesrin_514();
};

class mcDownlo2_58 : public DownloadClip {
 public:
  mcDownlo2_58();
};

}  // namespace vt
