#pragma once
#include <cstdint>
#include <string>

namespace vt {

/// Build-wide settings. Every member is fixed when the program starts; the
/// deployment addresses come from the build (CMake cache variables).
struct Const {
  /// Store build: donation buttons hidden, more-apps strip shown.
  static const bool isGooglePlayStore;
  /// The app's own store page; appended to the description and the share message.
  static const std::string strApplicationURL;
  static const std::string strAppName;
  /// The makers' page that lists their apps.
  static const std::string FB_APPS_URL;
  /// The share message body: four pieces joined with nothing between them.
  static const std::string strDescription;
  static constexpr int32_t STAGE_WIDTH = 750;
  static constexpr int32_t STAGE_HEIGHT = 1334;
  /// Name of the storage record that keeps the bookmarks.
  static const std::string SHARED_OBJ_NAME;
  /// Type of the bubbling event that asks the root to open the credits screen.
  static const std::string GO_TO_CREDITS;

  // Deployment settings held by the screens that use them.
  static const std::string FEEDBACK_EMAIL;
  static const std::string DONATE_URL;
  static const std::string DONATE_BUTTON_ID;
  static const std::string SIBLING_APP1_URL;
  static const std::string SIBLING_APP2_URL;
};

}  // namespace vt
