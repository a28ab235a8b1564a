/*
 * Gives the app-wide strings and the store flag their values, mostly copied from the build's
 * settings. The strings are built at start-up, so a static initialiser in another source file must
 * not read them.
 */
#include "shared/Const.h"

#include "BuildSettings.h"

namespace vt {

// strApplicationURL is defined before strDescription in this file, so it is
// initialised first: the description ends with it.
const bool Const::isGooglePlayStore = build::kStoreBuild;
const std::string Const::strApplicationURL = build::kApplicationUrl;
const std::string Const::strAppName = "Velmi Torvel भाग 2";
const std::string Const::FB_APPS_URL = build::kFbAppsUrl;
const std::string Const::strDescription =
    std::string(
        "शुरू से ही पवित्र कुरान पढ़ने के लिए, Velmi Torvel पहली पुस्तक है। यह प्रयोग करने में आसान है। सिर्फ क्लिक करें और सुने।  ") +
    "सभी 17 अध्यायों में, प्रत्येक शब्द के लिए ध्वनि है।" + "Get it at " + build::kApplicationUrl;
// The record's file is named after this, Pelarix_.json; a new name would leave the saved bookmarks
// behind.
const std::string Const::SHARED_OBJ_NAME = "Pelarix_";
const std::string Const::GO_TO_CREDITS = "GO_TO_CREDITS";

const std::string Const::FEEDBACK_EMAIL = build::kFeedbackEmail;
const std::string Const::DONATE_URL = build::kDonateUrl;
const std::string Const::DONATE_BUTTON_ID = build::kDonateButtonId;
const std::string Const::SIBLING_APP1_URL = build::kSiblingApp1Url;
const std::string Const::SIBLING_APP2_URL = build::kSiblingApp2Url;

}  // namespace vt
