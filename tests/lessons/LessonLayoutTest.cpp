#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "catalogue/LayoutCatalogue.h"
#include "catalogue/QaCatalogue.h"
#include "lessons/HeardHighlight.h"
#include "lessons/LessonLayout.h"
#include "lessons/QaLayout.h"
#include "lessons/SoundStrip.h"
#include "platform/display/Art.h"
#include "platform/sound/SoundPreparation.h"
#include "support/AppFixture.h"

using testing_support::AppFixture;
using testing_support::BookPlan;
using testing_support::clipSymbol;
using testing_support::place;

namespace {

rt::SymbolDef strip(const std::string& name, std::vector<std::string> labels) {
  rt::SymbolDef d = clipSymbol(name, 1 + static_cast<int>(labels.size()) * 10);
  for (size_t k = 0; k < labels.size(); ++k) {
    d.labels.push_back({labels[k], static_cast<int>(10 * k + 2)});
    d.scriptFrames.push_back(static_cast<int>(10 * k + 11));
  }
  d.recording = "rec_strip";
  d.recordingFirstFrame = 2;
  return d;
}

/// A lesson page built around one layout class: its containers hold btn1..btn3
/// and a picture, its single buttons are plain buttons, and the page carries the
/// strips the layout drives.
class Layouts : public AppFixture {
 protected:
  void put(const std::string& cls, int page, bool withSound1 = true) {
    const vt::LayoutClass* layoutClass = vt::findLayoutClass(cls);
    const vt::QaClass* qaClass = vt::findQaClass(cls);
    ASSERT_TRUE(layoutClass || qaClass) << cls;
    std::vector<rt::Placement> children;
    std::vector<std::string> assets;
    if (layoutClass) {
      for (const auto& c : layoutClass->containers) {
        library_.addSymbol(
            clipSymbol(std::string(c.name) + "_art", 1,
                       {place("", "box", 1, 1), place("btn1", "plainButton", 1, 1, 0, 100),
                        place("btn2", "plainButton", 1, 1, 200, 100), place("btn12", "plainButton", 1, 1, 400, 100)}));
        children.push_back(place(std::string(c.name), std::string(c.name) + "_art", 1, 1, 0, 200.0 * children.size()));
      }
      double y = 800;
      for (const auto& b : layoutClass->buttons) {
        children.push_back(place(std::string(b.name), "plainButton", 1, 1, 50, y));
        y += 70;
      }
      for (const auto& i : layoutClass->ownIndicators)
        children.push_back(place(std::string(i.name), indicatorClass_, 1, 1));
      for (const auto& n : vt::layoutChildNames(*layoutClass)) {
        if (n == vt::kTranslationPanel) {
          children.push_back(place(n, std::string(vt::kPanelClass), 1, 1, 0, 1100));
          children.back().visible = false;
        }
      }
      assets = vt::layoutAssets(*layoutClass);
    } else {
      children.push_back(place("btnHead", "plainButton", 1, 1, 50, 100));
      for (size_t k = 1; k <= qaClass->pairs.size(); ++k) {
        children.push_back(place(vt::qaQuestionButton(k), "plainButton", 1, 1, 50, 100.0 + 120 * k));
        children.push_back(place(vt::qaAnswerButton(k), "plainButton", 1, 1, 300, 100.0 + 120 * k));
      }
      assets = vt::qaAssets(*qaClass);
    }
    for (const auto& a : assets) library_.addSound({a, "sounds/fehrist.wav", false});
    library_.addSymbol(clipSymbol(std::string(vt::kPanelClass), 1, {place("", "box", 1, 1)}));
    library_.addSymbol(strip(indicatorClass_, {"_1", "_2", "_12", "full", "_14", "_15"}));
    library_.addSymbol(strip(pageStripClass_,
                             {"_1", "_2", "_12", "full", "_14", "_15", "lbl", "kamri", "shamsi", "ch1", "ch2", "ch3"}));
    library_.addSymbol(clipSymbol(cls, 1, children));

    rt::SymbolDef bookDef = *library_.symbol("mcCon_18");
    bool scroll = vt::isScrollablePage(page);
    bookDef.placements.erase(
        std::remove_if(bookDef.placements.begin(), bookDef.placements.end(),
                       [&](const rt::Placement& p) { return p.firstFrame <= page && p.lastFrame >= page; }),
        bookDef.placements.end());
    bookDef.placements.push_back(place(scroll ? "clip" : "layout", cls, page, page));
    if (scroll) bookDef.placements.push_back(place("mcMask", "fullWindow", page, page));
    for (const char* s : {"mcSound1", "mcSound2", "mcSound3", "no1", "chSnd"}) {
      if (std::string(s) == "mcSound1" && !withSound1) continue;
      bookDef.placements.push_back(place(s, pageStripClass_, page, page));
    }
    // The heading highlight: a second of glow from frame 2, stopping on its last frame.
    library_.addSymbol(clipSymbol("HeadHighlight", kHeadFrames, {place("", "box", 2, kHeadFrames)}));
    bookDef.placements.push_back(place("mcHeadSnd", "HeadHighlight", page, page));
    library_.addSymbol(bookDef);
    openMainScreen();
    turnTo(page);
    wait(60);
    layout_ = book()->child<rt::Container>(scroll ? "clip" : "layout");
    ASSERT_NE(layout_, nullptr);
    // The page's recordings are decoded on another thread: ready before the
    // first tap, a recording ends when its length says, however busy the machine.
    ASSERT_TRUE(rt::SoundPreparation::waitUntilIdle(std::chrono::seconds(30)));
  }
  rt::Clip* pageClip(const char* name) { return book()->child<rt::Clip>(name); }
  rt::Clip* own(const char* name) { return layout_->child<rt::Clip>(name); }
  void tapIn(const char* container, const char* button) {
    tap(layout_->child<rt::Container>(container)->getChildByName(button));
  }
  /// The glow the layout drew beside `button` (null until it was first heard).
  rt::DisplayObject* glowOf(rt::DisplayObject* button) {
    return button->parent()->getChildByName(vt::HeardHighlight::glowName(button->name));
  }
  bool lit(rt::DisplayObject* button) {
    rt::DisplayObject* glow = glowOf(button);
    return glow && glow->visible;
  }
  rt::DisplayObject* inContainer(const char* container, const char* button) {
    return layout_->child<rt::Container>(container)->getChildByName(button);
  }
  rt::Container* layout_ = nullptr;
  /// The classes of the page's strips and of the layout's own indicators: plain
  /// clips unless a test names strip classes, whose end scripts then run.
  std::string pageStripClass_ = "pageStrip";
  std::string indicatorClass_ = "indicator";
  static constexpr int kHeadFrames = 24;
};

TEST_F(Layouts, SegmentTapPlaysTheLabelAndRecordsIt) {
  put("m252_96", 5);
  tapIn("btnCon1", "btn12");
  EXPECT_TRUE(pageClip("mcSound1")->isPlaying());
  EXPECT_EQ(pageClip("mcSound1")->currentFrame(), pageClip("mcSound1")->frameOfLabel("_12"));
  EXPECT_EQ(vt::VelmiTorvel::FRAME_STR, "_12");
  // A tap in the second container leaves the first strip at frame 1.
  wait(100);
  tapIn("btnCon2", "btn2");
  EXPECT_EQ(pageClip("mcSound1")->currentFrame(), 1);
  EXPECT_TRUE(pageClip("mcSound2")->isPlaying());
  EXPECT_EQ(vt::VelmiTorvel::FRAME_STR, "_2");
}

TEST_F(Layouts, APictureInAContainerDoesNothing) {
  put("m252_96", 5);
  tapIn("btnCon1", "btn1");
  wait(50);
  // The container's own art lies at its top-left; tapping it must not stop the strip.
  rt::Rect r = layout_->getChildByName("btnCon1")->boundsIn(nullptr);
  tapAt({r.x + 5, r.y + 5});
  EXPECT_TRUE(pageClip("mcSound1")->isPlaying());
}

TEST_F(Layouts, ALabelTheStripLacksStopsAllAndKeepsTheHeldLabel) {
  put("m252_96", 5);
  vt::VelmiTorvel::FRAME_STR = "_7";
  library_.addSymbol(clipSymbol("unused", 1));
  auto* container = layout_->child<rt::Container>("btnCon1");
  container->getChildByName("btn2")->name = "btn77";
  tapIn("btnCon1", "btn77");
  EXPECT_EQ(pageClip("mcSound1")->currentFrame(), 1);
  EXPECT_EQ(vt::VelmiTorvel::FRAME_STR, "_7");
}

TEST_F(Layouts, WithoutItsStripARecordingLayoutStillRecords) {
  put("m252_96", 5, /*withSound1=*/false);
  tapIn("btnCon1", "btn12");
  EXPECT_EQ(vt::VelmiTorvel::FRAME_STR, "_12");
  EXPECT_FALSE(mixer_.anyPlaying());
}

TEST_F(Layouts, SecondContainerOfThisClassDrivesTheFirstStrip) {
  put("m41_a_465", 5);
  tapIn("btnCon2", "btn1");
  EXPECT_TRUE(pageClip("mcSound1")->isPlaying());
  EXPECT_FALSE(pageClip("mcSound2")->isPlaying());
}

TEST_F(Layouts, GuardIgnoresTapsAfterADrag) {
  put("m41_458", BookPlan::kScrollPage);
  auto* button = layout_->child<rt::Container>("btnCon1")->getChildByName("btn1");
  rt::Point p = centre(button);
  // A drag of the list by more than 5 that ends on the same button: ignored.
  runtime_->pointerDown(p);
  runtime_->pointerMove({p.x, p.y - 20});
  runtime_->pointerMove({p.x, p.y - 40});
  ASSERT_GT(book()->getDiff(), 5);
  runtime_->pointerUp(centre(button));
  EXPECT_FALSE(pageClip("mcSound1")->isPlaying());
  EXPECT_EQ(vt::VelmiTorvel::FRAME_STR, "_1") << "an ignored tap records nothing";
  wait(1500);
  tap(layout_->child<rt::Container>("btnCon1")->getChildByName("btn1"));
  EXPECT_TRUE(pageClip("mcSound1")->isPlaying());
  EXPECT_TRUE(own("mcIndi1")->isPlaying());
  tap(layout_->child<rt::Container>("btnCon2")->getChildByName("btn2"));
  EXPECT_EQ(own("mcIndi1")->currentFrame(), 1) << "the other strip's indicator is reset";
  EXPECT_TRUE(own("mcIndi2")->isPlaying());
  tap(layout_->getChildByName("btnLower"));
  EXPECT_EQ(own("mcIndi2")->currentFrame(), 1);
  EXPECT_EQ(vt::VelmiTorvel::SndChannel.idle(), false);
}

TEST_F(Layouts, VowelMarksKeepTheHeldChannel) {
  put("mcLafjeAllahKaTorvel_290", 5);
  tap(layout_->getChildByName("btnMufradaat"));
  EXPECT_TRUE(pageClip("no1")->isPlaying());
  EXPECT_EQ(pageClip("no1")->currentFrame(), pageClip("no1")->frameOfLabel("lbl"));
  rt::Channel before = vt::VelmiTorvel::SndChannel;
  tap(layout_->getChildByName("btnZabar"));
  EXPECT_EQ(vt::VelmiTorvel::SndChannel, before);
  EXPECT_TRUE(mixer_.isTagPlaying("zabar"));
  EXPECT_FALSE(pageClip("no1")->recordingActive());
}

TEST_F(Layouts, TranslationShowsThePanelAndItsTapSilences) {
  put("m432_487", 5);
  auto* panel = layout_->getChildByName(std::string(vt::kTranslationPanel));
  ASSERT_NE(panel, nullptr);
  tap(layout_->getChildByName("btnTarguma"));
  EXPECT_TRUE(panel->visible);
  EXPECT_EQ(pageClip("mcSound1")->currentFrame(), pageClip("mcSound1")->frameOfLabel("_15"));
  tap(panel);
  EXPECT_FALSE(panel->visible);
  EXPECT_FALSE(mixer_.anyPlaying());
}

TEST_F(Layouts, FullRecitationStartsTheWholeTextAndTheFullSegment) {
  put("m421_475", 5);
  tap(layout_->getChildByName("btnPlay"));
  EXPECT_TRUE(mixer_.isTagPlaying("secondkalima"));
  EXPECT_EQ(vt::VelmiTorvel::SndChannel.idle(), false);
  EXPECT_EQ(pageClip("mcSound1")->frameOfLabel("full"), pageClip("mcSound1")->currentFrame());
  std::string held = vt::VelmiTorvel::FRAME_STR;
  tapIn("mcBtnCon", "btn2");
  EXPECT_EQ(vt::VelmiTorvel::FRAME_STR, held) << "recitation layouts do not record";
}

// Loop mode repeats what the learner tapped. A layout that records its labels
// leaves the repeat to FRAME_STR; on one that records none, FRAME_STR holds a
// label from another page or tap, so the strip repeats its own tapped label.
TEST_F(Layouts, TheLoopRepeatsTheTappedSegmentOrTheRecordedLabel) {
  struct Case {
    const char* layout;
    int page;
    const char* container;  ///< null for a single button
    const char* button;
    const char* strip;     ///< the page strip that should go on repeating
    const char* repeated;  ///< the label it repeats
    const char* indicator = nullptr;
  };
  const Case cases[] = {
      {"m421_475", 5, "mcBtnCon", "btn12", "mcSound1", "_12"},
      {"mcCon22_438", 5, "btnCon1", "btn12", "mcSound1", "_12"},
      {"mcAzan_498", 28, "mcBtnCon", "btn12", "mcSound1", "_12", "mcInd"},
      {"m42_469", 5, nullptr, "btnMufradaat", "no1", "lbl"},
      {"m432_487", 5, nullptr, "btnTarguma", "mcSound1", "_15"},
      // The "full" segment runs silent beside the whole text: its loop end
      // recites the whole text again, not FRAME_STR's word.
      {"m421_475", 5, nullptr, "btnPlay", "mcSound1", "full"},
      // Layouts that record keep to FRAME_STR, also after a label they do not record.
      {"m252_96", 5, "btnCon1", "btn12", "mcSound1", "_12"},
      {"m31_308", 5, nullptr, "btnMufradaat", "no1", "_2"},
  };
  pageStripClass_ = "waalkat_112";         // every segment ends in a loop end
  indicatorClass_ = "NAMAZ_SND7indi_530";  // its third segment ("_12" here) too
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + " " + c.button);
    put(c.layout, c.page);
    vt::VelmiTorvel::FRAME_STR = "_2";  // as recorded on an earlier page
    rt::DisplayObject* tapped = c.container ? inContainer(c.container, c.button) : layout_->getChildByName(c.button);
    tap(tapped);
    wait(2 * 420 + 100);  // two passes of the 10-frame segment, into the third
    rt::Clip* strip = pageClip(c.strip);
    const int first = strip->frameOfLabel(c.repeated);
    EXPECT_TRUE(strip->isPlaying());
    EXPECT_TRUE(strip->currentFrame() >= first && strip->currentFrame() < first + 10)
        << "expected the segment at " << c.repeated << " (frames " << first << " to " << first + 9 << "), got frame "
        << strip->currentFrame();
    if (c.indicator) {
      rt::Clip* indicator = own(c.indicator);
      EXPECT_TRUE(indicator->currentFrame() >= first && indicator->currentFrame() < first + 10)
          << "the indicator repeats it too, got frame " << indicator->currentFrame();
    } else if (c.container) {
      EXPECT_TRUE(lit(tapped)) << "the ring stays on the word tapped";
      EXPECT_FALSE(lit(inContainer(c.container, "btn2")));
    }
  }
}

// Clips that draw their own glow stop on a frame that still shows it: they go
// out with their recording, whether they stop before it ends or after.
TEST_F(Layouts, DrawnHighlightsGoOutWithTheirRecording) {
  // The heading's recording lasts 3 s, its highlight 1 s: lit until the recording ends.
  put("m25_57", 5);
  rt::Clip* head = pageClip("mcHeadSnd");
  tap(layout_->getChildByName("btn_takhtino11"));
  wait(1500);
  EXPECT_EQ(head->currentFrame(), kHeadFrames);
  EXPECT_TRUE(mixer_.isTagPlaying("_takhti_no_11"));
  EXPECT_TRUE(head->visible) << "still heard";
  wait(1700);
  EXPECT_FALSE(mixer_.anyPlaying());
  EXPECT_FALSE(head->visible) << "out with its recording";
  tap(layout_->getChildByName("btn_takhtino11"));
  EXPECT_TRUE(head->visible) << "lit again by the next tap";
  // Cut short by another recording, it goes out at once.
  tap(layout_->getChildByName("btnMufradaat"));
  EXPECT_FALSE(head->visible);

  // Indicators: a segment that ends in a stop end, one heard once with the loop
  // off, and one running on after a recording of its own silenced its strip.
  pageStripClass_ = "NAMAZ_SND7_532";  // its segments 1 and 2 end in a stop end
  indicatorClass_ = "NAMAZ_SND7indi_530";
  put("mcCon22wokf_443", 28);
  rt::Clip* indicator = own("mcIndi");
  EXPECT_TRUE(indicator->visible) << "idle, it draws nothing and is left alone";
  for (bool loop : {true, false}) {
    vt::VelmiTorvel::LOOPING = loop;
    const char* line = loop ? "btn2" : "btn12";
    SCOPED_TRACE(line);
    tapIn("btnCon1", line);
    wait(200);
    EXPECT_TRUE(indicator->visible);
    wait(400);
    EXPECT_FALSE(indicator->isPlaying());
    EXPECT_GT(indicator->currentFrame(), 1);
    EXPECT_FALSE(indicator->visible) << "stopped on its end frame after the strip";
  }
  vt::VelmiTorvel::LOOPING = true;
  tapIn("btnCon1", "btn12");
  tap(layout_->getChildByName("btn19Last"));
  wait(100);
  EXPECT_TRUE(indicator->isPlaying()) << "all sound stopped leaves it running";
  EXPECT_FALSE(indicator->visible) << "but it shows nothing that is not heard";
}

// On a scrolled page the word being heard stays in view: when the light goes
// on to a word out of view, the page eases there. Once the learner scrolls,
// the page is theirs until their next tap.
TEST_F(Layouts, AScrolledPageFollowsTheWordBeingHeardUntilTheLearnerScrolls) {
  pageStripClass_ = "waalkat_112";
  put("m421_475", 28);  // a recitation layout on a scrolled page, seen through the whole stage
  auto tall = std::make_shared<rt::Shape>();
  tall->items.push_back({});
  tall->items.back().bounds = {0, 0, 750, 3000};
  layout_->addChildAt(tall, 0);
  rt::DisplayObject* far = inContainer("mcBtnCon", "btn12");
  far->y = 2400;  // far below the window
  rt::DisplayObject* play = layout_->getChildByName("btnPlay");
  auto inView = [&](const rt::DisplayObject* o) {
    rt::Rect r = o->boundsIn(nullptr);
    return r.y >= 0 && r.bottom() <= 1334;
  };
  // A tap, and then the voice goes on to a word far down the page, as a
  // strip's own end scripts move it on.
  auto tapThenMoveOn = [&] {
    tap(play);
    auto* strip = dynamic_cast<vt::SoundStrip*>(pageClip("mcSound1"));
    ASSERT_NE(strip, nullptr);
    strip->repeatTapped("_12");
    strip->gotoAndPlay("_12");
  };
  tapThenMoveOn();
  for (int i = 0; i < 100 && !lit(far); ++i) wait(10);
  ASSERT_TRUE(lit(far));
  std::vector<double> seen;
  for (int t = 0; t < 700; t += 10) {
    wait(10);
    if (seen.empty() || seen.back() != layout_->y) seen.push_back(layout_->y);
  }
  EXPECT_TRUE(inView(far)) << "the lit word came into view; it stands at " << far->boundsIn(nullptr).y;
  EXPECT_GT(seen.size(), 10u) << "eased there, not a jump";
  EXPECT_TRUE(std::is_sorted(seen.rbegin(), seen.rend())) << "in one direction";
  const double followed = layout_->y;

  // The learner drags the page back down: the lit word goes out of view and stays so.
  drag({375, 300}, {375, 800});
  const double dragged = layout_->y;
  ASSERT_GT(dragged, followed + 400);
  ASSERT_TRUE(lit(far));
  wait(1500);
  EXPECT_DOUBLE_EQ(layout_->y, dragged) << "the page stays where the learner put it";
  EXPECT_FALSE(inView(far));

  // Their next tap: the page follows again.
  ASSERT_TRUE(inView(play));
  tapThenMoveOn();
  for (int i = 0; i < 100 && !lit(far); ++i) wait(10);
  wait(700);
  EXPECT_TRUE(inView(far));
  EXPECT_NEAR(layout_->y, followed, 1.0) << "back where following put it before";
}

TEST_F(Layouts, QuestionPagesPlayTheHeadingOnEntryAndEachButtonItsOwn) {
  put("q14_503", 5);
  EXPECT_TRUE(mixer_.isTagPlaying("sawaljawab"));
  tap(layout_->getChildByName("btnQ2"));
  EXPECT_FALSE(mixer_.isTagPlaying("sawaljawab"));
  EXPECT_TRUE(mixer_.isTagPlaying("_2_hurufe_yarmaloon"));
  rt::Channel question = vt::VelmiTorvel::SndChannel;
  tap(layout_->getChildByName("btnAns2"));
  EXPECT_FALSE(mixer_.isPlaying(question));
  EXPECT_TRUE(mixer_.isTagPlaying("_2_ans"));
}

// The word being heard lights up: a glow under its button, among its siblings,
// so it scrolls with the words; it goes out when the segment is over.
TEST_F(Layouts, TheHeardWordLightsUntilItsSegmentEnds) {
  put("m252_96", 28);  // a scrolling page: the layout is the moving content
  rt::DisplayObject* word = inContainer("btnCon1", "btn2");
  tap(word);
  ASSERT_TRUE(lit(word)) << "lit at the tap";
  rt::DisplayObject* glow = glowOf(word);
  EXPECT_EQ(word->parent()->getChildIndex(glow) + 1, word->parent()->getChildIndex(word)) << "just under the word";
  rt::Rect g = glow->boundsIn(nullptr), b = word->boundsIn(nullptr);
  EXPECT_TRUE(g.x < b.x && g.y < b.y && g.right() > b.right() && g.bottom() > b.bottom())
      << "expected the glow around the word, got " << g.x << "," << g.y << " " << g.width << "x" << g.height;
  EXPECT_FALSE(lit(inContainer("btnCon1", "btn1")));

  layout_->y -= 150;
  EXPECT_DOUBLE_EQ(glow->boundsIn(nullptr).y, g.y - 150) << "the glow moves with the scrolled words";

  wait(200);  // the segment runs from frame 12 to 21
  EXPECT_TRUE(lit(word));
  wait(300);
  EXPECT_FALSE(lit(word)) << "out once the strip has left the segment";
}

TEST_F(Layouts, TheLightFollowsTheNextTapAndGoesOutWithEverything) {
  put("m252_96", 5);
  rt::DisplayObject* first = inContainer("btnCon1", "btn12");
  rt::DisplayObject* second = inContainer("btnCon2", "btn2");
  tap(first);
  wait(50);
  ASSERT_TRUE(lit(first));
  tap(second);
  wait(50);
  EXPECT_FALSE(lit(first));
  EXPECT_TRUE(lit(second));
  vt::VelmiTorvel::stopAllSound();
  wait(50);
  EXPECT_FALSE(lit(second)) << "out when everything is stopped";
}

// A recording of its own lights the button that started it, for as long as it plays.
TEST_F(Layouts, AStandaloneRecordingLightsItsOwnButton) {
  put("m27c4_126", 5);
  rt::DisplayObject* lower = layout_->getChildByName("btnLower");
  tap(lower);
  wait(100);
  EXPECT_TRUE(lit(lower));
  wait(3200);  // the recording lasts 3 s
  EXPECT_FALSE(lit(lower));

  tap(lower);
  tapIn("mcBtnCon", "btn1");
  wait(50);
  EXPECT_FALSE(lit(lower)) << "a segment tap silenced it";
  EXPECT_TRUE(lit(inContainer("mcBtnCon", "btn1")));

  // A label tap lights its button while the label's segment plays.
  put("m31_308", 6);
  rt::DisplayObject* mufradaat = layout_->getChildByName("btnMufradaat");
  tap(mufradaat);
  wait(50);
  EXPECT_TRUE(lit(mufradaat));
}

TEST_F(Layouts, OwnIndicatorsKeepTheirDrawingsAndHeadingsTheirHighlight) {
  put("DUA1_533", 28);
  tapIn("mcBtnCon", "btn2");
  wait(50);
  EXPECT_TRUE(own("mcIndi")->isPlaying());
  EXPECT_EQ(glowOf(inContainer("mcBtnCon", "btn2")), nullptr) << "the indicator strip shows the word";

  put("m25_57", 2);
  tap(layout_->getChildByName("btn_takhtino11"));
  wait(50);
  EXPECT_TRUE(pageClip("mcHeadSnd")->isPlaying());
  EXPECT_EQ(glowOf(layout_->getChildByName("btn_takhtino11")), nullptr) << "the heading glows through mcHeadSnd";
}

TEST_F(Layouts, QuestionPagesLightTheButtonBeingHeard) {
  put("q14_503", 5);
  wait(50);
  EXPECT_TRUE(lit(layout_->getChildByName("btnHead"))) << "the heading plays on entry";
  tap(layout_->getChildByName("btnAns1"));
  wait(50);
  EXPECT_FALSE(lit(layout_->getChildByName("btnHead")));
  EXPECT_TRUE(lit(layout_->getChildByName("btnAns1")));
}

}  // namespace
