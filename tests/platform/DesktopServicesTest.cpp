#include "platform/desktop/DesktopServices.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/desktop/InWindowDialog.h"
#include "platform/runtime/Runtime.h"
#include "platform/storage/SharedStorage.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

/// A data folder of its own per test, and stand-ins for the outside world
/// that record what reached it.
class DesktopServicesTest : public ::testing::Test {
 protected:
  rt::DesktopHooks hooks() {
    rt::DesktopHooks h;
    h.showMessageBox = [this](const rt::MessageBoxRequest& request) {
      boxes.push_back(request);
      return boxAnswer;
    };
    h.openUrl = [this](const std::string& url) {
      opened.push_back(url);
      return openWorks;
    };
    h.setClipboard = [this](const std::string& text) {
      clipboard = text;
      return true;
    };
    h.wallClock = [this] { return clock; };
    h.onExit = [this] { ++exits; };
    h.writeLog = [this](rt::LogLevel, const std::string& line) { logs.push_back(line); };
    return h;
  }
  rt::DesktopServices make() { return rt::DesktopServices(folder, hooks()); }
  /// Services whose dialogs show in a window: `dialog` stands for it.
  rt::DesktopServices makeInWindow() {
    rt::DesktopHooks h = hooks();
    h.showInWindow = [this](const rt::MessageBoxRequest& request, std::function<void(int)> onChosen) {
      dialog.show(request, std::move(onChosen));
    };
    return rt::DesktopServices(folder, std::move(h));
  }

  testing_support::TempDir scratch_{"desktop-services"};
  fs::path folder = scratch_ / "data";  // made by the services
  int64_t clock = 1'800'000'000;
  // The index of the chosen button in the request's list; -1 stands for a box closed without a
  // choice.
  int boxAnswer = -1;
  bool openWorks = true;
  std::vector<rt::MessageBoxRequest> boxes;
  std::vector<std::string> opened, logs;
  std::string clipboard;
  int exits = 0;
  rt::InWindowDialog dialog;
};

rt::RatePromptConfig appConfig() {
  rt::RatePromptConfig c;
  c.title = "Title";
  c.message = "If you like this app, please rate it.";
  c.rateLabel = "OK";
  c.laterLabel = "Maybe another time";
  c.neverLabel = "Don't ask again";
  // Three signals are needed before the prompt asks. The limits on days and launches keep their
  // defaults here; the test about holding back sets them itself.
  c.significantEvents = 3;
  return c;
}

TEST_F(DesktopServicesTest, TheReminderIsReplacedAcrossRestarts) {
  {
    // The inner block ends this run before the next one loads the folder, so what the second run
    // finds must have come from disk.
    auto first = make();
    first.cancelAllNotifications();
    first.scheduleNotification(6543, 86400, "T", "M", "A");
    first.scheduleNotification(7, 60, "other", "m", "a");
  }
  clock += 3600;  // started again an hour later
  {
    auto second = make();
    ASSERT_EQ(second.notifications().pending().size(), 2u) << "both survive the restart";
    // The due time is a fixed moment, not a delay that starts again: it was set from the clock
    // before the hour passed, hence the 3600 taken off. With the start value that is 1,800,000,000
    // + 86,400 = 1,800,086,400.
    EXPECT_EQ(second.notifications().pending()[0].due, clock - 3600 + 86400);
    // Clears both entries, 6543 and 7. The two calls after it share one id, so a single entry is
    // left for the third run.
    second.cancelAllNotifications();
    second.scheduleNotification(6543, 86400, "सलाम!", "आज", "अभी पढे।");
    second.scheduleNotification(6543, 86400, "सलाम!", "आज", "अभी पढे।");  // same id replaces
  }
  auto third = make();
  ASSERT_EQ(third.notifications().pending().size(), 1u);
  const rt::PendingNotification& p = third.notifications().pending()[0];
  // Compares the whole entry, with non-ASCII text that must come through the file unchanged. The
  // due time counts from the moved clock: 1,800,003,600 + 86,400 = 1,800,090,000.
  EXPECT_EQ(p, (rt::PendingNotification{6543, clock + 86400, "सलाम!", "आज", "अभी पढे।"}));
  EXPECT_FALSE(fs::exists(folder / "notifications.json.tmp")) << "temporary file left behind";
}

TEST_F(DesktopServicesTest, AnUnreadableScheduleIsSetAsideNotOverwritten) {
  fs::create_directories(folder);
  // Well-formed JSON with balanced brackets, so it has to be turned down for its depth of 200
  // nested lists and not for its syntax. The list case is also valid JSON, but its top level is
  // not an object.
  const std::string tooDeep = "{\"pending\": " + std::string(200, '[') + std::string(200, ']') + "}";
  // Three broken files read within one second: each is kept beside the ones before it.
  std::vector<std::string> broken = {"{ this is not json", "[\"a list\"]", tooDeep};
  for (const std::string& bytes : broken) {
    std::ofstream(folder / "notifications.json") << bytes;
    // Cleared in each round so that the check below proves this file's repair was logged, not the
    // one before.
    logs.clear();
    auto services = make();
    EXPECT_TRUE(services.notifications().pending().empty());
    ASSERT_FALSE(logs.empty()) << "the repair is logged";
    EXPECT_FALSE(fs::exists(folder / "notifications.json"));
  }
  auto services = make();
  services.scheduleNotification(1, 10, "t", "m", "a");

  std::vector<std::string> asides;
  for (const auto& entry : fs::directory_iterator(folder)) {
    // Skips the two live files. Whatever else lies in the folder is taken for a set-aside copy, so
    // a stray temporary file would make the comparison fail too.
    if (entry.path().filename() == "notifications.json" || entry.path().filename() == "rate-prompt.json") continue;
    std::ifstream in(entry.path());
    asides.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Directory order is unspecified, so both lists are sorted. Equality then means exactly three
  // copies with their bytes unchanged, although the clock gave all of them the same second.
  std::sort(asides.begin(), asides.end());
  std::sort(broken.begin(), broken.end());
  EXPECT_EQ(asides, broken);
  EXPECT_EQ(make().notifications().pending().size(), 1u) << "a fresh schedule was written";
}

TEST_F(DesktopServicesTest, TemporariesOfInterruptedWritesAreClearedAtStart) {
  fs::create_directories(folder);
  const char* stale[] = {"notifications.json.tmp", "notifications.json.tmp-q1W2e3", "rate-prompt.json.tmp",
                         "rate-prompt.json.tmp-abcdef"};
  for (const char* name : stale) std::ofstream(folder / name) << "{\"half";
  // Nothing is called on the services: building them must be enough to clear both the plain .tmp
  // names and those with a random ending.
  auto services = make();
  for (const char* name : stale) EXPECT_FALSE(fs::exists(folder / name)) << name;
}

TEST_F(DesktopServicesTest, EntriesWithMissingFieldsAreDropped) {
  fs::create_directories(folder);
  std::ofstream(folder / "notifications.json")
      << R"({"pending":[{"id":1,"due":5,"title":"t","message":"m","action":"a"},{"id":"x"},7]})";
  auto services = make();
  ASSERT_EQ(services.notifications().pending().size(), 1u);
  EXPECT_EQ(services.notifications().pending()[0].id, 1);
  EXPECT_FALSE(logs.empty());
}

TEST_F(DesktopServicesTest, RateCountersSurviveAndTheThirdSignalAsks) {
  {
    auto first = make();
    first.configureRate(appConfig());
    first.configureRate(appConfig());  // configuring again in one run is not a launch
    // Signals one and two of the three needed. They are saved, so the next run has to start
    // counting from two.
    first.rateLaunch();
    first.rateLaunch();
    EXPECT_TRUE(boxes.empty()) << "asked before the third signal";
  }
  boxAnswer = 1;  // "Maybe another time"
  {
    auto second = make();
    // Read before configureRate, which is the call that counts a launch, so this is still the
    // first run's number although configureRate was called twice there.
    EXPECT_EQ(second.rateState().counters().launches, 1);
    EXPECT_EQ(second.rateState().counters().firstLaunch, clock);
    second.configureRate(appConfig());
    second.rateLaunch();
    ASSERT_EQ(boxes.size(), 1u) << "the third signal across restarts asks";
    EXPECT_EQ(boxes[0].title, "Title");
    EXPECT_EQ(boxes[0].message, "If you like this app, please rate it.");
    EXPECT_EQ(boxes[0].buttons, (std::vector<std::string>{"OK", "Maybe another time", "Don't ask again"}));
    // Answering later starts the count afresh: these two signals are not enough, and the third,
    // sent after the answer is changed, asks again.
    second.rateLaunch();
    second.rateLaunch();
    EXPECT_EQ(boxes.size(), 1u) << "after later, it waits for three new signals";
    boxAnswer = 2;  // "Don't ask again"
    second.rateLaunch();
    EXPECT_EQ(boxes.size(), 2u);
  }
  auto third = make();
  // Again read before this run is configured, so it shows the two launches saved so far.
  EXPECT_EQ(third.rateState().counters().launches, 2);
  EXPECT_TRUE(third.rateState().counters().never);
  third.configureRate(appConfig());
  // Ten signals are well past the three that would otherwise bring up the prompt.
  for (int i = 0; i < 10; ++i) third.rateLaunch();
  EXPECT_EQ(boxes.size(), 2u) << "asked again after \"never\"";
}

TEST_F(DesktopServicesTest, AskingForThePromptShowsItAtOnceAndLeavesTheCountAlone) {
  auto services = make();
  services.configureRate(appConfig());
  boxAnswer = 2;  // "Don't ask again"
  services.showRatePrompt();
  ASSERT_EQ(boxes.size(), 1u) << "asked for, the prompt shows before any signal";
  EXPECT_EQ(boxes[0].buttons, (std::vector<std::string>{"OK", "Maybe another time", "Don't ask again"}));
  EXPECT_EQ(services.rateState().counters().signals, 0) << "showing is not a signal";
  EXPECT_TRUE(services.rateState().counters().never);
  for (int i = 0; i < 3; ++i) services.rateLaunch();
  EXPECT_EQ(boxes.size(), 1u) << "after \"never\" it no longer asks by itself";
  services.showRatePrompt();
  EXPECT_EQ(boxes.size(), 2u) << "but still shows when asked for";
}

TEST_F(DesktopServicesTest, RateConfigDaysAndLaunchesHoldThePromptBack) {
  rt::RatePromptConfig config = appConfig();
  config.daysUntilPrompt = 2;
  config.launchesUntilPrompt = 2;
  // One signal is enough here, which leaves days and launches as the limits under test.
  config.significantEvents = 1;
  boxAnswer = 0;
  {
    auto first = make();
    first.configureRate(config);
    first.rateLaunch();
  }
  // Three days get past the two-day limit, so the launch count is what still has to be met.
  clock += 3 * 86400;
  {
    auto second = make();
    second.rateLaunch();  // not configured yet this run: no second launch counted
    EXPECT_TRUE(boxes.empty()) << "one launch is too few";
    // Counts the second launch. With the days already past, the next signal meets all three limits
    // and asks; answer 0 picks the rate button, and that is saved for the third run.
    second.configureRate(config);
    second.rateLaunch();
    EXPECT_EQ(boxes.size(), 1u);
  }
  auto third = make();
  EXPECT_TRUE(third.rateState().counters().rated);
  third.configureRate(config);
  third.rateLaunch();
  EXPECT_EQ(boxes.size(), 1u) << "asked again after rating";
}

TEST_F(DesktopServicesTest, OnlyOutsideSchemesAreOpened) {
  struct Case {
    const char* url;
    bool opens;
  };
  const Case cases[] = {
      {"https://example.org/page", true}, {"http://example.org", true},   {"mailto:someone@example.org", true},
      {"market://details?id=a.b", true},  {"javascript:alert(1)", false}, {"JavaScript:alert(1)", false},
      {"file:///etc/passwd", false},      {"relative/page.html", false},  {"", false},
  };
  auto services = make();
  for (const Case& c : cases) {
    opened.clear();
    logs.clear();
    EXPECT_EQ(services.openAddress(c.url, "_blank"), c.opens) << c.url;
    EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.url;
    if (!c.opens) {
      ASSERT_EQ(logs.size(), 1u) << c.url;
      // Searching backwards from position 0 can match only at the start, so this tests that the
      // log line begins with the text.
      EXPECT_EQ(logs[0].rfind(std::string("refused to open \"") + c.url + "\"", 0), 0u) << logs[0];
    }
  }
  // The address is an allowed one, so the false result has to come from the opener itself.
  openWorks = false;
  EXPECT_FALSE(services.openAddress("https://example.org", "_blank")) << "a failed opener is reported";
}

TEST_F(DesktopServicesTest, MailOpensAnEncodedAddressAndReportsTheOutcome) {
  auto services = make();
  std::vector<rt::MailResult> results;
  services.composeMail("feedback@example.org", "Velmi Torvel भाग 2", "a&b=c ?",
                       [&](rt::MailResult r) { results.push_back(r); });
  ASSERT_EQ(opened.size(), 1u);
  // Spaces become %20 and not a plus sign, and the ampersand and equals sign of the body are
  // encoded so they cannot split the query. Other text is encoded byte by byte as UTF-8: the first
  // letter after Torvel becomes %E0%A4%AD.
  EXPECT_EQ(
      opened[0],
      "mailto:feedback@example.org?subject=Velmi%20Torvel%20%E0%A4%AD%E0%A4%BE%E0%A4%97%202&body=a%26b%3Dc%20%3F");
  openWorks = false;
  services.composeMail("feedback@example.org", "s", "", [&](rt::MailResult r) { results.push_back(r); });
  // Sent means no more than that the opener accepted the address. Both results are there without
  // any posted work being run, so the callback is called before composeMail returns.
  EXPECT_EQ(results, (std::vector<rt::MailResult>{rt::MailResult::Sent, rt::MailResult::Failed}));
}

TEST_F(DesktopServicesTest, DialogAnswersArriveOnTheAppThreadAfterTheBox) {
  rt::Runtime runtime;
  std::vector<std::string> effects;
  // The services are not handed this runtime, yet their effects arrive at its sink and their
  // answers wait in its queue until runPosted().
  runtime.setEffectSink([&](const std::string& line) { effects.push_back(line); });
  auto services = make();
  services.setDarkTheme();
  std::vector<std::string> answers;
  auto record = [&](const std::string& label) { answers.push_back(label); };

  boxAnswer = 0;
  services.showDialog("Confirmation", "Q?", "हाँ!", "नहीं!", record);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].dark);
  EXPECT_EQ(boxes[0].escapeKeyButton, 1) << "Escape must choose no";
  EXPECT_EQ(boxes[0].returnKeyButton, 1) << "Return must choose no, the highlighted answer";
  EXPECT_TRUE(answers.empty()) << "answered inside the caller's handler";
  // The first answer is still waiting at this point. A box without a choice must count as no, so
  // that nothing is confirmed by accident, and the two answers must arrive in the order they were
  // asked.
  boxAnswer = -1;  // closed without a choice, or no box could be shown
  services.showDialog("Confirmation", "Q?", "हाँ!", "नहीं!", record);
  runtime.runPosted();
  EXPECT_EQ(answers, (std::vector<std::string>{"हाँ!", "नहीं!"}));
  ASSERT_FALSE(effects.empty());
  EXPECT_EQ(effects[0], "dialog Confirmation|Q?|हाँ!|नहीं!");
}

TEST_F(DesktopServicesTest, InWindowDialogsAnswerInTurnOnTheAppThread) {
  rt::Runtime runtime;
  std::vector<std::string> effects;
  runtime.setEffectSink([&](const std::string& line) { effects.push_back(line); });
  auto services = makeInWindow();
  services.setDarkTheme();
  std::vector<std::string> answers;
  auto record = [&](const std::string& label) { answers.push_back(label); };

  services.showDialog("Confirmation", "Q?", "हाँ!", "नहीं!", record);
  // The second call must neither replace the first dialog nor return an answer; it queues behind
  // it, while both effects are noted at once.
  services.showDialog("Second", "Q2?", "yes", "no", record);
  EXPECT_TRUE(boxes.empty()) << "a message box was shown beside the window";
  ASSERT_TRUE(dialog.active());
  EXPECT_EQ(dialog.request()->title, "Confirmation");
  EXPECT_TRUE(dialog.request()->dark);
  EXPECT_EQ(dialog.request()->buttons, (std::vector<std::string>{"हाँ!", "नहीं!"}));
  EXPECT_EQ(dialog.waiting(), 1u) << "the second dialog does not wait for the first";
  EXPECT_EQ(effects, (std::vector<std::string>{"dialog Confirmation|Q?|हाँ!|नहीं!", "dialog Second|Q2?|yes|no"}));

  runtime.runPosted();
  EXPECT_TRUE(answers.empty()) << "answered before anything was chosen";
  EXPECT_EQ(dialog.focused(), 1) << "the highlighted answer must be no";
  // Return picks the focused button 1, the no answer. The dialog closes and the second one takes
  // its place within this call, but the answer itself is posted and waits for runPosted().
  dialog.keyDown(SDLK_RETURN, 0);
  EXPECT_TRUE(answers.empty()) << "answered inside the dialog's input handling, not on the app thread's turn";
  EXPECT_EQ(dialog.request()->title, "Second");
  runtime.runPosted();
  EXPECT_EQ(answers, std::vector<std::string>{"नहीं!"}) << "Return chose other than the highlighted no";

  // The second dialog also starts on button 1, so one step left reaches button 0, yes.
  dialog.keyDown(SDLK_LEFT, 0);
  dialog.keyDown(SDLK_RETURN, 0);
  runtime.advanceBy(10);  // the loop's next step runs what was posted
  EXPECT_EQ(answers, (std::vector<std::string>{"नहीं!", "yes"}));
  EXPECT_FALSE(dialog.active());
}

TEST_F(DesktopServicesTest, TheRatePromptInTheWindowIsSavedWhenAnswered) {
  struct Case {
    std::vector<SDL_Keycode> keys;
    const char* logged;
    bool never, rated;
  };
  const Case cases[] = {
      {{SDLK_RETURN}, "rate prompt answered: rate", false, true},
      {{SDLK_ESCAPE}, "rate prompt answered: later", false, false},
      {{SDLK_DOWN, SDLK_DOWN, SDLK_RETURN}, "rate prompt answered: never", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    // Without this the counters and answer saved by one case would decide whether the next one is
    // asked at all.
    fs::remove_all(folder);
    logs.clear();
    {
      auto services = makeInWindow();
      services.configureRate(appConfig());
      for (int i = 0; i < 3; ++i) services.rateLaunch();
      ASSERT_TRUE(dialog.active()) << "the third signal did not ask";
      EXPECT_EQ(dialog.request()->buttons.size(), 3u);
      // A fourth signal while the prompt is open must be counted, as the 4 below shows, but must
      // not queue another prompt.
      services.rateLaunch();
      EXPECT_EQ(dialog.waiting(), 0u) << "asked a second time while the prompt shows";
      EXPECT_EQ(services.rateState().counters().signals, 4);
      // There is no runtime to run posted work here, so the answer has to take effect within
      // keyDown. This differs from showDialog, whose callback waits for its turn.
      for (SDL_Keycode key : c.keys) dialog.keyDown(key, 0);
      EXPECT_FALSE(dialog.active());
      EXPECT_TRUE(boxes.empty());
      EXPECT_NE(std::find(logs.begin(), logs.end(), c.logged), logs.end());
    }
    // A new set of services reads the folder, so these values were written when the prompt was
    // answered.
    auto again = make();
    EXPECT_EQ(again.rateState().counters().never, c.never);
    EXPECT_EQ(again.rateState().counters().rated, c.rated);
    // The condition covers both flags together: the time of the answer is kept for later alone,
    // and stays 0 after never or rated.
    EXPECT_EQ(again.rateState().counters().laterTime, c.never || c.rated ? 0 : clock);
  }
}

TEST_F(DesktopServicesTest, PickingRateOpensTheStorePage) {
  const std::string store = "https://play.google.com/store/apps/details?id=org.example.app";
  struct Case {
    int answer;
    bool opens;
  };
  for (Case c : {Case{0, true}, Case{1, false}, Case{2, false}, Case{-1, false}}) {
    SCOPED_TRACE(c.answer);
    // Each answer needs a first start of its own, as a saved rate or never would stop the prompt
    // in the cases after it.
    fs::remove_all(folder);
    opened.clear();
    rt::Runtime runtime;
    std::vector<std::string> effects;
    runtime.setEffectSink([&](const std::string& line) { effects.push_back(line); });
    rt::RatePromptConfig config = appConfig();
    config.storeAddress = store;
    config.significantEvents = 1;
    boxAnswer = c.answer;
    auto services = make();
    services.configureRate(config);
    services.rateLaunch();
    // Checked on two sides: the address must reach the opener and also appear in the effect trace,
    // once for the rate button and not at all for the other answers, including a closed box.
    EXPECT_EQ(opened, c.opens ? std::vector<std::string>{store} : std::vector<std::string>{});
    EXPECT_EQ(std::count(effects.begin(), effects.end(), "open " + store), c.opens ? 1 : 0);
  }
}

TEST_F(DesktopServicesTest, EffectsAreRecordedInTheirTraceForms) {
  rt::Runtime runtime;
  std::vector<std::string> effects;
  runtime.setEffectSink([&](const std::string& line) { effects.push_back(line); });
  auto services = make();
  services.cancelAllNotifications();
  services.scheduleNotification(6543, 86400, "T", "M", "A");
  services.openAddress("https://example.org", "_blank");
  services.rateLaunch();
  services.exitApp();
  EXPECT_EQ(effects, (std::vector<std::string>{"notify cancel-all", "notify schedule 6543 +86400s T|M|A",
                                               "open https://example.org _blank", "rate launch", "exit"}));
  EXPECT_EQ(exits, 1);
}

TEST_F(DesktopServicesTest, ATracedRunPrintsEachLogLineOnce) {
  // --trace prints the effects where the log goes: one stream stands for both.
  rt::Runtime runtime;
  runtime.setEffectSink([this](const std::string& line) { logs.push_back(line); });
  auto services = make();
  runtime.setServices(&services);
  services.log(rt::LogLevel::Info, "hello");
  EXPECT_EQ(logs, std::vector<std::string>{"hello"});

  // A damaged record, as the app's storage reports it.
  logs.clear();
  fs::create_directories(folder);
  std::ofstream(folder / "settings.json") << "{ broken";
  const fs::path before = rt::SharedStorage::dataDirectory();
  rt::SharedStorage::setDataDirectory(folder);
  rt::SharedStorage::resetCache();
  rt::SharedStorage::getLocal("settings");
  rt::SharedStorage::resetCache();
  rt::SharedStorage::setDataDirectory(before);
  ASSERT_EQ(logs.size(), 1u) << ::testing::PrintToString(logs);
  EXPECT_EQ(logs[0].rfind("storage: " + (folder / "settings.json").string() + " is not valid JSON; moved it to ", 0),
            0u)
      << logs[0];
}

TEST_F(DesktopServicesTest, ShareSavesThePictureAndPutsTheTextOnTheClipboard) {
  rt::Image image;
  image.width = 3;
  image.height = 2;
  // Four bytes a pixel, 3 * 2 * 4 = 24 in all, starting out fully transparent. Byte 0 is the red
  // of the first pixel and byte 3 its alpha; without the alpha the red might not survive a round
  // trip.
  image.rgba.assign(3 * 2 * 4, 0);
  image.rgba[0] = 255;  // top-left pixel red
  image.rgba[3] = 255;
  auto services = make();
  services.share("Subject", "Message", image, 800, 800);
  EXPECT_EQ(clipboard, "Subject\nMessage");
  fs::path picture = services.lastSharedPicture();
  ASSERT_FALSE(picture.empty());
  EXPECT_EQ(picture.parent_path(), folder);
  EXPECT_EQ(picture.extension(), ".png");

  // The file is read back with SDL_image, so the check covers a real PNG and not just the file's
  // name. The surface belongs to the test, which frees it below.
  SDL_Surface* loaded = IMG_Load(picture.c_str());
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  EXPECT_EQ(loaded->w, 3);
  EXPECT_EQ(loaded->h, 2);
  Uint8 r, g, b, a;
  SDL_LockSurface(loaded);
  Uint32 pixel = 0;
  // The loaded surface may have its own pixel size and channel order, so only that many bytes are
  // copied and SDL_GetRGBA unpacks them by the surface's format.
  std::memcpy(&pixel, loaded->pixels, loaded->format->BytesPerPixel);
  SDL_GetRGBA(pixel, loaded->format, &r, &g, &b, &a);
  SDL_UnlockSurface(loaded);
  SDL_FreeSurface(loaded);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 0);

  // The clock has not moved, so a name built from the time alone would be the same as before.
  services.share("Subject", "Message", image, 800, 800);  // same second: a second file, not an overwrite
  EXPECT_NE(services.lastSharedPicture(), picture);

  rt::Image broken;
  broken.width = 100;
  // A picture of this size would need 100 * 100 * 4 = 40,000 bytes. With none there, share() must
  // not read pixels, and the text still has to reach the clipboard.
  broken.height = 100;  // no pixels at all
  services.share("S", "M", broken, 800, 800);
  EXPECT_EQ(clipboard, "S\nM") << "the text is shared even without a picture";
}

}  // namespace
