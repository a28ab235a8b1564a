/*
 * Pins down the timeline rules of clips: which children exist on a frame, where go-to commands
 * land, and when and in what order frame scripts run. A test describes symbols in the library,
 * binds scripts to them through the class registry and shows one on the stage, then moves it by
 * commands or by advancing the runtime's time. Scripts must be registered before the symbol is
 * shown, because the class is chosen when the instance is made. A go-to runs the script of the
 * frame it reaches, while first-frame scripts of newly created children wait for a flush, which
 * showing a symbol, advancing time or an explicit call brings about.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CoreFixture.h"

using namespace rt;
using namespace core_fixture;

namespace {

using Script = std::function<void(Clip&)>;

/// Gives `symbol` a class whose frames run these scripts (with the clip itself).
void scripted(const std::string& symbol, std::map<int, Script> scripts) {
  // The factory keeps its own copy of the scripts and runs once per instance, so several clips of
  // one symbol each get the full set.
  ClassRegistry::instance().add(symbol, [scripts] {
    auto c = std::make_shared<Clip>();
    // The raw pointer avoids a clip that owns itself through its own script. The function is
    // copied under a new name because a structured binding could not be captured directly before
    // C++20.
    for (const auto& [frame, fn] : scripts) c->addFrameScript(frame, [c = c.get(), fn = fn] { fn(*c); });
    return c;
  });
}

class ClipTest : public CoreTest {
 protected:
  std::vector<std::string> log;
  // The returned script writes through the fixture's this pointer, so it may run only while the
  // test object lives.
  Script logs(const std::string& what) {
    return [this, what](Clip&) { log.push_back(what); };
  }
};

}  // namespace

TEST_F(ClipTest, ChildrenFollowTheirFrameSpans) {
  library.addSymbol(box("art", 10, 10));
  // "twice" has two spans under one name with a gap on frame 2, so it has to vanish and be made
  // anew rather than carried over.
  library.addSymbol(clip("spans", 5,
                         {place("keeper", "art", 1, 5), place("early", "art", 1, 2), place("late", "art", 3, 5),
                          place("twice", "art", 1, 1), place("twice", "art", 3, 3)}));
  auto c = show("spans");
  // Weak pointers let removed children die, and expired() later proves that they did. Comparing
  // raw addresses would not, since a new instance may land in the memory of the old one.
  std::weak_ptr<DisplayObject> keeper = c->getChildByName("keeper")->weak_from_this();
  std::weak_ptr<DisplayObject> early = c->getChildByName("early")->weak_from_this();
  std::weak_ptr<DisplayObject> twice = c->getChildByName("twice")->weak_from_this();
  auto byCode = shape(0, 0, 5, 5);
  byCode->name = "byCode";
  c->addChild(byCode);
  EXPECT_EQ(c->getChildByName("late"), nullptr);

  c->gotoAndStop(2);
  EXPECT_EQ(c->getChildByName("keeper"), keeper.lock().get());
  EXPECT_EQ(c->getChildByName("early"), early.lock().get()) << "a span that covers the frame keeps its instance";
  EXPECT_EQ(c->getChildByName("twice"), nullptr) << "a span that ended is removed";

  c->gotoAndStop(4);
  EXPECT_EQ(c->getChildByName("keeper"), keeper.lock().get());
  EXPECT_EQ(c->getChildByName("early"), nullptr);
  ASSERT_NE(c->getChildByName("late"), nullptr);
  EXPECT_EQ(c->getChildByName("byCode"), byCode.get()) << "children added by code stay across frames";
  // New timeline children go between their placement neighbours, below what code added.
  EXPECT_LT(c->getChildIndex(c->getChildByName("keeper")), c->getChildIndex(c->getChildByName("late")));
  EXPECT_EQ(c->getChildIndex(byCode.get()), c->numChildren() - 1);

  c->gotoAndStop(1);
  ASSERT_NE(c->getChildByName("early"), nullptr);
  EXPECT_TRUE(early.expired()) << "leaving a span and coming back creates a new instance";
  ASSERT_NE(c->getChildByName("twice"), nullptr);
  EXPECT_TRUE(twice.expired());
  EXPECT_EQ(c->getChildByName("keeper"), keeper.lock().get());
  // Drawing order is the placements' order: keeper, early, twice, then code's child.
  ASSERT_EQ(c->numChildren(), 4);
  EXPECT_EQ(c->getChildAt(0)->name, "keeper");
  EXPECT_EQ(c->getChildAt(1)->name, "early");
  EXPECT_EQ(c->getChildAt(2)->name, "twice");
  EXPECT_EQ(c->getChildAt(3)->name, "byCode");
}

TEST_F(ClipTest, PlacementsSetTransformAlphaVisibilityAndMasks) {
  library.addSymbol(box("art", 100, 100));
  Placement masked = place("masked", "art", 1, 2, 10, 20);
  masked.transform.scaleX = 2;
  masked.alpha = 0.5;
  // The mask is named by a placement that comes later in the list, so the link can only be made
  // once the frame's other children exist.
  masked.mask = "window";
  Placement window = place("window", "art", 1, 2);
  Placement hidden = place("hidden", "art", 1, 2);
  hidden.visible = false;
  library.addSymbol(clip("scene", 2, {masked, window, hidden}));
  auto c = show("scene");
  DisplayObject* m = c->getChildByName("masked");
  ASSERT_NE(m, nullptr);
  EXPECT_DOUBLE_EQ(m->x, 10);
  EXPECT_DOUBLE_EQ(m->y, 20);
  EXPECT_DOUBLE_EQ(m->scaleX, 2);
  EXPECT_DOUBLE_EQ(m->alpha, 0.5);
  EXPECT_FALSE(c->getChildByName("hidden")->visible);
  EXPECT_EQ(m->mask(), c->getChildByName("window"));
  EXPECT_TRUE(c->getChildByName("window")->isMask());
  // Both spans run over frames 1 and 2, so this step keeps the two instances and must not drop the
  // link between them.
  c->gotoAndStop(2);
  EXPECT_EQ(c->getChildByName("masked")->mask(), c->getChildByName("window")) << "the link holds across frames";
}

TEST_F(ClipTest, GoToRules) {
  int entries3 = 0;
  scripted("labelled", {{3, [&](Clip&) { ++entries3; }}});
  library.addSymbol(clip("labelled", 6, {}, {{"start", 1}, {"middle", 3}, {"end", 6}}));
  auto c = show("labelled");
  c->gotoAndStop("middle");
  EXPECT_EQ(c->currentFrame(), 3);
  EXPECT_EQ(c->currentLabel(), "middle");
  EXPECT_EQ(entries3, 1);

  // Asking by number and then by label for the frame the clip already stands on covers both forms
  // of go-to; the entry count has to stay at 1.
  c->gotoAndStop(3);
  c->gotoAndPlay("middle");
  EXPECT_EQ(entries3, 1) << "a go-to to the frame the clip stands on does not enter it again";
  EXPECT_TRUE(c->isPlaying()) << "but it still sets the play state";

  // The clip is playing at this point, so a stopping go-to would show up if the unknown label were
  // ignored only for the frame and not for the play state.
  c->gotoAndStop("nowhere");
  EXPECT_EQ(c->currentFrame(), 3) << "an unknown label leaves the clip where it is";
  EXPECT_TRUE(c->isPlaying()) << "and does not change its play state";

  struct Case {
    int asked, expected;
  };
  // Frames count from 1 and this clip has 6: 0 and -4 are raised to 1, 7 and 99 are lowered to 6,
  // and 4 passes unchanged.
  for (Case k : {Case{0, 1}, Case{-4, 1}, Case{7, 6}, Case{99, 6}, Case{4, 4}}) {
    c->gotoAndStop(k.asked);
    EXPECT_EQ(c->currentFrame(), k.expected) << "go-to frame " << k.asked;
  }
  c->gotoAndStop(4);
  EXPECT_EQ(c->currentLabel(), "") << "the label of a frame is only the one standing on that very frame";
  EXPECT_EQ(c->frameOfLabel("end"), 6);
  EXPECT_FALSE(c->hasLabel("nowhere"));
}

TEST_F(ClipTest, PlayingClipsAdvanceOnTicksAndWrap) {
  library.addSymbol(clip("three", 3));
  library.addSymbol(clip("single", 1));
  int singleRuns = 0;
  scripted("single", {{1, [&](Clip&) { ++singleRuns; }}});
  auto three = show("three");
  auto single = show("single");
  EXPECT_EQ(singleRuns, 1);
  std::vector<int> frames;
  for (int i = 0; i < 4; ++i) {
    // Integer division gives 41, plus 1 makes 42 ms, just over the 41.67 ms of a frame at 24 fps.
    // Four steps make 168 ms, which holds four ticks and not yet a fifth.
    runtime->advanceBy(1000 / 24 + 1);
    frames.push_back(three->currentFrame());
  }
  EXPECT_EQ(frames, (std::vector<int>{2, 3, 1, 2}));
  EXPECT_EQ(single->currentFrame(), 1);
  EXPECT_EQ(singleRuns, 1) << "a one-frame clip never advances, so its script does not run again";
  three->stop();
  runtime->advanceBy(500);
  EXPECT_EQ(three->currentFrame(), 2);
}

TEST_F(ClipTest, FrameScriptsRunOncePerArrivalNeverReentrantly) {
  std::vector<int> entered;
  scripted("bouncer", {{1, [&](Clip& c) { entered.push_back(1); }},
                       {2,
                        [&](Clip& c) {
                          entered.push_back(2);
                          c.gotoAndStop(3);  // frame 3's script sends the clip back here
                        }},
                       {3, [&](Clip& c) {
                          entered.push_back(3);
                          c.gotoAndStop(2);
                        }}});
  library.addSymbol(clip("bouncer", 3));
  auto c = show("bouncer");
  // Arriving on 2 logs 2 and goes to 3, which logs 3 and goes back to 2. If that return ran the
  // script again, the two frames would send the clip back and forth without end.
  c->gotoAndStop(2);
  EXPECT_EQ(entered, (std::vector<int>{1, 2, 3}))
      << "the arrival on 2 from 3's script must not run 2's script inside itself";
  EXPECT_EQ(c->currentFrame(), 2) << "the last command wins";
  // The clip has to leave frame 2 first, because a go-to to the frame it stands on is no new
  // arrival.
  c->gotoAndStop(1);
  c->gotoAndStop(2);
  EXPECT_EQ(entered, (std::vector<int>{1, 2, 3, 1, 2, 3})) << "each new arrival runs the script again";
}

TEST_F(ClipTest, LastCommandWinsInsideAFrameScript) {
  // A strip's end frame: stop, then something resets every strip to frame 1
  // (whose script stops it), then the end script plays again from a label.
  std::set<std::string> heard;
  scripted("strip", {{1, [&](Clip& c) { c.stop(); }}, {6, [&](Clip& c) {
                                                         c.stop();
                                                         c.gotoAndStop(1);
                                                         c.gotoAndPlay("seg");
                                                       }}});
  library.addSymbol(clip("strip", 8, {}, {{"seg", 3}}));
  auto c = show("strip");
  EXPECT_FALSE(c->isPlaying());
  c->gotoAndPlay("seg");
  // The third tick reaches frame 6, but its script has already sent the clip back to 3 by the time
  // the frame is read, so 6 does not appear in the list.
  std::vector<int> frames;
  for (int i = 0; i < 5; ++i) {
    runtime->advanceBy(42);
    frames.push_back(c->currentFrame());
  }
  // 3 -> 4, 5, 6 (end: back to 3, playing), 4, 5
  EXPECT_EQ(frames, (std::vector<int>{4, 5, 3, 4, 5}));
  EXPECT_TRUE(c->isPlaying());
}

TEST_F(ClipTest, FirstFrameScriptsRunChildrenFirstExceptTimelines) {
  // A timeline (the book) whose frame-1 script stops all sound, holding a
  // one-frame page whose contents clip starts a recording while its own
  // children stop all sound when they appear.
  std::set<std::string> playing;
  // The set stands for the sounds now playing: a script that starts one inserts a name, and a
  // script that stops all sound clears the set. Any stop that ran after the contents clip would
  // therefore leave it empty.
  auto stopAll = [&](const std::string& who) {
    return [&, who](Clip&) {
      log.push_back(who);
      playing.clear();
    };
  };
  scripted("book", {{1, stopAll("book")}});
  scripted("contents", {{1, [&](Clip&) {
                           log.push_back("contents");
                           playing.insert("recording");
                         }}});
  scripted("buttons", {{1, stopAll("buttons")}});
  scripted("captions", {{1, stopAll("captions")}});
  scripted("heading", {{1, logs("heading")}});
  scripted("headingPart", {{1, logs("headingPart")}});
  scripted("page", {{1, logs("page")}});
  library.addSymbol(box("art", 10, 10));
  library.addSymbol(clip("headingPart", 1, {place("", "art")}));
  // Four frames make this clip a timeline, so its script runs ahead of its child's, as the book's
  // does with three. The one-frame clips wait for their children, which puts contents after
  // buttons and captions, and page at the end.
  library.addSymbol(clip("heading", 4, {place("part", "headingPart", 1, 4)}));
  library.addSymbol(clip("buttons", 1, {place("", "art")}));
  library.addSymbol(clip("captions", 1));
  library.addSymbol(clip("contents", 1, {place("buttons", "buttons"), place("captions", "captions")}));
  library.addSymbol(clip("page", 1, {place("heading", "heading"), place("contents", "contents")}));
  library.addSymbol(clip("book", 3, {place("page", "page", 1, 3)}));
  show("book");
  EXPECT_EQ(log,
            (std::vector<std::string>{"book", "heading", "headingPart", "buttons", "captions", "contents", "page"}));
  EXPECT_EQ(playing.count("recording"), 1u) << "the recording started last, after every stop";
}

TEST_F(ClipTest, GoToRunsItsOwnScriptThenTheHandlerThenTheNewChildren) {
  scripted("book", {{1, logs("book:1")}, {2, logs("book:2")}});
  scripted("layout", {{1, logs("layout")}});
  scripted("strip", {{1, logs("strip")}});
  library.addSymbol(clip("strip", 5));
  library.addSymbol(clip("layout", 1, {place("mcSound", "strip")}));
  library.addSymbol(clip("book", 3, {place("layout", "layout", 2, 2)}));
  auto book = show("book");
  // Showing the book has already logged its frame 1; only what the go-to causes should be
  // compared.
  log.clear();
  // 40 ms is shorter than one frame of 41.67 ms, so the timer fires without a tick that would move
  // the playing book by itself.
  runtime->setTimeout(40, [&] {
    // The book's own frame 2 script runs inside this call, whereas the new layout and strip have
    // to wait until the handler has returned. That is why "refresh" lands between them.
    book->gotoAndStop(2);
    log.push_back("refresh");  // a navigator refresh in the same handler comes first
  });
  runtime->advanceBy(40);
  EXPECT_EQ(log, (std::vector<std::string>{"book:2", "refresh", "strip", "layout"}));

  // Entering the page again makes a new layout whose scripts run again, once.
  log.clear();
  // The layout's span is frame 2 alone, so this step removes it and the next go-to has to build
  // another.
  book->gotoAndStop(1);
  book->gotoAndStop(2);
  // These go-tos come from the test and not from a runtime handler, so the waiting scripts are
  // flushed by hand. The second flush must find nothing left to run.
  runtime->flushCreated();
  runtime->flushCreated();
  EXPECT_EQ(log, (std::vector<std::string>{"book:1", "book:2", "strip", "layout"}));
}

TEST_F(ClipTest, ScriptsCanMoveAFreshChildBeforeItsFirstFrameScriptRuns) {
  // A parent timeline runs before its children; when it starts a child at a
  // label, the child's pending first-frame script (a stop) must not undo that.
  scripted("strip", {{1, [&](Clip& c) { c.stop(); }}});
  // The owner has two frames, so its script runs while the strip's first-frame script is still
  // pending. Moving the strip to 3 leaves the frame that script belongs to, so the stop no longer
  // applies.
  scripted("owner", {{1, [&](Clip& c) { c.child<Clip>("strip")->gotoAndPlay("go"); }}});
  library.addSymbol(clip("strip", 5, {}, {{"go", 3}}));
  library.addSymbol(clip("owner", 2, {place("strip", "strip", 1, 2)}));
  auto owner = show("owner");
  Clip* strip = owner->child<Clip>("strip");
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->currentFrame(), 3);
  EXPECT_TRUE(strip->isPlaying());
}

TEST_F(ClipTest, TickSkipsRemovedClipsAndDefersClipsItCreated) {
  // "first" reaches frame 2 and removes "second" and adds a frame span with "fresh".
  scripted("first", {{2, [&](Clip& c) {
                        if (auto* parent = c.parent()) parent->removeChild(parent->getChildByName("second"));
                      }}});
  library.addSymbol(clip("fresh", 4));
  library.addSymbol(clip("first", 3));
  library.addSymbol(clip("second", 3));
  library.addSymbol(clip(
      "holder", 3, {place("first", "first", 1, 3), place("second", "second", 1, 3), place("fresh", "fresh", 2, 3)}));
  auto holder = show("holder");
  std::weak_ptr<DisplayObject> second = holder->getChildByName("second")->weak_from_this();
  // Holding the removed clip keeps it alive, so its frame can still be read after the tick and a
  // wrong advance would show.
  auto keepSecond = second.lock();
  // In this one tick the holder reaches frame 2 and creates "fresh", and "first" reaches its own
  // frame 2 and removes "second" before that clip's turn.
  runtime->advanceBy(42);
  EXPECT_EQ(holder->currentFrame(), 2);
  EXPECT_EQ(holder->child<Clip>("first")->currentFrame(), 2);
  EXPECT_EQ(static_cast<Clip*>(keepSecond.get())->currentFrame(), 1)
      << "a clip removed during the tick does not advance";
  ASSERT_NE(holder->child<Clip>("fresh"), nullptr);
  EXPECT_EQ(holder->child<Clip>("fresh")->currentFrame(), 1) << "clips created during the tick wait for the next";
  runtime->advanceBy(42);
  EXPECT_EQ(holder->child<Clip>("fresh")->currentFrame(), 2);
}

TEST_F(ClipTest, NestedClipsOfOneCreationRunTheirScriptsExactlyOnce) {
  std::map<std::string, int> runs;
  // The name is captured by value because the scripts run long after this loop's variable is gone.
  for (const char* s : {"leaf", "mid", "top"}) scripted(s, {{1, [&, s](Clip&) { runs[s]++; }}});
  library.addSymbol(clip("leaf", 2));
  library.addSymbol(clip("mid", 1, {place("a", "leaf"), place("b", "leaf")}));
  library.addSymbol(clip("top", 1, {place("m", "mid")}));
  show("top");
  // Showing the symbol has already run the scripts, so an extra flush would reveal any clip queued
  // twice. The leaf count is 2 because "mid" places two instances, each running its script once.
  runtime->flushCreated();
  EXPECT_EQ(runs["leaf"], 2);
  EXPECT_EQ(runs["mid"], 1);
  EXPECT_EQ(runs["top"], 1);
}

TEST_F(ClipTest, UnknownSymbolsMakeNothingAndClassesComeFromTheRegistry) {
  struct Special : Clip {};
  ClassRegistry::instance().add("special", [] { return std::make_shared<Special>(); });
  // The placement names a symbol the library lacks: the parent must still be built, with that
  // child left out.
  library.addSymbol(clip("special", 2, {place("ghost", "noSuchSymbol", 1, 2)}));
  auto c = show("special");
  EXPECT_NE(dynamic_cast<Special*>(c.get()), nullptr);
  // Neither the class nor its factory sets this name, so it has to be filled in from the symbol
  // when the instance is made.
  EXPECT_EQ(c->className, "special");
  EXPECT_EQ(c->numChildren(), 0);
  EXPECT_EQ(library.instantiate("noSuchSymbol"), nullptr);
}
