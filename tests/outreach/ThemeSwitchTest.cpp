// The colours switch on the credits screen, the kept choice and the system's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "OutreachServices.h"
#include "outreach/CreditsScreen.h"
#include "platform/display/Stage.h"
#include "platform/storage/SharedStorage.h"
#include "shared/Const.h"

using rt::ColorScheme;
using testing_support::clipSymbol;
using testing_support::OutreachFixture;
using testing_support::place;

namespace {

class ThemeSwitch : public OutreachFixture {
 protected:
  void SetUp() override {
    OutreachFixture::SetUp();
    rt::SharedStorage::setDataDirectory(dir_ / "data");
    std::filesystem::create_directories(dir_ / "data");
    rt::SharedStorage::resetCache();
    library_.addSymbol(clipSymbol("switchArt", 2, {place("", "box", 1, 2)}, {{"light", 1}, {"dark", 2}}));
    library_.addSymbol(clipSymbol("CreditsScreen", 1,
                                  {place("mcBg", "fullWindow", 1, 1), place("btnRateUs", "plainButton", 1, 1, 300, 500),
                                   place("mcTheme", "switchArt", 1, 1, 300, 900)}));
  }
  void TearDown() override {
    shutDown();
    OutreachFixture::TearDown();
  }
  void shutDown() {
    vt::VelmiTorvel::creditWindow.reset();
    runtime_.reset();
    rt::SharedStorage::resetCache();
  }
  void restart() {
    shutDown();
    launch();
  }
  void openCredits() {
    rt::Event request(vt::Const::GO_TO_CREDITS, true, true);
    root_->dispatchEvent(request);
    runtime_->flushCreated();
    wait(250);
  }
  rt::Clip* toggle() const {
    auto* screen = vt::VelmiTorvel::creditWindow.get();
    return screen ? screen->child<rt::Clip>("mcTheme") : nullptr;
  }
  ColorScheme scheme() const { return runtime_->stage().colorScheme(); }
  std::filesystem::path record() const { return dir_ / "data" / "settings.json"; }
  std::string recordText() const {
    std::ifstream in(record());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void keep(const std::string& text) { std::ofstream(record()) << text; }
};

TEST_F(ThemeSwitch, TheSwitchTurnsTheWholeStageAndTheChoiceOutlivesARestart) {
  launch();
  EXPECT_EQ(scheme(), ColorScheme::Light);
  openCredits();
  ASSERT_NE(toggle(), nullptr);
  EXPECT_EQ(toggle()->currentLabel(), "light");
  EXPECT_FALSE(std::filesystem::exists(record())) << "nothing is written before a choice";

  tap(toggle());
  EXPECT_EQ(scheme(), ColorScheme::Dark);
  EXPECT_EQ(toggle()->currentLabel(), "dark");
  EXPECT_NE(recordText().find(R"("colorScheme": "dark")"), std::string::npos) << recordText();
  EXPECT_NE(vt::VelmiTorvel::creditWindow, nullptr) << "the switch does not close the screen";

  restart();
  EXPECT_EQ(scheme(), ColorScheme::Dark) << "from the start screen on";
  openCredits();
  EXPECT_EQ(toggle()->currentLabel(), "dark");
  tap(toggle());
  EXPECT_EQ(scheme(), ColorScheme::Light);
  restart();
  EXPECT_EQ(scheme(), ColorScheme::Light);
}

TEST_F(ThemeSwitch, TheSystemsSchemeHoldsUntilTheLearnerChooses) {
  svc_.systemScheme = ColorScheme::Dark;
  launch();
  EXPECT_EQ(scheme(), ColorScheme::Dark);
  openCredits();
  EXPECT_EQ(toggle()->currentLabel(), "dark");
  tap(toggle());
  EXPECT_EQ(scheme(), ColorScheme::Light);
  restart();
  EXPECT_EQ(scheme(), ColorScheme::Light) << "the learner's choice wins over the system's";
}

TEST_F(ThemeSwitch, AKeptValueThatIsNoSchemeIsLoggedAndLeftAsItIs) {
  svc_.systemScheme = ColorScheme::Dark;
  for (const char* kept : {R"({"colorScheme": "purple"})", R"({"colorScheme": 1})"}) {
    shutDown();
    keep(kept);
    svc_.effects.clear();
    launch();
    EXPECT_EQ(scheme(), ColorScheme::Dark) << kept << ": the system's, as with no choice";
    EXPECT_EQ(svc_.count("log settings record: colorScheme is neither \"dark\" nor \"light\"; following the system"), 1)
        << kept;
    EXPECT_EQ(recordText(), kept) << "not rewritten until the learner chooses";
  }
}

TEST_F(ThemeSwitch, ADamagedRecordIsSetAsideAndTheNextChoiceWritesAFreshOne) {
  keep("{\"colorScheme\": \"dark\", ");
  launch();
  EXPECT_EQ(scheme(), ColorScheme::Light);
  bool setAside = false;
  for (const auto& entry : std::filesystem::directory_iterator(dir_ / "data")) {
    const std::string name = entry.path().filename().string();
    if (name != "settings.json" && name.rfind("settings", 0) == 0) setAside = true;
  }
  EXPECT_TRUE(setAside) << "the damaged record is kept aside";
  openCredits();
  tap(toggle());
  EXPECT_NE(recordText().find(R"("colorScheme": "dark")"), std::string::npos) << recordText();
}

}  // namespace
