#include "support/FakeServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/HeadlessServices.h"
#include "platform/runtime/Runtime.h"
#include "support/TempDir.h"

namespace {

// Every call a unit test may make of the fake, made of the headless services
// as well: the fake must write the very lines a scenario reads.
void callEverything(rt::Services& s) {
  rt::Image picture;
  picture.width = 750;
  picture.height = 1334;
  s.setDarkTheme();
  s.keepAwake();
  s.registerNotifications();
  s.configureRate({});
  s.setTouchPointMode();
  s.showDialog("Confirmation", "क्या आप बन्द करना चाहते हैं?", "हाँ!", "नहीं!", {});
  s.cancelAllNotifications();
  s.scheduleNotification(6543, 86400, "सलाम!", "Read today", "अभी पढे।");
  s.share("Subject", "Message at https://example.org", picture, 800, 800);
  s.composeMail("a@b.org", "Subj", "", {});
  s.rateLaunch();
  s.openAddress("https://example.org/x", "_blank");
  s.openAddress("mailto:someone@example.org", "");
  s.log(rt::LogLevel::Info, "something");
  s.exitApp();
}

TEST(FakeServicesTest, RecordsTheSameEffectLinesAsTheHeadlessServices) {
  std::vector<std::string> headlessLines;
  {
    testing_support::TempDir folder("fake-services");
    rt::Runtime runtime;
    runtime.setEffectSink([&](const std::string& line) { headlessLines.push_back(line); });
    rt::HeadlessServices headless;
    headless.setDataDirectory(folder / "data");
    callEverything(headless);
  }

  testing_support::FakeServices fake;
  callEverything(fake);
  EXPECT_EQ(fake.effects, headlessLines);
  EXPECT_EQ(fake.settingCalls, (std::vector<std::string>{"setDarkTheme", "keepAwake", "registerNotifications",
                                                         "configureRate", "setTouchPointMode"}))
      << "the settings are no effects, and are kept apart";
}

}  // namespace
