#pragma once
#include "platform/display/Clip.h"
#include "platform/display/Event.h"

namespace vt {

/// The start screen's play button: a tap opens the main screen.
class mcPlay_10 : public rt::Clip {
 public:
  mcPlay_10();
  void playHandler(rt::Event& event);
};

/// The exit button: a click leaves the app at once, without confirmation.
class CloseClip_12 : public rt::Clip {
 public:
  CloseClip_12();
  void closeHnadler(rt::Event& event);
};

/// The help button: a tap on `btnHelp` asks the root, through a bubbling
/// cancelable event, to open the credits screen.
class mcHelp_558 : public rt::Clip {
 public:
  mcHelp_558();
  void helpHandler(rt::Event& event);
};

}  // namespace vt
