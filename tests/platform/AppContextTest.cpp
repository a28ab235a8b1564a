// The display tree, the content loader and sound assets reach the app only
// through AppContext: with a stand-in context and no runtime at all they still
// queue first-frame scripts, play and stop on the context's mixer at its frame
// rate and record their effects there.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/base/AppContext.h"
#include "platform/content/Library.h"
#include "platform/content/SoundAsset.h"
#include "platform/display/Clip.h"
#include "platform/sound/Mixer.h"
#include "support/Symbols.h"

using namespace rt;

namespace {

constexpr int kRate = 24000;
constexpr int kFrameRate = 12;  // 2000 samples per frame

class StandInContext : public AppContext {
 public:
  Mixer mixerInUse{kRate};
  SymbolFactory* symbolsInUse = nullptr;
  std::vector<std::string> effects;
  std::vector<std::weak_ptr<Clip>> queued;

  int frameRate() const override { return kFrameRate; }
  Mixer* mixer() const override { return const_cast<Mixer*>(&mixerInUse); }
  Services* services() const override { return nullptr; }
  TextEngine* textEngine() const override { return nullptr; }
  SymbolFactory* symbols() const override { return symbolsInUse; }
  void queueCreated(std::shared_ptr<Clip> clip) override { queued.push_back(clip); }
  void post(std::function<void()>) override {}
  void beginLoad() override {}
  void endLoad() override {}
  void recordEffect(const std::string& line) override { effects.push_back(line); }
  bool appLog(LogLevel, const std::string&) override { return false; }
};

// Library is the symbol factory the app uses; this one also hands out a sound
// without a file, so no decoder is involved.
class SoundingLibrary : public Library {
 public:
  std::shared_ptr<const Sound> sound(const std::string& name) override {
    if (name != "click") return nullptr;
    return std::make_shared<DecodedSound>(std::vector<float>(4000, 0.2f));
  }
};

}  // namespace

TEST(AppContextTest, TheMostRecentLiveContextIsCurrent) {
  EXPECT_FALSE(AppContext::exists());
  EXPECT_THROW(AppContext::current(), std::logic_error);
  {
    StandInContext first;
    {
      StandInContext second;
      EXPECT_EQ(&appContext(), &second);
    }
    EXPECT_EQ(&appContext(), &first) << "a relaunch's new runtime goes first, the old one is current again";
  }
  EXPECT_FALSE(AppContext::exists());
}

TEST(AppContextTest, ClipsAndSoundAssetsWorkThroughAStandInContext) {
  StandInContext context;
  SoundingLibrary library;
  context.symbolsInUse = &library;
  library.addSymbol(fixtures::clipSymbol("strip", 20, {}, {{"seg", 5}}));
  library.addSymbol(fixtures::clipSymbol("page", 1, {fixtures::place("mcSound", "strip")}));

  auto page = library.create<Clip>("page");
  ASSERT_TRUE(page);
  ASSERT_EQ(context.queued.size(), 1u) << "only the top of a created subtree is queued";
  EXPECT_EQ(context.queued[0].lock(), page);

  auto strip = std::dynamic_pointer_cast<Clip>(page->getChildByName("mcSound")->shared_from_this());
  ASSERT_TRUE(strip);
  strip->stop();
  strip->setRecording(std::make_shared<DecodedSound>(std::vector<float>(40000, 0.1f)), 2);
  strip->gotoAndPlay("seg");
  ASSERT_TRUE(strip->recordingActive());
  EXPECT_EQ(context.mixerInUse.position(strip->recordingChannel()), 3 * 2000)
      << "(5 - 2) frames at the context's frame rate";

  SoundAsset click("click");
  EXPECT_FALSE(click.play().idle());
  EXPECT_TRUE(context.mixerInUse.isTagPlaying("click"));
  stopAllSounds();
  EXPECT_FALSE(context.mixerInUse.anyPlaying());
  EXPECT_EQ(context.effects, (std::vector<std::string>{"strip mcSound seg", "sound click", "stop-all"}));
}
