#pragma once
#include <memory>
#include <string>

#include "platform/Clip.h"
#include "platform/Event.h"
#include "platform/KineticScroller.h"

namespace vt {

/// One entry of the more-apps strip: icon, caption and the address it opens.
class AppIcon : public rt::Clip {
 public:
  std::string app_type;
  std::string app_url;
};

/// The icon holder of an entry: the loaded picture is shown at 120 x 120.
class mcIcon_607 : public rt::Clip {
 public:
  mcIcon_607();
  void onLoaded(rt::Event& event);
};

/// The scrolled content of the strip: builds the entries from self_advert/app_list.xml.
class mcApps_8 : public rt::Clip {
 public:
  mcApps_8();
  /// Builds the entries from the data file's text. Text that does not parse leaves the strip empty.
  void xmlLoaded(const std::string& text);
  void entryDown(rt::MouseEvent& event);
  void entryUp(rt::MouseEvent& event);

  int totalObjects = 0;
  int32_t _xx = 0;
};

/// The horizontally scrolled strip of the makers' other apps, shown on the store build.
class mcAppWithMask_6 : public rt::Clip {
 public:
  static constexpr double MASK_WIDTH = 750;
  static constexpr double MASK_HEIGHT = 158;
  mcAppWithMask_6();
  ~mcAppWithMask_6() override;

  rt::DisplayObject* _content1 = nullptr;
  std::unique_ptr<rt::KineticScroller> _scroller1;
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
  hamaregames_5();
};

}  // namespace vt
