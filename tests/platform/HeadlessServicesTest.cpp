#include "platform/headless/HeadlessServices.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/runtime/Runtime.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

class HeadlessServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime.setEffectSink([this](const std::string& line) { effects.push_back(line); });
  }

  rt::Runtime runtime;
  testing_support::TempDir scratch_{"headless-services"};
  fs::path folder = scratch_ / "data";  // made by the services
  std::vector<std::string> effects;
};

TEST_F(HeadlessServicesTest, EveryOutsideCallBecomesItsEffectLine) {
  rt::HeadlessServices s;
  s.setDataDirectory(folder);
  rt::Image image;
  image.width = 750;
  image.height = 1334;
  s.showDialog("Confirmation", "Close?", "Yes!", "No!", [](const std::string&) {});
  s.cancelAllNotifications();
  s.scheduleNotification(6543, 86400, "Hello", "Read today", "Now");
  s.share("Subject", "Message", image, 750, 1334);
  s.composeMail("a@b.org", "Subj", "Body", {});
  s.rateLaunch();
  s.openAddress("https://example.org/x", "_blank");
  s.log(rt::LogLevel::Info, "something");
  s.exitApp();
  std::vector<std::string> expected = {
      "dialog Confirmation|Close?|Yes!|No!",
      "notify cancel-all",
      "notify schedule 6543 +86400s Hello|Read today|Now",
      "share Subject|Message|750x1334",
      "mail a@b.org|Subj|Body",
      "rate launch",
      "open https://example.org/x _blank",
      "log something",
      "exit",
  };
  EXPECT_EQ(effects, expected);
  EXPECT_TRUE(s.exitRequested());
  EXPECT_EQ(s.lastSharedImage().width, 750);
}

TEST_F(HeadlessServicesTest, CallsWithoutOutsideStateAreRememberedNotRecorded) {
  rt::HeadlessServices s;
  s.setDarkTheme();
  s.keepAwake();
  s.registerNotifications();
  s.setTouchPointMode();
  rt::RatePromptConfig config;
  config.significantEvents = 3;
  s.configureRate(config);
  // An empty list is the point here: these calls change nothing a recorded run should show, so a
  // line from them would disturb every comparison of effects.
  EXPECT_TRUE(effects.empty());
  EXPECT_TRUE(s.darkTheme() && s.keptAwake() && s.notificationsRegistered());
  EXPECT_EQ(s.touchPointModeCalls(), 1);
  ASSERT_TRUE(s.rateConfig());
  EXPECT_EQ(s.rateConfig()->significantEvents, 3);
}

TEST_F(HeadlessServicesTest, AddressesThatMayNotLeaveTheAppAreRefusedAndLogged) {
  rt::HeadlessServices s;
  // Covers a local file, a script, a scheme that is not accepted and an empty address. Each must
  // return false and leave exactly one log line in place of an "open" line.
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.org", ""}) {
    effects.clear();
    EXPECT_FALSE(s.openAddress(url, "")) << url;
    ASSERT_EQ(effects.size(), 1u) << url;
    EXPECT_EQ(effects[0].rfind("log refused to open", 0), 0u) << url << ": " << effects[0];
  }
  effects.clear();
  EXPECT_TRUE(s.openAddress("mailto:someone@example.org", ""));
  // With an empty window name the line ends after the address, with no trailing space.
  EXPECT_EQ(effects, std::vector<std::string>{"open mailto:someone@example.org"});
}

TEST_F(HeadlessServicesTest, TheDialogWaitsForOneOfItsOwnButtons) {
  rt::HeadlessServices s;
  std::string problem;
  // Without a dialog the call fails and explains itself through the optional second argument,
  // which other calls in this test leave out.
  EXPECT_FALSE(s.answer("Yes!", &problem));
  EXPECT_EQ(problem, "no dialog is open");

  std::vector<std::string> answers;
  s.showDialog("T", "M", "Yes!", "No!", [&](const std::string& label) { answers.push_back(label); });
  ASSERT_NE(s.openDialog(), nullptr);
  EXPECT_FALSE(s.answer("Maybe", &problem));
  // The message names the labels that would have been accepted, so a script with a misspelt answer
  // can be corrected from the text alone.
  EXPECT_NE(problem.find("\"Yes!\" and \"No!\""), std::string::npos) << problem;
  EXPECT_NE(s.openDialog(), nullptr) << "a wrong label leaves the dialog open";

  EXPECT_TRUE(s.answer("No!"));
  EXPECT_EQ(answers, std::vector<std::string>{"No!"});
  EXPECT_EQ(s.openDialog(), nullptr);
  EXPECT_FALSE(s.answer("No!")) << "a dialog is answered once";
}

TEST_F(HeadlessServicesTest, AnAnswerMayOpenTheNextDialog) {
  rt::HeadlessServices s;
  // The answered dialog has to be closed before its callback runs. If it were closed afterwards,
  // the second dialog opened inside the callback would be wiped out with it.
  s.showDialog("First", "M", "Y", "N",
               [&](const std::string&) { s.showDialog("Second", "M", "Y", "N", [](const std::string&) {}); });
  EXPECT_TRUE(s.answer("Y"));
  ASSERT_NE(s.openDialog(), nullptr);
  EXPECT_EQ(s.openDialog()->title, "Second");
}

TEST_F(HeadlessServicesTest, TheScheduleOutlivesTheServicesThatWroteIt) {
  // Moves the clock off zero so that the stored due time can be told apart from the bare delay.
  runtime.advanceBy(5000);
  {
    // The inner block destroys the first instance before the second reads, so whatever the second
    // finds must have come from the file.
    rt::HeadlessServices first;
    first.setDataDirectory(folder);
    first.cancelAllNotifications();
    first.scheduleNotification(7, 60, "T", "M", "A");
    first.scheduleNotification(7, 120, "T2", "M2", "A2");  // the same id replaces
  }
  rt::HeadlessServices second;
  second.setDataDirectory(folder);
  // The due time is absolute and in milliseconds: 5000 on the clock plus 120 seconds gives 125000.
  // The entry with 60 seconds is gone because its id was used again.
  std::vector<rt::HeadlessServices::PendingNotification> expected = {{7, 5000 + 120'000, "T2", "M2", "A2"}};
  EXPECT_EQ(second.pendingNotifications(), expected);

  // The cancellation must reach the file as well as the memory of this instance, which the third
  // instance then confirms.
  second.cancelAllNotifications();
  rt::HeadlessServices third;
  third.setDataDirectory(folder);
  EXPECT_TRUE(third.pendingNotifications().empty());
}

/// The contents of every file in `folder`, sorted.
std::vector<std::string> contentsOf(const fs::path& folder) {
  std::vector<std::string> contents;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::ifstream in(entry.path());
    // Stream buffer iterators copy each byte, including spaces and line ends that formatted
    // reading would skip.
    contents.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::sort(contents.begin(), contents.end());
  return contents;
}

TEST_F(HeadlessServicesTest, AScheduleThatDoesNotParseIsSetAsideAndReadAsEmpty) {
  fs::create_directories(folder);
  // Serves only to learn the path of the schedule file, so the test does not depend on its name.
  rt::HeadlessServices probe;
  probe.setDataDirectory(folder);
  fs::path file = probe.scheduleFile();
  // The brackets balance, so this text is refused for its 200 levels of nesting and not for its
  // syntax.
  const std::string tooDeep = "{\"pending\": " + std::string(200, '[') + std::string(200, ']') + "}";
  // Each broken schedule is kept beside the ones set aside before it.
  for (const std::string& broken : {std::string("{ not json"), std::string("{ also not json"), tooDeep}) {
    // The temporary stream is closed at the end of the statement, so the text is fully on disk
    // before the next instance reads it.
    std::ofstream(file) << broken;
    effects.clear();
    rt::HeadlessServices s;
    s.setDataDirectory(folder);
    EXPECT_TRUE(s.pendingNotifications().empty());
    EXPECT_FALSE(fs::exists(file));
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].rfind("log notification schedule", 0), 0u) << effects[0];
  }
  // Sorted like the folder's contents because the names given to the files set aside are not part
  // of the check. Equality also shows that none overwrote another and that no other file was left
  // in the folder.
  std::vector<std::string> kept = {"{ not json", "{ also not json", tooDeep};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(contentsOf(folder), kept) << "the broken files are kept as they were";
}

// The scenario runner gives the services their folder before the app runs,
// and again between two runs: a schedule set aside then is still told, once,
// on the runtime that records the effects.
TEST(HeadlessServicesBeforeTheApp, AScheduleSetAsideIsLoggedOnTheAppThatUsesIt) {
  testing_support::TempDir scratch("headless-services");
  const fs::path folder = scratch.path();
  const fs::path file = folder / "headless-notifications.json";
  rt::HeadlessServices s;
  std::vector<std::string> effects;
  auto run = [&] {
    rt::Runtime runtime;
    runtime.setEffectSink([&](const std::string& line) { effects.push_back(line); });
    s.cancelAllNotifications();
    s.scheduleNotification(1, 60, "T", "M", "A");
  };
  std::ofstream(file) << "{ not json";
  s.setDataDirectory(folder);
  run();
  std::ofstream(file) << "{ also not json";
  s.reloadSchedule();  // a relaunch: the old run has gone, the new one is not there yet
  run();

  std::vector<std::string> logs;
  for (const std::string& line : effects)
    if (line.rfind("log ", 0) == 0) logs.push_back(line);
  ASSERT_EQ(logs.size(), 2u) << ::testing::PrintToString(effects);
  for (const std::string& line : logs)
    EXPECT_EQ(line.rfind("log notification schedule: " + file.string() + " is not valid JSON; moved it to ", 0), 0u)
        << line;
  EXPECT_EQ(effects.size(), 6u) << "each run: the line, then its own two effects";
  std::vector<std::string> kept;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path() == file) continue;
    std::ifstream in(entry.path());
    kept.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"{ also not json", "{ not json"}));
}

TEST_F(HeadlessServicesTest, TemporariesOfInterruptedWritesAreClearedAtStart) {
  fs::create_directories(folder);
  rt::HeadlessServices probe;
  probe.setDataDirectory(folder);
  fs::path file = probe.scheduleFile();
  fs::path stale = file;
  stale += ".tmp-Xy12Z9";
  std::ofstream(stale) << "[{\"id\": 7, \"du";
  fs::path legacy = file;
  legacy += ".tmp";
  std::ofstream(legacy) << "[";
  rt::HeadlessServices s;
  s.setDataDirectory(folder);
  s.pendingNotifications();  // the first use reads the schedule
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_FALSE(fs::exists(legacy));
}

TEST_F(HeadlessServicesTest, TheMailResultArrivesLaterOnTheAppThread) {
  rt::HeadlessServices s;
  std::vector<rt::MailResult> results;
  s.composeMail("a@b.org", "S", "B", [&](rt::MailResult r) { results.push_back(r); });
  EXPECT_TRUE(results.empty()) << "never inside the call";
  // Runs the posted completion. With the headless services the mail counts as sent, as no one is
  // there to cancel it.
  runtime.runPosted();
  EXPECT_EQ(results, std::vector<rt::MailResult>{rt::MailResult::Sent});
}

}  // namespace
