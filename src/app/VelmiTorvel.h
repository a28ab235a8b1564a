#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Clip.h"
#include "platform/Event.h"
#include "platform/Geometry.h"
#include "platform/Mixer.h"
#include "platform/SharedStorage.h"

namespace vt {

class TouchTool;
class TouchToolEvent;
class mcCon_18;

/// The root clip: start screen on frames 1 to 3, main screen on frame 12
/// ("main"). Owns the hardware keys, the exit confirmation, the daily reminder,
/// the credits screen, the shared playback state and the navigator around the book.
class VelmiTorvel : public rt::Clip {
 public:
  VelmiTorvel();
  ~VelmiTorvel() override;
  void onConstructed() override;

  // --- shared state (statics), alive for the whole run ---
  static VelmiTorvel* THIS;
  static VelmiTorvel* ROOT;
  /// The open credits screen, or null.
  static std::shared_ptr<rt::Clip> creditWindow;
  /// The channel of the standalone recording started last.
  static rt::Channel SndChannel;
  static bool LOOPING;
  static std::string FRAME_STR;
  static std::string lang;
  /// One entry per page (index 0 unused): true when the page is marked.
  static std::vector<bool> arrBookMe;
  static std::shared_ptr<rt::SharedStorage> so_Bookmark;
  /// Puts the statics back to their start values (a new launch in the same process).
  static void resetStatics();

  int32_t NOTIFICATION_ID = 0;

  // --- screen flow ---
  void checkKeypress(rt::KeyboardEvent& event);
  void showCloseAlert();
  void showNotification();
  void gotoCreditsHandler(rt::Event& event);

  // --- playback core ---
  /// Stops the kept channel and every sound; on the main screen also hides the
  /// pause button, returns mcSound1 to mcSound3 and the alphabet strip to frame 1
  /// and stops no1 and chSnd where they stand. Indicators run on.
  static void stopAllSound();
  /// The pause button: every strip and indicator of the page back to frame 1, then stopAllSound.
  void stopAllHandler(rt::Event& event);
  void loopHandler(rt::Event& event);

  // --- navigator around the book ---
  void delayCall1();
  void backHandler(rt::Event& event);
  void prevHandler(rt::Event& event);
  void nextHandler(rt::Event& event);
  /// The refresh after every page change: stop all sound, previous/next
  /// buttons, page number, bookmark list window.
  void manageNP();
  /// "01" to "09", then the plain number.
  static std::string getPageNumber(int page);
  void openPagePopup(rt::Event& event);

  // --- swipe paging ---
  void __initTouchMode();
  void touchDown(TouchToolEvent& event);
  void touchUp(TouchToolEvent& event);
  void gotoLeft();
  void gotoRight();

  std::shared_ptr<TouchTool> _touchTool;
  /// The position of the pending press, or none.
  std::optional<rt::Point> _objTouchOrigin;
  int32_t _iMouseStartX = 0, _iMouseStartY = 0;
  int32_t _iMouseCurrX = 0, _iMouseCurrY = 0;
  int32_t i_diffX = 0, i_diffY = 0;
  std::string _strTouchDirection;

  /// The book on the main screen, or null.
  mcCon_18* book() const;
  bool onMainScreen() const { return currentLabel() == "main"; }

 private:
  void startupScript();
  void mainScreenScript();
  /// Shows the pause button while something is heard or a strip of the page moves.
  void showPauseWhilePlaying(rt::Event& event);
  void closeCreditWindow();

  bool startupDone_ = false;
  bool nativeServices_ = false;
  bool shareFacility_ = false;
  bool ratePrompt_ = false;
};

}  // namespace vt
