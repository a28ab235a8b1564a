#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "CoreFixture.h"
#include "platform/display/Controls.h"
#include "platform/storage/Files.h"
#include "support/TempDir.h"

using namespace rt;
using namespace core_fixture;

namespace {

class ControlsTest : public CoreTest {};

}  // namespace

TEST_F(ControlsTest, TapSelectsARadioButtonAndTheGroupReportsIt) {
  SymbolDef radio;
  radio.name = "radio";
  radio.kind = SymbolDef::Kind::Radio;
  radio.radioDiameter = 40;
  library.addSymbol(radio);
  auto group = std::make_shared<RadioButtonGroup>("colorGrp");
  std::vector<std::shared_ptr<RadioButton>> buttons;
  for (int i = 0; i < 3; ++i) {
    auto rb = library.create<RadioButton>("radio");
    ASSERT_TRUE(rb);
    rb->value = std::to_string(10 * (i + 1)) + " USD";
    rb->y = 100.0 * i;
    rb->setGroup(group);
    stage().addChild(rb);
    buttons.push_back(rb);
  }
  buttons[0]->setSelected(true);
  std::vector<std::string> heard;
  for (const char* type : {EventType::kTap, EventType::kClick}) {
    group->addEventListener(type, ListenerKey::tagged(&heard, 0), [&, type](Event& e) {
      EXPECT_EQ(e.target(), group.get());
      heard.push_back(std::string(type) + " " + group->selection()->value);
    });
  }
  // Button i sits at y = 100 * i, so the third spans 200 to 240 and its centre is at 220. The
  // group's selection has already changed when the tap listener runs, hence "30 USD" in both
  // entries.
  tapAt(20, 220);  // the circle of the third button
  EXPECT_EQ(heard, (std::vector<std::string>{"tap 30 USD", "click 30 USD"}));
  EXPECT_TRUE(buttons[2]->selected());
  EXPECT_FALSE(buttons[0]->selected()) << "one selected at a time";

  buttons[2].reset();  // a member that goes away leaves the group
  // The third button now has no owner left and is destroyed. The other two are off the stage too,
  // but the vector still holds them, so they stay members.
  stage().removeChildren();
  EXPECT_EQ(group->selection(), nullptr);
  EXPECT_EQ(group->members().size(), 2u);
}

TEST_F(ControlsTest, ImageLoaderShowsTheResolvedPictureOrReportsAnError) {
  testing_support::TempDir scratch("loader");
  const std::filesystem::path& dir = scratch.path();
  std::filesystem::create_directories(dir / "logo");
  std::ofstream(dir / "logo" / "a.png") << "not really a picture; the renderer reads it later";
  Files::setAppDirectory(dir);

  auto loader = std::make_shared<ImageLoader>();
  loader->boxWidth = 64;
  loader->boxHeight = 48;
  stage().addChild(loader);
  std::vector<std::string> events;
  for (const char* type : {EventType::kComplete, EventType::kIoError}) {
    loader->addEventListener(type, ListenerKey::tagged(&events, 0), [&, type](Event&) { events.push_back(type); });
  }

  loader->load("logo/a.png");
  EXPECT_TRUE(events.empty()) << "completion never arrives inside load()";
  EXPECT_TRUE(runtime->pendingLoads());
  runtime->advanceBy(0);
  EXPECT_EQ(events, (std::vector<std::string>{EventType::kComplete}));
  ASSERT_NE(loader->content(), nullptr);
  EXPECT_EQ(std::filesystem::path(loader->content()->file), std::filesystem::weakly_canonical(dir / "logo" / "a.png"));
  EXPECT_DOUBLE_EQ(loader->content()->boxWidth, 64);
  EXPECT_DOUBLE_EQ(loader->content()->boxHeight, 48);

  for (const char* bad : {"logo/missing.png", "../escape.png"}) {
    events.clear();
    loader->load(bad);
    runtime->advanceBy(0);
    EXPECT_EQ(events, (std::vector<std::string>{EventType::kIoError})) << bad;
    EXPECT_EQ(loader->content(), nullptr) << bad;
  }

  // A second load replaces the first: only the last one reports.
  events.clear();
  loader->load("logo/missing.png");
  loader->load("logo/a.png");
  runtime->advanceBy(0);
  EXPECT_EQ(events, (std::vector<std::string>{EventType::kComplete}));
  EXPECT_FALSE(runtime->pendingLoads());
}
