#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/ContentNames.h"
#include "platform/base/Geometry.h"
#include "platform/display/Clip.h"
#include "platform/display/Event.h"
#include "platform/sound/Mixer.h"
#include "platform/storage/SharedStorage.h"
#include "shared/RootStatics.h"

namespace vt {

class TouchTool;
class TouchToolEvent;
class mcCon_18;

/// The root clip: start screen on frames 1 to 3, main screen on frame 12
/// ("main"). Owns the hardware keys, the exit confirmation, the daily reminder,
/// the credits screen and the navigator around the book; the shared playback
/// state it keeps lives in RootStatics, so the layers below reach it.
class VelmiTorvel : public rt::Clip, public RootStatics {
 public:
  VelmiTorvel();
  ~VelmiTorvel() override;
  void onConstructed() override;

  // The shared state (THIS, ROOT, LOOPING, FRAME_STR, SndChannel, lang,
  // arrBookMe, so_Bookmark, creditWindow, stopAllSound) is RootStatics'.

  int32_t NOTIFICATION_ID = 0;

  // --- screen flow ---
  void checkKeypress(rt::KeyboardEvent& event);
  void showCloseAlert();
  void showNotification();
  void gotoCreditsHandler(rt::Event& event);

  // --- playback core ---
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
  /// A page change made below the root (chapter button, page jump, bookmark row) asks for manageNP.
  void manageNPHandler(rt::Event& event);
  /// "01" to "09", then the plain number.
  static std::string getPageNumber(int page);
  void openPagePopup(rt::Event& event);
  /// Opens the lesson page, and its scroll position, last open; the contents
  /// when none is kept or the page kept is not in the book.
  void openLastPlace();
  /// Keeps the page shown and its scroll position as the place to open next.
  void keepPlace();
  /// Notes the page shown and its scroll position for the next write of the progress.
  void notePlace();

  // --- swipe paging ---
  void __initTouchMode();  // NOLINT(bugprone-reserved-identifier): the name the content's code gives it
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
  bool onMainScreen() const { return currentLabel() == names::kMainLabel; }

 private:
  void startupScript();
  void mainScreenScript();
  /// Shows the pause button while something is heard or a strip of the page moves.
  void showPauseWhilePlaying(rt::Event& event);
  /// Enables the speed control and the loop toggle only where the page plays something.
  void showPlayControls();
  /// The repeat control beside the loop toggle, made on each entry into the main screen.
  void placeRepeatControl();
  /// Takes the repeat control away off the main screen, and out of sight under a dialog.
  void showRepeatControl();
  /// Whether the book's current page can play: it carries strips, or a layout that a tap makes play.
  bool pagePlays() const;
  void closeCreditWindow();
  /// A page key on the main screen: Right, PageDown and Space as the next
  /// button, Left and PageUp as the previous one, Home as back to the contents.
  void pageKey(rt::Key key);
  /// The back key's first use on the main screen: closes the page jump dialog,
  /// else the bookmark list under it. Whether one was open.
  bool closeTopDialog();
  /// What the zoom enlarges: the book's page, without its title band and bookmarks.
  std::vector<rt::DisplayObject*> zoomParts();

  bool startupDone_ = false;
  bool nativeServices_ = false;
  bool shareFacility_ = false;
  bool ratePrompt_ = false;
  // The book's children when the zoom's parts were last chosen, and that choice.
  std::vector<rt::DisplayObject*> zoomChildren_;
  std::vector<rt::DisplayObject*> zoomParts_;
};

}  // namespace vt
