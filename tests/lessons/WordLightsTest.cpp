// The voice followed word by word: the word a recording is saying lights by
// the pack's word timings, in the recording's own time, one at a time; it goes
// out with the word and with anything that stops the voice; a scrolled page
// brings it into view until the learner scrolls by hand.
#include <gtest/gtest.h>

#include "lessons/HeardHighlight.h"
#include "lessons/LessonLayout.h"
#include "lessons/WordLights.h"
#include "platform/display/Art.h"
#include "support/AppFixture.h"

using testing_support::AppFixture;
using testing_support::clipSymbol;
using testing_support::place;

namespace {

// The layout class gives the page a segment container (mcBtnCon, on mcSound1)
// and a button with a recording of its own (btnLower).
constexpr const char* kLayout = "m27c4_126";
constexpr const char* kAsset = "_5yechandmisalehai";

class Words : public AppFixture {
 protected:
  /// The layout on `page`: a printed word near the top (ar1), a word tile of
  /// two words (mcBtnCon/btn1/w1, w2) and one far down a tall page (ar2).
  void put(int page) {
    library_.addSymbol(testing_support::shapeSymbol("tileFace", 220, 60));
    library_.addSymbol(clipSymbol(
        "wordFace", 1,
        {place("", "tileFace", 1, 1), place("w1", "plainText", 1, 1, 110, 10), place("w2", "plainText", 1, 1, 0, 10)}));
    library_.addSymbol(testing_support::buttonSymbol("wordTile", "wordFace"));
    library_.addSymbol(clipSymbol("container", 1, {place("btn1", "wordTile", 1, 1)}));
    library_.addSymbol(
        clipSymbol(kLayout, 1,
                   {place("", "tall", 1, 1), place("ar1", "plainText", 1, 1, 50, 150),
                    place("mcBtnCon", "container", 1, 1, 50, 300), place("btnLower", "plainButton", 1, 1, 50, 800),
                    place("ar2", "plainText", 1, 1, 50, 2600)}));
    rt::SoundDef asset{kAsset, "sounds/fehrist.wav", false};
    asset.words[kLayout] = {{100, 400, "ar1"},
                            {400, 800, "mcBtnCon/btn1/w1"},
                            {1000, 1400, "btnLower"},
                            {1500, 2400, "ar2"},
                            {2400, 2700, "mcBtnCon/btn1"}};
    library_.addSound(asset);
    rt::SoundDef recording{"rec_words", "sounds/strip.wav", false};
    recording.words[kLayout] = {{100, 500, "mcBtnCon/btn1/w2"}, {600, 900, "mcBtnCon/btn1"}};
    library_.addSound(recording);
    rt::SymbolDef strip = clipSymbol("wordStrip", 60, {}, {{"_1", 2}});
    strip.recording = "rec_words";
    strip.recordingFirstFrame = 2;
    strip.scriptFrames = {30};
    library_.addSymbol(strip);

    rt::SymbolDef bookDef = *library_.symbol("mcCon_18");
    const bool scroll = vt::isScrollablePage(page);
    std::erase_if(bookDef.placements,
                  [&](const rt::Placement& p) { return p.firstFrame <= page && p.lastFrame >= page; });
    bookDef.placements.push_back(place(scroll ? "clip" : "layout", kLayout, page, page));
    if (scroll) bookDef.placements.push_back(place("mcMask", "fullWindow", page, page));
    bookDef.placements.push_back(place("mcSound1", "wordStrip", page, page));
    library_.addSymbol(bookDef);
    openMainScreen();
    turnTo(page);
    wait(60);
    layout_ = book()->child<rt::Container>(scroll ? "clip" : "layout");
    ASSERT_NE(layout_, nullptr);
  }

  /// The instance names of the word lights on now.
  std::vector<std::string> lit() const {
    std::vector<std::string> on;
    auto* lights = layout_->child<rt::Container>(std::string(vt::WordLights::kLightsName));
    if (!lights) return on;
    for (const auto& light : lights->children())
      if (light->visible) on.push_back(light->name);
    return on;
  }
  using Lit = std::vector<std::string>;

  rt::Container* layout_ = nullptr;
};

// At half speed the voice takes twice as long over each word, and the lights keep to it.
TEST_F(Words, TheWordBeingSaidLightsAloneAndGoesOutWithItAtAnySpeed) {
  for (double speed : {1.0, 0.5}) {
    SCOPED_TRACE("speed " + std::to_string(speed));
    put(5);
    runtime_->setPlaybackSpeed(speed);
    int at = 0;  // wall-clock ms since the tap
    auto until = [&](int recordingMs) {
      const int wall = static_cast<int>(recordingMs / speed);
      wait(wall - at);
      at = wall;
    };
    tap(layout_->getChildByName("btnLower"));
    until(50);
    EXPECT_EQ(lit(), Lit{}) << "nothing before the first word";
    until(250);
    EXPECT_EQ(lit(), Lit{"ar1"});
    until(600);
    EXPECT_EQ(lit(), Lit{"mcBtnCon.btn1.w1"}) << "a word inside a tile, and the one before went out";
    until(900);
    EXPECT_EQ(lit(), Lit{}) << "out between words";
    until(1200);
    EXPECT_EQ(lit(), Lit{}) << "the tapped button is lit by its own glow, not again";
    runtime_->setPlaybackSpeed(1);
  }
}

// The tile of the segment being heard glows already; only the words inside it get rings.
TEST_F(Words, AStripSegmentLightsTheWordsOfItsTile) {
  put(5);
  rt::DisplayObject* tile = layout_->child<rt::Container>("mcBtnCon")->getChildByName("btn1");
  tap(tile);
  wait(300);
  EXPECT_EQ(lit(), Lit{"mcBtnCon.btn1.w2"});
  wait(400);
  EXPECT_EQ(lit(), Lit{}) << "the tile itself is named now, and it glows under";
  const rt::DisplayObject* glow = tile->parent()->getChildByName(vt::HeardHighlight::glowName("btn1"));
  ASSERT_NE(glow, nullptr);
  EXPECT_TRUE(glow->visible);
}

// A button glowing because its own segment is heard (HeardHighlight) gets no second ring.
TEST_F(Words, AButtonThatGlowsAlreadyIsNotLitAgain) {
  for (bool glowing : {false, true}) {
    SCOPED_TRACE(glowing ? "glowing" : "not glowing");
    put(5);
    auto* box = layout_->child<rt::Container>("mcBtnCon");
    auto glow = std::make_shared<rt::Shape>();
    glow->name = vt::HeardHighlight::glowName("btn1");
    glow->visible = glowing;
    box->addChildAt(glow, 0);
    tap(layout_->getChildByName("btnLower"));
    wait(2550);
    EXPECT_EQ(lit(), glowing ? Lit{} : Lit{"mcBtnCon.btn1"});
  }
}

TEST_F(Words, WhateverStopsTheVoicePutsTheLightOut) {
  const struct {
    const char* what;
    std::function<void()> stop;
    bool atOnce;  ///< out before the next frame
  } cases[] = {
      {"stop all", [] { vt::VelmiTorvel::stopAllSound(); }, false},
      {"pause",
       [this] {
         rt::Event tap(rt::EventType::kTap);
         root_->stopAllHandler(tap);
       },
       false},
      {"a new tap", [this] { tap(layout_->child<rt::Container>("mcBtnCon")->getChildByName("btn1")); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    put(5);
    tap(layout_->getChildByName("btnLower"));
    wait(250);
    ASSERT_EQ(lit(), Lit{"ar1"});
    c.stop();
    if (c.atOnce) {
      EXPECT_EQ(lit(), Lit{}) << "out at the tap";
    }
    wait(50);
    EXPECT_EQ(lit(), Lit{});
  }
  // A page turn takes the layout and its lights away.
  put(5);
  tap(layout_->getChildByName("btnLower"));
  wait(250);
  turnTo(6);
  wait(50);
  EXPECT_EQ(book()->child<rt::Container>("layout"), nullptr);
}

TEST_F(Words, AScrolledPageBringsTheWordIntoViewUntilTheLearnerScrollsIt) {
  put(28);
  ASSERT_DOUBLE_EQ(layout_->y, 0);
  tap(layout_->getChildByName("btnLower"));
  wait(1500);
  EXPECT_DOUBLE_EQ(layout_->y, 0) << "the words so far were in view";
  wait(100);
  ASSERT_EQ(lit(), Lit{"ar2"});
  const double start = layout_->y;
  EXPECT_LT(start, 0) << "on its way";
  EXPECT_GT(start, -1400) << "gently, not at once";
  wait(600);
  const rt::Rect word = layout_->getChildByName("ar2")->boundsIn(nullptr);
  EXPECT_GT(word.y, 0);
  EXPECT_LT(word.y + word.height, 1334) << "in the window";

  // Scrolled by hand while the voice goes on, the page stays where the learner put it.
  put(28);
  tap(layout_->getChildByName("btnLower"));
  wait(300);
  drag({375, 900}, {375, 700});
  wait(400);
  const double handY = layout_->y;
  ASSERT_LT(handY, 0);
  wait(1400);
  ASSERT_EQ(lit(), Lit{"ar2"});
  EXPECT_DOUBLE_EQ(layout_->y, handY);
}

}  // namespace
