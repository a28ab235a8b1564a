#pragma once
#include <memory>
#include <string>

#include "platform/display/Clip.h"
#include "platform/display/Event.h"
#include "platform/runtime/KineticScroller.h"

namespace vt {

/// One entry of the more-apps strip: icon, caption and the address it opens.
class AppIcon : public rt::Clip {
 public:
  /// The entry's `type` attribute ("free"); kept, not otherwise used.
  std::string app_type;
  /// The store address opened by a tap on the entry.
  std::string app_url;
};

/// The icon holder of an entry: the loaded picture is shown at 120 x 120.
class mcIcon_607 : public rt::Clip {
 public:
  /// Its first frame listens for the picture loader `pic` to finish.
  mcIcon_607();
  /// Shows the loaded picture at 120 x 120, smoothed. A failed load is ignored: the icon stays empty.
  void onLoaded(rt::Event& event);
};

/// The scrolled content of the strip: builds the entries from self_advert/app_list.xml.
class mcApps_8 : public rt::Clip {
 public:
  /// Its first frame starts loading self_advert/app_list.xml from the
  /// application folder; load errors go to the debug log only.
  mcApps_8();
  /// Builds one entry per `app` element into app_container, left to right, 10
  /// apart, each as wide as its label (its text + 5, at least 120), and sizes
  /// the strip background to span them. Text that does not parse leaves the
  /// strip empty; a missing attribute or address reads as empty text. Each
  /// entry whose address the address check refuses gets one log line naming
  /// the entry and why.
  void xmlLoaded(const std::string& text);
  /// A press on an entry: remembers where it was, for entryUp.
  void entryDown(rt::MouseEvent& event);
  /// A release on an entry: opens its address in a new window unless the
  /// pointer moved more than 100 sideways since the last press on an entry,
  /// or the address check refuses it (then nothing happens).
  void entryUp(rt::MouseEvent& event);

  /// The number of `app` elements in the data file.
  int totalObjects = 0;
  /// The horizontal stage position of the last press on any entry.
  double _xx = 0;
};

/// The horizontally scrolled strip of the makers' other apps, shown on the store build.
class mcAppWithMask_6 : public rt::Clip {
 public:
  static constexpr double MASK_WIDTH = 750;
  static constexpr double MASK_HEIGHT = 158;
  /// Its first frame shows it on the store build only and sets up the
  /// horizontal kinetic scroller over `mcApps`.
  mcAppWithMask_6();
  ~mcAppWithMask_6() override;

  /// The scrolled content (`mcApps`).
  rt::DisplayObject* _content1 = nullptr;
  std::unique_ptr<rt::KineticScroller> _scroller1;
  /// True while a drag on the strip is in progress.
  bool _mouseOver = false;

 private:
  void firstFrame();
  void onDown(rt::MouseEvent& event);
  void onMove(rt::MouseEvent& event);
  void onStageUp(rt::MouseEvent& event);
};

/// The strip's heading: shown on the store build only.
class hamaregames_5 : public rt::Clip {
 public:
  /// Its first frame shows it on the store build only.
  hamaregames_5();
};

}  // namespace vt
