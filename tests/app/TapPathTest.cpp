// The shipped pack on the headless backend: what a tap does on the app thread.
// Decoders are opened and recordings decoded when a page is entered, on other
// threads; a tap only starts a voice.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/VelmiTorvel.h"
#include "book/mcCon_18.h"
#include "catalogue/LayoutCatalogue.h"
#include "lessons/LessonLayout.h"
#include "platform/content/Library.h"
#include "platform/display/Button.h"
#include "platform/display/Container.h"
#include "platform/display/Event.h"
#include "platform/headless/HeadlessServices.h"
#include "platform/runtime/AppHost.h"
#include "platform/runtime/OfflineClock.h"
#include "platform/runtime/Runtime.h"
#include "platform/sound/AudioDecoder.h"
#include "platform/sound/DecodingSound.h"
#include "platform/sound/Mixer.h"
#include "platform/sound/SoundPreparation.h"
#include "platform/sound/StreamedSound.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ShippedBook : public ::testing::Test {
 protected:
  void SetUp() override {
    services_.setDataDirectory(data_.path());
    rt::LaunchOptions options;
    options.contentDir = fs::path(VT_SOURCE_DIR) / "content";
    options.dataDir = data_.path();
    host_ = std::make_unique<rt::AppHost>(options, services_, mixer_, nullptr);
    ASSERT_TRUE(host_->launch());
    clock_.start(runtime());
    root_ = dynamic_cast<vt::VelmiTorvel*>(host_->root());
    ASSERT_TRUE(root_);
    wait(500);
    root_->gotoAndStop("main");
    runtime().flushCreated();
    wait(1200);
    book_ = root_->book();
    ASSERT_TRUE(book_);
  }

  void TearDown() override {
    if (host_) host_->shutdown();
  }

  rt::Runtime& runtime() { return host_->runtime(); }
  /// The app clock moved on as in a headless run, the mixer rendered in step.
  void wait(int64_t ms) { clock_.advance(runtime(), ms); }

  // Moves the book, has the root refresh the navigator, then has the runtime flush what the new
  // page created.
  void turnTo(int page) {
    book_->gotoAndStop(page);
    root_->manageNP();
    runtime().flushCreated();
  }

  // Everything a page entry started elsewhere is finished, so what follows
  // on this thread is all that the next input costs.
  void letPreparationsFinish() {
    ASSERT_TRUE(rt::SoundPreparation::waitUntilIdle(30s));
    wait(100);
  }

  // Gathers visible buttons and objects with a tap listener, a parent before its children. A
  // hidden child is skipped with all it holds. The pointers are weak because a tap may remove
  // objects gathered before it.
  static void collectTappable(rt::DisplayObject& object, std::vector<std::weak_ptr<rt::DisplayObject>>& out) {
    auto* container = object.asContainer();
    if (!container) return;
    for (int i = 0; i < container->numChildren(); ++i) {
      rt::DisplayObject* child = container->getChildAt(i);
      if (!child->visible) continue;
      if (dynamic_cast<rt::Button*>(child) || child->hasEventListener(rt::EventType::kTap))
        out.push_back(child->weak_from_this());
      collectTappable(*child, out);
    }
  }

  // Unlike collectTappable, takes in the object itself and hidden ones too. The pointers are
  // plain, good only while the page stays.
  static void collectLayouts(rt::DisplayObject& object, std::vector<vt::LessonLayout*>& out) {
    if (auto* layout = dynamic_cast<vt::LessonLayout*>(&object)) out.push_back(layout);
    if (auto* container = object.asContainer())
      for (int i = 0; i < container->numChildren(); ++i) collectLayouts(*container->getChildAt(i), out);
  }

  testing_support::TempDir data_{"tappath"};
  rt::HeadlessServices services_;
  rt::Mixer mixer_{48000};
  rt::OfflineClock clock_{mixer_, [](const std::string& what) { ADD_FAILURE() << what; }};
  std::unique_ptr<rt::AppHost> host_;
  vt::VelmiTorvel* root_ = nullptr;
  vt::mcCon_18* book_ = nullptr;
};

TEST_F(ShippedBook, NoTapOnAnyPageOpensADecoderOnTheAppThread) {
  int sounding = 0;
  for (int page = 1; page <= book_->totalFrames(); ++page) {
    turnTo(page);
    letPreparationsFinish();
    std::vector<std::weak_ptr<rt::DisplayObject>> targets;
    collectTappable(*book_, targets);
    for (const auto& weak : targets) {
      auto target = weak.lock();
      // An earlier tap may have changed the page or hidden the object.
      if (!target || target->stage() != &runtime().stage() || book_->currentFrame() != page) continue;
      const rt::Rect bounds = target->boundsIn(nullptr);
      if (bounds.width <= 0 || bounds.height <= 0) continue;
      const rt::Point centre{bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};
      // Something lying over the centre would take the press, so such a target is passed over.
      if (runtime().pointerTarget(centre) != target.get()) continue;
      // Silence first, so that anyPlaying() below speaks for this tap alone.
      mixer_.stopAll();
      // The count is kept per thread: decoders opened by the preparing threads do not show in it.
      const uint64_t before = rt::AudioDecoder::opensOnThisThread();
      runtime().pointerDown(centre);
      runtime().pointerUp(centre);
      EXPECT_EQ(rt::AudioDecoder::opensOnThisThread(), before)
          << "page " << page << ": tapping " << rt::Runtime::pathOf(target.get()) << " opened a decoder";
      if (mixer_.anyPlaying()) ++sounding;
    }
  }
  EXPECT_GT(sounding, 100) << "the taps should have started sounds, or the test proves nothing";
}

TEST_F(ShippedBook, EnteringALessonPageQueuesItsShortRecordingsAndOpensNothingHere) {
  int checked = 0;
  for (int page = 2; page <= book_->totalFrames() && checked < 3; ++page) {
    // Nothing from earlier visits: every recording of the page is asked for anew.
    host_->library().trimSoundCache(0);
    const uint64_t before = rt::AudioDecoder::opensOnThisThread();
    turnTo(page);
    EXPECT_EQ(rt::AudioDecoder::opensOnThisThread(), before) << "page " << page << ": its entry opened a decoder";
    std::vector<vt::LessonLayout*> layouts;
    collectLayouts(*book_, layouts);
    for (vt::LessonLayout* layout : layouts) {
      const std::vector<std::string> assets = vt::layoutAssets(layout->layoutClass());
      if (assets.empty()) continue;
      // A layout without recordings does not count towards the three.
      ++checked;
      for (const std::string& asset : assets) {
        // The cache was emptied before the turn, so a sound found here was asked for by this
        // page's entry.
        std::shared_ptr<const rt::Sound> sound = host_->library().cachedSound(asset);
        ASSERT_TRUE(sound) << "page " << page << ": " << asset << " was not asked for at page entry";
        EXPECT_TRUE(sound->waitUntilReady(30s)) << asset;
        EXPECT_GT(sound->length(), 0) << asset;
        // kLengthUnknown lies above a real length, so a positive length below it is a known one.
        EXPECT_LT(sound->length(), rt::Sound::kLengthUnknown) << asset;
      }
    }
  }
  EXPECT_EQ(checked, 3) << "the pack should have lesson pages with word recordings";
}

TEST_F(ShippedBook, AStillPageNeedsNoTicks) {
  // Once a page's own set-ups have run and nothing sounds, the loop may sleep
  // until input: no tick is due.
  for (int page = 1; page <= book_->totalFrames(); ++page) {
    turnTo(page);
    mixer_.stopAll();
    wait(3000);
    EXPECT_TRUE(runtime().tickWouldChangeNothing()) << "page " << page << " keeps the ticks going";
  }
}

// The timeline recordings that a page of the book builds, from the pack: the
// recordings of the clips placed on that frame and of everything inside them.
void frameRecordings(const rt::Library& library, const std::string& symbol, int frame, std::set<std::string>& out,
                     int depth = 0) {
  const rt::SymbolDef* def = library.symbol(symbol);
  if (!def || depth > 16) return;
  if (!def->recording.empty()) out.insert(def->recording);
  for (const rt::Placement& placement : def->placements)
    if (frame >= placement.firstFrame && frame <= placement.lastFrame)
      frameRecordings(library, placement.symbol, 1, out, depth + 1);
}

TEST_F(ShippedBook, ThePagesEitherSideArePreparedOnlyOnceThePageHasSettled) {
  // Paging quickly through the book, each page's own recordings are asked for
  // at its entry and the neighbours' only when no turn has come for a while:
  // a turn never pays for recordings it does not show.
  rt::Library& library = host_->library();
  int checked = 0;
  for (int page = 3; page + 2 <= book_->totalFrames(); page += 3) {
    std::set<std::string> own, neighbours, before;
    frameRecordings(library, book_->className, page, own);
    frameRecordings(library, book_->className, page - 1, neighbours);
    frameRecordings(library, book_->className, page + 1, neighbours);
    frameRecordings(library, book_->className, page - 2, before);
    for (const std::string& name : own) neighbours.erase(name);
    for (const std::string& name : before) neighbours.erase(name);
    if (neighbours.empty()) continue;
    // Coming from two pages back, with nothing of earlier pages kept, so
    // whatever is cached after the turn was asked for by it.
    turnTo(page - 2);
    letPreparationsFinish();
    library.trimSoundCache(0);
    for (const std::string& name : neighbours) ASSERT_FALSE(library.cachedSound(name)) << name;

    turnTo(page);
    wait(100);
    for (const std::string& name : own)
      EXPECT_TRUE(library.cachedSound(name)) << "page " << page << ": its own " << name << " was not asked for";
    for (const std::string& name : neighbours)
      EXPECT_FALSE(library.cachedSound(name)) << "page " << page << ": " << name << " of a page beside it was "
                                              << "asked for while the page was turning";
    wait(1000);
    for (const std::string& name : neighbours)
      EXPECT_TRUE(library.cachedSound(name)) << "page " << page << ": " << name << " of a page beside it was "
                                             << "not asked for once the page had settled";
    ++checked;
  }
  EXPECT_GT(checked, 5);
}

}  // namespace
