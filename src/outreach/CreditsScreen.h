#pragma once
#include "app/CreditsWindow.h"
#include "platform/Event.h"
#include "platform/Services.h"

namespace vt {

/// The credits screen: share with a snapshot of the screen beneath, rate,
/// feedback by e-mail and the makers' page. Fades in when added and fades out
/// when its heading, pictures or background are clicked or back is pressed.
class CreditsScreen : public CreditsWindow {
 public:
  CreditsScreen();
  void onConstructed() override;

  void showHandler() override;
  void closeHandler() override;
  void addListeners();
  void shareGenericMessageWithImage(rt::Event& event);
  void rateUsHandler(rt::Event& event);
  void sendFeedbackHandler(rt::Event& event);
  void ourWorkHandler(rt::Event& event);
  void showEmailComposer(const std::string& subject, const std::string& message);
  void completeHandler();

  /// The share texts for a title and the app's description and address.
  static std::string shareSubject();
  static std::string shareMessage();

  rt::Clip* rootClip = nullptr;
  rt::Image myBitmapData;

 private:
  void firstFrame();
  void onCloseClick(rt::Event& event) { closeHandler(); }
  double authoredAlpha_ = 1;
  bool closing_ = false;
};

}  // namespace vt
