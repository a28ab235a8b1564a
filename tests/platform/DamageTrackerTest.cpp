// What changed in the picture of a tree: the areas a change damages, and the
// changes that damage nothing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "platform/display/Art.h"
#include "platform/display/DamageTracker.h"
#include "platform/display/TextField.h"
#include "platform/sound/Mixer.h"

using namespace rt;
using namespace core_fixture;

namespace {

std::string describe(const Rect& r) {
  return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + " x " +
         std::to_string(r.height) + ")";
}

std::string describe(const DamageTracker::Damage& d) {
  if (d.everything) return "everything";
  std::string out = "[";
  for (const Rect& r : d.rects) out += describe(r) + " ";
  return out + "]";
}

// One single rectangle has to hold the whole area; two halves that cover it together give false.
// Damage to everything covers any area.
bool covers(const DamageTracker::Damage& d, const Rect& area) {
  if (d.everything) return true;
  for (const Rect& r : d.rects) {
    if (r.x <= area.x && r.y <= area.y && r.right() >= area.right() && r.bottom() >= area.bottom()) return true;
  }
  return false;
}

// Whether every damaged rectangle lies inside one of `allowed`.
bool within(const DamageTracker::Damage& d, const std::vector<Rect>& allowed) {
  // Damage to everything is never within bounds, while an empty list passes, so the tests pair
  // this with covers().
  if (d.everything) return false;
  for (const Rect& r : d.rects) {
    bool inside = false;
    for (const Rect& a : allowed)
      inside = inside || (r.x >= a.x && r.y >= a.y && r.right() <= a.right() && r.bottom() <= a.bottom());
    if (!inside) return false;
  }
  return true;
}

// A page with a panel of three boxes, a label and a masked strip of art.
struct Scene {
  Stage stage{750, 1334};
  // The panel's offset is added to its children: the boxes land at (100, 200), (160, 200) and
  // (220, 200) on the stage, each 50 x 40.
  std::shared_ptr<Container> panel = container("panel", 100, 200);
  std::shared_ptr<Shape> first = shape(0, 0, 50, 40);
  std::shared_ptr<Shape> second = shape(60, 0, 50, 40);
  std::shared_ptr<Shape> third = shape(120, 0, 50, 40);
  std::shared_ptr<TextField> label = std::make_shared<TextField>();
  std::shared_ptr<Shape> window = shape(0, 600, 200, 100);
  // The art spans x 0 to 400 and y 550 to 850, but through the window only x 0 to 200 and y 600 to
  // 700 shows.
  std::shared_ptr<Shape> art = shape(0, 550, 400, 300);

  Scene() {
    panel->addChild(first);
    panel->addChild(second);
    panel->addChild(third);
    stage.addChild(panel);
    label->x = 300;
    label->y = 50;
    label->boxWidth = 200;
    label->boxHeight = 30;
    label->style.size = 20;
    label->setText("one");
    stage.addChild(label);
    stage.addChild(window);
    stage.addChild(art);
    art->setMask(window);
  }
};

TEST(DamageTrackerTest, FirstLookIsEverythingThenAnUnchangedTreeDamagesNothing) {
  Scene scene;
  DamageTracker tracker;
  // With no earlier look to compare with, the tracker cannot name areas. forget() and a different
  // stage bring it back to this state.
  EXPECT_TRUE(tracker.update(scene.stage).everything);
  EXPECT_EQ(tracker.drawnLeaves(), 5u) << "three boxes, the label and the masked art; the mask is not drawn";
  DamageTracker::Damage again = tracker.update(scene.stage);
  EXPECT_TRUE(again.empty()) << describe(again);
  tracker.forget();
  EXPECT_TRUE(tracker.update(scene.stage).everything);
  Stage other;
  EXPECT_TRUE(tracker.update(other).everything) << "another top";
}

TEST(DamageTrackerTest, MovingOneChildDamagesOnlyItsOldAndNewBounds) {
  Scene scene;
  DamageTracker tracker;
  tracker.update(scene.stage);
  // Inside the panel at y 200, this puts the box at stage y 300.
  scene.second->y = 100;
  DamageTracker::Damage d = tracker.update(scene.stage);
  const Rect before{160, 200, 50, 40}, after{160, 300, 50, 40};
  EXPECT_TRUE(covers(d, before)) << describe(d);
  EXPECT_TRUE(covers(d, after)) << describe(d);
  // One rectangle joining both places, 50 x 140, would pass the two checks above but fail here.
  EXPECT_TRUE(within(d, {before, after})) << describe(d);

  // Moving the panel moves every leaf in it, and only those.
  scene.panel->x = 110;
  d = tracker.update(scene.stage);
  // The boxes in the top row shift from x 100 to 110 and from 220 to 230; the second, already at y
  // 300, goes from 160 to 170.
  for (double x : {100.0, 110.0, 220.0, 230.0}) EXPECT_TRUE(covers(d, {x, 200, 50, 40})) << x << ": " << describe(d);
  for (double x : {160.0, 170.0}) EXPECT_TRUE(covers(d, {x, 300, 50, 40})) << x << ": " << describe(d);
  // The top strip ends at 230 + 50 = 280, hence width 180. It includes the gap between the boxes,
  // so rectangles joined along a row are accepted.
  EXPECT_TRUE(within(d, {{100, 200, 180, 40}, {160, 300, 60, 40}})) << describe(d);
}

TEST(DamageTrackerTest, EveryChangeToWhatIsDrawnDamagesAndNoOtherDoes) {
  struct Case {
    const char* what;
    std::function<void(Scene&)> change;
    bool damages;
    Rect area;  // what must be damaged when it does
  };
  const Rect secondBox{160, 200, 50, 40};
  // The label box is (300, 50), 200 x 30, with text size 20: x and y drop by 20, and width and
  // height grow by 40 to 240 x 70.
  const Rect labelInk{280, 30, 240, 70};  // the box grown by the text size
  const Rect windowArea{0, 600, 200, 100};
  const std::vector<Case> cases = {
      {"text", [](Scene& s) { s.label->setText("two"); }, true, labelInk},
      {"text colour",
       [](Scene& s) {
         // The colour is written straight into the field with no call on the label, and the next
         // update must still notice it.
         s.label->style.color = Color{0xFF0000, 1};
       },
       true, labelInk},
      {"opacity", [](Scene& s) { s.second->alpha = 0.5; }, true, secondBox},
      {"hidden", [](Scene& s) { s.second->visible = false; }, true, secondBox},
      {"fill colour",
       [](Scene& s) {
         s.second->items[0].fill = Color{0x00FF00, 1};
       },
       true, secondBox},
      {"removed", [](Scene& s) { s.panel->removeChild(s.second.get()); }, true, secondBox},
      {"added on top", [](Scene& s) { s.panel->addChild(shape(60, 0, 50, 40)); }, true, secondBox},
      {"drawing order", [](Scene& s) { s.panel->addChildAt(s.third, 0); }, true, {220, 200, 50, 40}},
      {"the mask moves", [](Scene& s) { s.window->y = 650; }, true, windowArea},
      {"the same value set again", [](Scene& s) { s.second->x = 60; }, false, {}},
      {"faded to nothing and moved",
       [](Scene& s) {
         // Only the old place needs repainting, as nothing is drawn at the new one.
         s.second->alpha = 0;
         s.second->x = 300;
       },
       true, secondBox},
      {"a name", [](Scene& s) { s.second->name = "renamed"; }, false, {}},
  };
  for (const Case& c : cases) {
    // A fresh scene and tracker per case keep one change from showing up in the next.
    Scene scene;
    DamageTracker tracker;
    tracker.update(scene.stage);
    c.change(scene);
    DamageTracker::Damage d = tracker.update(scene.stage);
    if (!c.damages) {
      EXPECT_TRUE(d.empty()) << c.what << ": " << describe(d);
      continue;
    }
    // covers() accepts damage to everything, so without this check a tracker that always repaints
    // it all would pass the next one.
    EXPECT_FALSE(d.everything) << c.what;
    EXPECT_TRUE(covers(d, c.area)) << c.what << ": expected " << describe(c.area) << " damaged, got " << describe(d);
  }
}

TEST(DamageTrackerTest, AChangeInsideAHiddenSubtreeDamagesNothing) {
  Scene scene;
  scene.panel->visible = false;
  DamageTracker tracker;
  tracker.update(scene.stage);
  // 100 + 500 puts the box at stage x 600. The move damages nothing until the panel shows, and
  // then the damage is at the new place.
  scene.second->x = 500;
  scene.second->items[0].fill = Color{0xFF0000, 1};
  DamageTracker::Damage d = tracker.update(scene.stage);
  EXPECT_TRUE(d.empty()) << describe(d);
  scene.panel->visible = true;
  d = tracker.update(scene.stage);
  EXPECT_TRUE(covers(d, {600, 200, 50, 40})) << describe(d);
}

TEST(DamageTrackerTest, APictureOfUnknownSizeDamagesEverything) {
  Scene scene;
  auto picture = std::make_shared<Bitmap>();
  picture->file = "images/logo.png";  // no box: drawn at the file's own size
  DamageTracker tracker;
  tracker.update(scene.stage);
  scene.stage.addChild(picture);
  EXPECT_TRUE(tracker.update(scene.stage).everything);
  // The unknown size costs a full repaint when the picture appears; once drawn and unchanged, it
  // damages nothing.
  EXPECT_TRUE(tracker.update(scene.stage).empty());
}

// A strip whose frames all hold the same child, playing its recording.
class PlayingStripTest : public CoreTest {
 protected:
  Mixer mixer{24000};
  void SetUp() override {
    CoreTest::SetUp();
    runtime->setMixer(&mixer);
    library.addSymbol(box("bar", 300, 20));
    library.addSymbol(clip("strip", 48, {place("bar", "bar", 1, 48)}, {{"seg", 10}}));
  }
};

TEST_F(PlayingStripTest, AStripPlayingOverUnchangedFramesDamagesNothing) {
  auto strip = show("strip");
  // At the mixer's 24000 samples per second and 24 fps a frame lasts 1000 samples, so 48 * 1000
  // samples span the strip's 48 frames. The recording is attached before the jump to "seg", and
  // the test goes on only if it is active.
  strip->setRecording(std::make_shared<DecodedSound>(std::vector<float>(48 * 1000, 0.1f)), 1);
  strip->gotoAndPlay("seg");
  ASSERT_TRUE(strip->recordingActive());
  runtime->advanceBy(100);
  DamageTracker tracker;
  tracker.update(stage());
  uint64_t counter = DisplayObject::changeCounter();
  int frame = strip->currentFrame();
  // 24 ticks from about frame 12 reach about frame 36, still below 48, so the strip does not wrap
  // and the frame comparison holds.
  runtime->advanceBy(1000);
  EXPECT_GT(strip->currentFrame(), frame + 20) << "the strip plays on";
  EXPECT_EQ(DisplayObject::changeCounter(), counter) << "nothing asks for a redraw";
  DamageTracker::Damage d = tracker.update(stage());
  EXPECT_TRUE(d.empty()) << describe(d);
}

}  // namespace
