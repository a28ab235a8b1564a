/*
 * Runs one fixed sequence of service calls through the headless services and again through the
 * recording fake, then demands equal effect lines in equal order. The headless lines come out
 * through the sink of a live runtime, while the fake keeps its own in a vector. Setting calls are
 * compared with a fixed list instead.
 */
#include "support/FakeServices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless/HeadlessServices.h"
#include "platform/runtime/Runtime.h"

namespace fs = std::filesystem;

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
  s.log("something");
  s.exitApp();
}

TEST(FakeServicesTest, RecordsTheSameEffectLinesAsTheHeadlessServices) {
  // The process id keeps test processes running at once out of each other's folder; the removal
  // below clears what an earlier process with the same id left.
  const fs::path folder = fs::temp_directory_path() / ("fake-services-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  std::vector<std::string> headlessLines;
  {
    // Declared before the services, the runtime is also destroyed after them, so its sink outlasts
    // them.
    rt::Runtime runtime;
    runtime.setEffectSink([&](const std::string& line) { headlessLines.push_back(line); });
    rt::HeadlessServices headless;
    headless.setDataDirectory(folder);
    callEverything(headless);
  }
  fs::remove_all(folder);

  testing_support::FakeServices fake;
  callEverything(fake);
  EXPECT_EQ(fake.effects, headlessLines);
  EXPECT_EQ(fake.settingCalls, (std::vector<std::string>{"setDarkTheme", "keepAwake", "registerNotifications",
                                                         "configureRate", "setTouchPointMode"}))
      << "the settings are no effects, and are kept apart";
}

}  // namespace
