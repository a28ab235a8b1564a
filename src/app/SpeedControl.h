#pragma once
#include "platform/display/Clip.h"
#include "platform/display/Event.h"

namespace vt {

/// The speed control on the main screen, for learners who repeat after the
/// reciter: one frame per speed of the catalogue (playbackSpeeds), and a tap,
/// or the S key, steps to the next speed, from the slowest back to the
/// recorded one. The speed slows what is heard, without changing its pitch,
/// and the book's timelines together (Runtime::setPlaybackSpeed), so strips
/// and highlights stay with their recordings.
///
/// The choice is kept in the "settings" record and played at again from the
/// next start on, once the main screen shows. A speed set by other means (a
/// scenario line) shows here too, and is kept when it is one of the
/// catalogue's. A kept value that is no speed of the catalogue is logged and
/// left in the record, and the app plays as recorded.
class SpeedControl : public rt::Clip {
 public:
  SpeedControl();
  ~SpeedControl() override;
  void onConstructed() override;

  /// Steps to the catalogue's next speed after the one playing now.
  void stepSpeed();
  /// The speed kept from an earlier run, or 1.
  static double keptSpeed();
  /// Off on a page with nothing to play: the pill dims and neither a tap nor
  /// the S key steps the speed.
  void setEnabled(bool enabled);
  bool enabled() const { return enabled_; }

 private:
  void tapHandler(rt::Event& event);
  void keyHandler(rt::KeyboardEvent& event);
  void speedChanged(rt::Event& event);
  void showSpeed(double speed);
  void keepSpeed(double speed);
  /// Whether the S key may act now: nothing covers the main screen or takes typing.
  bool keyMayStep() const;

  bool enabled_ = true;
};

}  // namespace vt
