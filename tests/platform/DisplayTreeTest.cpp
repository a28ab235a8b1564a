/*
 * Covers the display tree: adding, moving and finding children, coordinates and bounds through
 * nested transforms, hit testing, and the paths that name an object. The small tree tests build
 * their objects in place, while the hit tests share one scene that SetUp lays out in rows down the
 * stage. In that scene the order of addChild calls is part of the set-up, since a later child lies
 * on top of an earlier one. Expected targets follow from which art lies under a point and which
 * flags its ancestors carry.
 */
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "platform/display/Button.h"
#include "platform/display/Container.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"

using namespace rt;
using core_fixture::container;
using core_fixture::shape;

TEST(DisplayTreeTest, ChildrenAreOrderedMovedAndFoundByName) {
  auto a = container("a"), b = container("b");
  auto x = container("x"), y = container("y");
  a->addChild(x);
  a->addChild(y);
  EXPECT_EQ(a->getChildIndex(x.get()), 0);
  // The child is moved, not added twice: x goes from index 0 to 1 and y drops to 0.
  a->addChild(x);  // adding again moves it to the top
  EXPECT_EQ(a->getChildIndex(x.get()), 1);
  b->addChild(x);  // and adding elsewhere moves it there
  EXPECT_EQ(x->parent(), b.get());
  EXPECT_EQ(a->numChildren(), 1);
  EXPECT_EQ(a->getChildByName("x"), nullptr);
  EXPECT_EQ(b->getChildByName("x"), x.get());
  EXPECT_EQ(b->child<Button>("x"), nullptr) << "typed look-up of another type gives null";

  b->addChild(a);
  EXPECT_EQ(b->findPath("a/y"), y.get());
  EXPECT_EQ(b->findPath("a/nothing"), nullptr);
  EXPECT_EQ(b->findPath(""), b.get());
  EXPECT_TRUE(b->contains(y.get()));
  // At this point y is inside a and a is inside b, so putting b into y would close a loop, and any
  // walk up the parents would not end. The refusal is a null result.
  EXPECT_EQ(y->addChildAt(b, 0), nullptr) << "a container cannot become its own descendant";

  // The caller gets the shared pointer back, so a removed child can live on without a parent.
  // Removing it again finds nothing and gives null.
  auto removed = b->removeChild(a.get());
  EXPECT_EQ(removed, a);
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(b->removeChild(a.get()), nullptr);
}

TEST(DisplayTreeTest, CoordinatesAndBoundsFollowNestedTransforms) {
  Stage stage;
  auto outer = container("outer", 100, 200);
  outer->scaleX = outer->scaleY = 2;
  auto inner = container("inner", 10, 10);
  inner->addChild(shape(0, 0, 30, 20));
  auto hidden = shape(500, 500, 10, 10);
  hidden->visible = false;
  inner->addChild(hidden);
  outer->addChild(inner);
  stage.addChild(outer);

  // Inner first, then outer: 5 + 10 = 15, doubled to 30, plus 100 gives 130 across; down it is 30
  // + 200 = 230.
  Point g = inner->localToGlobal({5, 5});
  EXPECT_DOUBLE_EQ(g.x, 130);
  EXPECT_DOUBLE_EQ(g.y, 230);
  Point l = inner->globalToLocal(g);
  EXPECT_DOUBLE_EQ(l.x, 5);
  EXPECT_DOUBLE_EQ(l.y, 5);

  // The art's corner lies at 10 * 2 + 100 = 120 and 10 * 2 + 200 = 220, and its 30 by 20 doubles
  // to 60 by 40. The hidden shape at 500,500 would stretch this far beyond if it counted.
  Rect onStage = inner->boundsIn(&stage);
  EXPECT_DOUBLE_EQ(onStage.x, 120);
  EXPECT_DOUBLE_EQ(onStage.y, 220);
  EXPECT_DOUBLE_EQ(onStage.width, 60) << "invisible children add nothing to the bounds";
  EXPECT_DOUBLE_EQ(onStage.height, 40);
  EXPECT_DOUBLE_EQ(outer->width(), 60);

  // Setting a container's width changes its scale: the content is 30 units wide by itself, so a
  // width of 30 means a scale of 1 instead of 2.
  outer->setWidth(30);
  EXPECT_DOUBLE_EQ(outer->scaleX, 1);
  auto field = std::make_shared<TextField>();
  field->setWidth(250);
  EXPECT_DOUBLE_EQ(field->boxWidth, 250);
  EXPECT_DOUBLE_EQ(field->scaleX, 1) << "a text field's width is its box, not a scale";
}

// One scene for every hit-testing rule: what lies under each point decides the target.
class HitTest : public ::testing::Test {
 protected:
  Stage stage;
  // The rows start at y 0, 300, 400, 500 and 600, far enough apart that a point in one row does
  // not touch the art of another.
  std::shared_ptr<Container> panel = container("panel");
  std::shared_ptr<Container> hiddenLayer = container("hiddenLayer");
  std::shared_ptr<Container> faded = container("faded", 0, 300);
  std::shared_ptr<Container> deaf = container("deaf", 0, 400);
  std::shared_ptr<Container> sealed = container("sealed", 0, 500);
  std::shared_ptr<Container> maskedLayer = container("maskedLayer", 0, 600);
  std::shared_ptr<Shape> maskArt = shape(0, 600, 50, 50);
  std::shared_ptr<Button> button = std::make_shared<Button>();
  std::shared_ptr<TextField> input = std::make_shared<TextField>();
  std::shared_ptr<TextField> label = std::make_shared<TextField>();

  void SetUp() override {
    // panel: a background shape with a button and two text fields on it
    panel->addChild(shape(0, 0, 300, 200));
    button->name = "button";
    button->x = 10;
    button->y = 10;
    // No hit art is given, so the up art has to serve as the area that takes the pointer.
    button->setStates(shape(0, 0, 50, 50), nullptr, nullptr);
    panel->addChild(button);
    input->name = "input";
    // This flag is the difference from label below: an input field is a target itself, while a
    // static text passes the hit to the panel.
    input->input = true;
    input->x = 100;
    input->boxWidth = 50;
    input->boxHeight = 50;
    panel->addChild(input);
    label->name = "label";
    label->x = 200;
    label->boxWidth = 50;
    label->boxHeight = 50;
    panel->addChild(label);
    stage.addChild(panel);

    // an invisible layer on top of the panel's left corner
    hiddenLayer->addChild(shape(0, 0, 100, 100));
    hiddenLayer->visible = false;
    stage.addChild(hiddenLayer);

    faded->addChild(shape(0, 0, 100, 50));
    faded->alpha = 0;
    stage.addChild(faded);

    // a container that is not itself a target sits over the faded one's row
    auto under = container("under", 0, 400);
    under->addChild(shape(0, 0, 100, 50));
    stage.addChild(under);
    auto deafChild = container("deafChild");
    // Begins at x 60 while the container's own art ends at 50, so a point can touch the child
    // without touching the art that is let through.
    deafChild->addChild(shape(60, 0, 40, 50));
    deaf->addChild(shape(0, 0, 50, 50));
    deaf->addChild(deafChild);
    deaf->mouseEnabled = false;
    stage.addChild(deaf);

    auto sealedChild = container("sealedChild");
    sealedChild->addChild(shape(0, 0, 50, 50));
    sealed->addChild(sealedChild);
    sealed->mouseChildren = false;
    stage.addChild(sealed);

    // a 200-wide layer masked to its first 50 units; its mask is a stage child
    auto back = container("back", 0, 600);
    back->addChild(shape(0, 0, 200, 50));
    stage.addChild(back);
    maskedLayer->addChild(shape(0, 0, 200, 50));
    stage.addChild(maskedLayer);
    // The mask is added last and lies on top of both layers, so it would be hit first if masks
    // took input.
    stage.addChild(maskArt);
    maskedLayer->setMask(maskArt);
  }
};

TEST_F(HitTest, TopmostVisibleInteractiveObjectIsTheTarget) {
  struct Case {
    const char* what;
    Point at;
    DisplayObject* expected;
  };
  Case cases[] = {
      {"a button is the target, never its state art", {20, 20}, button.get()},
      {"a shape gives its hit to the nearest interactive ancestor", {250, 150}, panel.get()},
      {"an input field is a target", {110, 10}, input.get()},
      {"static text belongs to its parent", {210, 10}, panel.get()},
      {"an invisible layer on top takes nothing", {5, 5}, panel.get()},
      {"alpha does not matter", {10, 310}, faded.get()},
      {"a container that is not mouse-enabled lets its own art through", {10, 410}, stage.getChildByName("under")},
      {"but its interactive children still take input", {70, 410}, deaf->getChildAt(1)},
      {"mouseChildren off makes the container the target", {10, 510}, sealed.get()},
      {"inside the mask the masked object is hit", {10, 610}, maskedLayer.get()},
      {"outside the mask it is not, and what lies below is", {150, 610}, stage.getChildByName("back")},
      {"nothing under the point: the stage", {700, 1200}, &stage},
  };
  for (const Case& c : cases) {
    // A fresh look-up from the stage for each point; the name in the message tells which object
    // wrongly took the hit.
    DisplayObject* got = stage.hitTest(c.at);
    EXPECT_EQ(got, c.expected) << c.what << ": got " << (got ? got->name : "null");
  }
}

TEST_F(HitTest, MaskIsNotHittableAndInvisibleMaskedObjectTakesNoInput) {
  EXPECT_TRUE(maskArt->isMask());
  // With the masked layer hidden, the mask is still the topmost art at this point, yet the hit
  // must fall through to the layer at the back.
  maskedLayer->visible = false;
  EXPECT_EQ(stage.hitTest({10, 610}), stage.getChildByName("back")) << "the mask itself never takes input";
  maskedLayer->setMask(nullptr);
  EXPECT_FALSE(maskArt->isMask());
}

TEST_F(HitTest, ButtonHitAreaIsItsHitArtEvenWhenNotDrawn) {
  auto wide = std::make_shared<Button>();
  wide->x = 0;
  wide->y = 1000;
  // The point 150,1030 is 150,30 in the button's own units: outside the 20 by 20 up art but inside
  // the 200 by 40 hit art.
  wide->setStates(shape(0, 0, 20, 20), nullptr, shape(0, 0, 200, 40));
  stage.addChild(wide);
  EXPECT_EQ(stage.hitTest({150, 1030}), wide.get());
  EXPECT_EQ(wide->numChildren(), 1) << "only the up art is drawn";
  wide->mouseEnabled = false;
  // Turning the button off must also switch off its hit art, and with nothing else in this row the
  // stage is left.
  EXPECT_EQ(stage.hitTest({150, 1030}), &stage);
}

TEST(DisplayTreeTest, PathsRunFromTheRootChildOfTheStage) {
  Runtime runtime;
  auto root = container("root");
  auto book = container("mcCon");
  auto page = container("clip");
  book->addChild(page);
  root->addChild(book);
  runtime.stage().addChild(root);
  // The stage's child is where paths start, so it has an empty path, as the stage itself does.
  // Names count from the level below, and that is why findPath on the root can resolve them again.
  EXPECT_EQ(Runtime::pathOf(root.get()), "");
  EXPECT_EQ(Runtime::pathOf(book.get()), "mcCon");
  EXPECT_EQ(Runtime::pathOf(page.get()), "mcCon/clip");
  EXPECT_EQ(Runtime::pathOf(&runtime.stage()), "");
  EXPECT_EQ(root->findPath(Runtime::pathOf(page.get())), page.get()) << "a path finds its object again";
}
