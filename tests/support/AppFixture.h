#pragma once
// A small app built in code: the root's screens, the book with a handful of
// meaningful pages, and the services recorded. Behaviour tests drive it with
// pointer, key and clock helpers instead of the full content pack.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/VelmiTorvel.h"
#include "book/mcCon_18.h"
#include "catalogue/ChapterCatalogue.h"
#include "platform/content/Library.h"
#include "platform/display/Button.h"
#include "platform/display/Clip.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/runtime/OfflineClock.h"
#include "platform/runtime/Runtime.h"
#include "platform/sound/Mixer.h"
#include "platform/storage/SharedStorage.h"
#include "support/FakeServices.h"
#include "support/Symbols.h"
#include "support/TempDir.h"

namespace testing_support {

using fixtures::buttonSymbol;
using fixtures::clipSymbol;
using fixtures::place;
using fixtures::shapeSymbol;
using fixtures::textSymbol;

/// Writes a mono WAV of `seconds` of a quiet tone, so assets can really play.
inline void writeTone(const std::filesystem::path& file, double seconds, int rate = 22050) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
  std::vector<float> samples(static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.2f * std::sin(i * 0.05);
  sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(f);
}

/// The pages of the code-built book that carry something.
struct BookPlan {
  static constexpr int kLessonPage = 5;     // mcSound1 + mcSound2 strips
  static constexpr int kScrollPage = 8;     // tall content `clip` in `mcMask`
  static constexpr int kChapter11Page = 2;  // "_11"
};

class AppFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test keeps its records (the place left, the marks) in its own folder.
    rt::SharedStorage::setDataDirectory(dir_ / "data");
    std::filesystem::create_directories(dir_ / "data");
    rt::SharedStorage::resetCache();
    std::filesystem::create_directories(dir_ / "sounds");
    writeTone(dir_ / "sounds/fehrist.wav", 3.0);
    writeTone(dir_ / "sounds/strip.wav", 4.0);
    buildLibrary();
  }
  void TearDown() override { runtime_.reset(); }

  void buildLibrary() {
    rt::Library& lib = library_;
    lib.setDirectory(dir_);
    lib.addSound({"fehrist", "sounds/fehrist.wav", false});
    lib.addSound({"rec_strip", "sounds/strip.wav", false});
    lib.addSymbol(shapeSymbol("box", 100, 60));
    lib.addSymbol(shapeSymbol("fullWindow", 750, 1334, 0xffffff));
    lib.addSymbol(shapeSymbol("tall", 750, 3000, 0xeeeeee));
    lib.addSymbol(buttonSymbol("plainButton", "box"));
    lib.addSymbol(textSymbol("plainText", false));
    lib.addSymbol(textSymbol("inputText", true));

    // A strip: idle frame 1 and a recording from frame 2 (96 frames = 4 s at 24 fps).
    rt::SymbolDef strip = clipSymbol("testStrip", 96, {}, {{"_1", 2}, {"_2", 50}});
    strip.recording = "rec_strip";
    strip.recordingFirstFrame = 2;
    lib.addSymbol(strip);

    std::vector<rt::Placement> chapterButtons;
    int y = 0;
    for (const auto& chapter : vt::chapterButtons()) {
      chapterButtons.push_back(place(std::string(chapter.button), "plainButton", 1, 1, 100, y));
      y += 120;
    }
    lib.addSymbol(clipSymbol("mcChaptersBtn_30", 1, chapterButtons));
    lib.addSymbol(clipSymbol("soochi_mc_20", 1,
                             {place("", "tall", 1, 1), place("mcChaptersBtn", "mcChaptersBtn_30", 1, 1, 0, 100)}));
    lib.addSymbol(
        clipSymbol("lessonContent", 1, {place("", "tall", 1, 1), place("btn1", "plainButton", 1, 1, 100, 300)}));

    lib.addSymbol(clipSymbol("popupPanel", 1, {place("", "box", 1, 1)}));
    addBook(64);

    lib.addSymbol(clipSymbol("mcLoop_563", 2, {place("", "box", 1, 2)}));
    lib.addSymbol(clipSymbol("pauseClip", 1, {place("", "box", 1, 1)}));
    lib.addSymbol(clipSymbol("mcPlay_10", 1, {place("", "box", 1, 1)}));
    lib.addSymbol(clipSymbol("CloseClip_12", 1, {place("", "box", 1, 1)}));
    lib.addSymbol(clipSymbol("mcHelp_558", 1, {place("btnHelp", "plainButton", 1, 1)}));
    lib.addSymbol(clipSymbol("CreditsScreen", 1, {place("mcBg", "fullWindow", 1, 1)}));
    lib.addSymbol(
        clipSymbol("mcPageDialog_568", 1,
                   {place("mcPopBg", "dialogPanel", 1, 1, 150, 450), place("txtPage", "inputText", 1, 1, 300, 500),
                    place("txtMax", "plainText", 1, 1, 300, 560), place("txtMessage", "plainText", 1, 1, 160, 460),
                    place("btnGo", "plainButton", 1, 1, 300, 620)}));
    lib.addSymbol(shapeSymbol("dialogBox", 450, 300, 0xdddddd));
    lib.addSymbol(buttonSymbol("dialogPanel", "dialogBox"));

    std::vector<rt::Placement> root = {
        place("mcAlifBaTaSnd", "testStrip", 1, 12, 0, 0),
        place("mcPlay", "mcPlay_10", 1, 3, 300, 600),
        place("btnClose", "CloseClip_12", 1, 3, 600, 50),
        place("mcHelp", "mcHelp_558", 1, 3, 50, 50),
        place("mcCon", "mcCon_18", 12, 12),
        place("btnBack", "plainButton", 12, 12, 20, 1250),
        place("btnPrev", "plainButton", 12, 12, 140, 1250),
        place("btnNext", "plainButton", 12, 12, 600, 1250),
        place("btnPage", "plainButton", 12, 12, 320, 1250),
        place("txtPage", "plainText", 12, 12, 440, 1250),
        place("btnPause", "pauseClip", 12, 12, 260, 1150),
        place("mcLoop", "mcLoop_563", 12, 12, 400, 1150),
        place("mcPageDialog", "mcPageDialog_568", 12, 12),
    };
    root.back().visible = false;
    lib.addSymbol(clipSymbol("VelmiTorvel", 12, root, {{"start", 2}, {"main", 12}}));
  }

  /// The book with `pages` frames: the contents on page 1, the chapter labels
  /// from page 2, a lesson and a scrolled page, the donation buttons on the
  /// last page. Replaces the book before launch().
  void addBook(int pages) {
    std::vector<std::pair<std::string, int>> bookLabels;
    int page = 2;
    for (const auto& chapter : vt::chapterButtons()) bookLabels.push_back({chapter.label, page++});
    std::vector<rt::Placement> children = {
        place("clip", "soochi_mc_20", 1, 1),
        place("mcMask", "fullWindow", 1, 1),
        place("mcSound1", "testStrip", BookPlan::kLessonPage, BookPlan::kLessonPage),
        place("mcSound2", "testStrip", BookPlan::kLessonPage, BookPlan::kLessonPage),
        place("clip", "lessonContent", BookPlan::kScrollPage, BookPlan::kScrollPage),
        place("mcMask", "fullWindow", BookPlan::kScrollPage, BookPlan::kScrollPage),
        place("btnPaypal", "plainButton", pages, pages, 100, 400),
        place("btnBankTransfer", "plainButton", pages, pages, 300, 400),
        place("mcPopup", "popupPanel", pages, pages),
        place("mcPopup2", "popupPanel", pages, pages),
    };
    children[8].visible = false;
    children[9].visible = false;
    library_.addSymbol(clipSymbol("mcCon_18", pages, children, bookLabels));
  }

  /// The services the app is launched with; fixtures that record more override it.
  virtual rt::Services& services() { return services_; }

  /// Construction and start-up script, as the host does it.
  void launch() {
    runtime_ = std::make_unique<rt::Runtime>();
    clock_.start(*runtime_);
    runtime_->setLibrary(&library_);
    runtime_->setMixer(&mixer_);
    runtime_->setServices(&services());
    library_.setMixerRate(mixer_.sampleRate());
    auto root = library_.instantiate("VelmiTorvel");
    runtime_->stage().addChild(root);
    runtime_->flushCreated();
    root_ = dynamic_cast<vt::VelmiTorvel*>(root.get());
    ASSERT_NE(root_, nullptr);
  }
  /// Advances the app clock as the scenario runner does: a frame at every
  /// timer and tick due, the mixer rendered offline in step, and the loads and
  /// sound preparations of other threads waited for, so what a test sees does
  /// not depend on how fast those threads run.
  void wait(int64_t ms) { clock_.advance(*runtime_, ms); }
  void openMainScreen() {
    launch();
    tap(root_->getChildByName("mcPlay"));
    wait(100);
  }
  rt::Point centre(const rt::DisplayObject* o) const {
    rt::Rect r = o->boundsIn(nullptr);
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
  void tap(const rt::DisplayObject* o) {
    ASSERT_NE(o, nullptr);
    tapAt(centre(o));
  }
  void tapAt(rt::Point p) {
    runtime_->pointerDown(p);
    runtime_->pointerUp(p);
  }
  void drag(rt::Point from, rt::Point to, int steps = 5) {
    runtime_->pointerDown(from);
    for (int i = 1; i <= steps; ++i) {
      runtime_->pointerMove({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
    }
    runtime_->pointerUp(to);
  }
  /// A page change as a handler makes it: the book goes to the page, the
  /// navigator refreshes, and the new clips' first-frame scripts run when the
  /// handler returns.
  void turnTo(int page) {
    book()->gotoAndStop(page);
    root_->manageNP();
    runtime_->flushCreated();
  }
  vt::mcCon_18* book() const { return root_->book(); }
  int page() const { return book() ? book()->currentFrame() : 0; }
  std::string pageText() const {
    auto* t = root_->child<rt::TextField>("txtPage");
    return t ? t->text() : "?";
  }
  bool visible(const std::string& name) const {
    auto* o = root_->getChildByName(name);
    return o && o->visible;
  }

  TempDir scratch_{"app"};
  std::filesystem::path dir_ = scratch_.path();
  rt::Library library_;
  rt::Mixer mixer_{48000};
  rt::OfflineClock clock_{mixer_, [](const std::string& what) { ADD_FAILURE() << what; }};
  FakeServices services_;
  std::unique_ptr<rt::Runtime> runtime_;
  vt::VelmiTorvel* root_ = nullptr;
};

}  // namespace testing_support
