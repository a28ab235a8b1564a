#pragma once
#include <optional>

#include "platform/display/Event.h"
#include "platform/runtime/Runtime.h"
#include "platform/services/Services.h"
#include "shared/CreditsWindow.h"

namespace vt {

/// The credits screen: share with a snapshot of the screen beneath, rate,
/// feedback by e-mail and the makers' page. Fades in when added and fades out
/// when its close button, heading, pictures or background are clicked or back
/// is pressed.
/// Share and rate each confirm what they did in a short notice (mcNotice) that fades away.
class CreditsScreen : public CreditsWindow {
 public:
  CreditsScreen();
  /// Wires the closing clicks on the close button, the heading, the pictures and the background;
  /// they work from the moment the screen exists.
  void onConstructed() override;

  /// Fades the screen in from alpha 0 to its own alpha over half a second (elastic ease-in).
  void showHandler() override;
  /// Fades the screen out over half a second, then removes it (completeHandler).
  /// A close while the fade-out runs does nothing, so the screen is removed once.
  void closeHandler() override;
  /// Hides txtDebug and wires taps on the four buttons and the colours switch;
  /// runs 200 ms after the first frame.
  void addListeners();
  /// Opens the share sheet with the share texts and the snapshot. Does nothing
  /// unless the share facility is supported and a generic share is available.
  void shareGenericMessageWithImage(rt::Event& event);
  /// Signals the rate prompt set up at start-up (its counting, which decides
  /// when it asks by itself) and shows it at once, since the learner asked;
  /// does nothing when it is unsupported.
  void rateUsHandler(rt::Event& event);
  /// The colours switch (mcTheme): turns the dark scheme on or off for the
  /// whole app and keeps the choice.
  void themeHandler(rt::Event& event);
  /// Shows the scheme the stage is in on the switch (its frame "light" or "dark").
  void showTheme();
  /// Shows the notice frame `what` ("shared" or "rated") of mcNotice at full
  /// strength, and fades it out after a while; a new notice restarts the wait.
  void showNotice(const std::string& what);
  /// Opens the e-mail composer with the app's title as subject and an empty body.
  void sendFeedbackHandler(rt::Event& event);
  /// Opens the makers' page (FB_APPS_URL) outside the app in a new window.
  void ourWorkHandler(rt::Event& event);
  /// Opens the e-mail composer to FEEDBACK_EMAIL, in plain text, when the share
  /// facility is supported and e-mail is available; the outcome is appended to
  /// txtDebug on a line of its own. Never shows anything to the user.
  void showEmailComposer(const std::string& subject, const std::string& message);
  /// End of the fade-out: removes the screen from its parent and clears the
  /// root's creditWindow when it still names this screen.
  void completeHandler();

  /// The share sheet's subject: the app's title and the store tag line.
  static std::string shareSubject();
  /// The share sheet's message: the description, then the title and the store address.
  static std::string shareMessage();

  /// The root, set on the first frame.
  rt::Clip* rootClip = nullptr;
  /// The stage as it looked when the screen opened (750 x 1334), shared with the message.
  rt::Image myBitmapData;

 private:
  void firstFrame();
  /// Closes the screen when a click landed on the close button, the heading, a picture or the background.
  void onCloseClick(rt::MouseEvent& event);
  /// The child of this screen that a click landed on, or null.
  rt::DisplayObject* clickedChild(const rt::MouseEvent& event);
  double authoredAlpha_ = 1;
  bool closing_ = false;
  std::optional<rt::TimerId> noticeTimer_;
};

}  // namespace vt
