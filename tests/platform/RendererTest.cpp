// Drawing the display tree: small trees drawn into snapshots, pixels checked.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Art.h"
#include "platform/display/Button.h"
#include "platform/display/Container.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/render/PictureDecoding.h"
#include "platform/render/Renderer.h"
#include "platform/render/SdlTextEngine.h"
#include "support/TempDir.h"

namespace {

// Channels are held as ints from 0 to 255, so differences can go negative and the values can be
// passed straight to %d.
struct Rgba {
  int r, g, b, a;
};

// Rows are packed without padding, four bytes a pixel in the order red, green, blue, alpha. In a
// 40 by 30 image, pixel (39, 29) starts at byte (29 * 40 + 39) * 4 = 4796, the last four of 4800.
// The caller must keep x and y inside the image.
Rgba pixel(const rt::Image& image, int x, int y) {
  const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// Turns a pixel into text for failure messages. Four channels of up to 255 make at most 20
// characters, well inside the buffer.
std::string describe(Rgba c) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "(%d, %d, %d, %d)", c.r, c.g, c.b, c.a);
  return buf;
}

// Whether the pixel is within `tolerance` of 0xRRGGBB, opaque.
::testing::AssertionResult near(const rt::Image& image, int x, int y, uint32_t rgb, int tolerance = 3) {
  Rgba c = pixel(image, x, y);
  int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  // The tolerance holds for each channel separately, not for their sum, and alpha gets none: a
  // pixel with alpha 254 fails even when its colour matches.
  if (std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance && c.a == 255)
    return ::testing::AssertionSuccess();
  char want[16];
  // The zero padding keeps dark leading channels visible, so 0x0000FF is printed as #0000ff rather
  // than #ff.
  std::snprintf(want, sizeof want, "#%06x", rgb);
  return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << "): expected " << want << ", got "
                                       << describe(c);
}

// Pixels that are not white inside [x0, x1) x [y0, y1).
int inkIn(const rt::Image& image, int x0, int y0, int x1, int y1) {
  int count = 0;
  // The box is cut to the image, so callers may pass edges outside it; a box with nothing left
  // counts 0.
  for (int y = std::max(0, y0); y < std::min(image.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(image.width, x1); ++x) {
      Rgba c = pixel(image, x, y);
      // One channel under 200 is enough, so coloured ink counts as well as black. Faint smoothing
      // and light greys do not: 0xDDDDDD is 221 in each channel.
      if (c.r < 200 || c.g < 200 || c.b < 200) ++count;
    }
  return count;
}

// Builds a shape with one filled item, leaving the item's kind and stroke at their defaults. The
// position goes into the item's bounds while the shape's own x and y stay untouched, so a test can
// still move or scale the whole shape afterwards.
std::shared_ptr<rt::Shape> rect(double x, double y, double w, double h, uint32_t rgb, double radius = 0) {
  auto shape = std::make_shared<rt::Shape>();
  rt::ShapeItem item;
  item.bounds = {x, y, w, h};
  item.cornerRadius = radius;
  item.fill = rt::Color{rgb, 1.0};
  shape->items.push_back(item);
  return shape;
}

// Builds a text field with a fixed box and size 28. Colour and alignment stay at their defaults,
// and the tests change them through `style` after the text has been set.
std::shared_ptr<rt::TextField> field(const std::string& text, const std::string& family, double w, double h,
                                     rt::TextDirection direction = rt::TextDirection::LeftToRight) {
  auto f = std::make_shared<rt::TextField>();
  f->style.font = family;
  f->style.size = 28;
  f->style.direction = direction;
  f->boxWidth = w;
  f->boxHeight = h;
  f->setText(text);
  return f;
}

// GoogleTest builds a new fixture for each test, so the renderer's caches and the text engine's
// list of problems start afresh every time. Within one test they carry over from shot to shot,
// which the cache test relies on.
class RendererTest : public ::testing::Test {
 protected:
  rt::SdlTextEngine text;
  // The renderer is built from `text`, so `text` has to stay declared above it: members are
  // initialised in declaration order and destroyed in reverse.
  rt::Renderer renderer{text};
  // Tests that draw several unrelated trees put a new container here, so nothing from the previous
  // case is left in the picture.
  std::shared_ptr<rt::Container> root = std::make_shared<rt::Container>();

  rt::Image shot(int w = 200, int h = 200) { return renderer.snapshot(*root, w, h); }
};

TEST_F(RendererTest, SnapshotIsOpaqueWhiteUnderTheTree) {
  rt::Image empty = shot(40, 30);
  ASSERT_EQ(empty.width, 40);
  ASSERT_EQ(empty.height, 30);
  // The exact size rules out row padding, which `pixel` depends on.
  ASSERT_EQ(empty.rgba.size(), 40u * 30u * 4u);
  EXPECT_TRUE(near(empty, 0, 0, 0xFFFFFF, 0));
  // The last pixel is checked as well as the first, so a background that stops short of the far
  // corner is caught.
  EXPECT_TRUE(near(empty, 39, 29, 0xFFFFFF, 0));
  // A side of zero gives an image without pixels.
  EXPECT_EQ(shot(0, 10).rgba.size(), 0u);
}

TEST_F(RendererTest, FilledAndRoundedRectangles) {
  root->addChild(rect(10, 10, 80, 40, 0xFF0000));
  root->addChild(rect(100, 100, 80, 60, 0x0000FF, 20));
  rt::Image image = shot();
  // The fill covers x from 10 up to but not including 90 and y from 10 up to 50, so (10, 10) and
  // (89, 49) are its first and last pixels. Zero tolerance means these straight edges must not be
  // smoothed.
  EXPECT_TRUE(near(image, 10, 10, 0xFF0000, 0));
  EXPECT_TRUE(near(image, 89, 49, 0xFF0000, 0));
  EXPECT_TRUE(near(image, 90, 30, 0xFFFFFF, 0)) << "right edge is exclusive";
  EXPECT_TRUE(near(image, 140, 130, 0x0000FF, 0));
  // The looser tolerance leaves room for slight smoothing along the edge of a rounded shape.
  EXPECT_TRUE(near(image, 140, 100, 0x0000FF, 8)) << "top edge, away from the corners";
  // The rounded corners leave the background showing, and their edge is smoothed.
  EXPECT_TRUE(near(image, 101, 101, 0xFFFFFF, 0));
  // The bottom right arc is centred on (160, 140) with radius 20. The middle of this pixel is 18.5
  // away on both axes, about 26 in a straight line, so it lies outside the arc. The pixel at (101,
  // 101) mirrors it in the opposite corner.
  EXPECT_TRUE(near(image, 178, 158, 0xFFFFFF, 0));
  // Blue has no red and white has 255, so the red channel tells how much of a pixel is covered.
  // Values between 20 and 235 are neither plain fill nor plain background, and the 20 by 20 square
  // scanned here is just the corner that holds the arc.
  int blended = 0;
  for (int y = 100; y < 120; ++y)
    for (int x = 100; x < 120; ++x)
      if (pixel(image, x, y).r > 20 && pixel(image, x, y).r < 235) ++blended;
  EXPECT_GT(blended, 10) << "the arc of the top-left corner has blended pixels";
}

TEST_F(RendererTest, StrokesAndEllipses) {
  auto shape = std::make_shared<rt::Shape>();
  rt::ShapeItem ring;
  ring.kind = rt::ShapeItem::Kind::Ellipse;
  // The box puts the centre at (70, 50) with radii 50 and 30, which is where the checks below get
  // their points.
  ring.bounds = {20, 20, 100, 60};
  ring.fill = rt::Color{0x00FF00, 1.0};
  ring.stroke = rt::Color{0x000000, 1.0};
  ring.strokeWidth = 4;
  shape->items.push_back(ring);
  rt::ShapeItem frame;
  frame.bounds = {130, 130, 50, 50};
  frame.cornerRadius = 8;
  // No fill is set on this item, so the inside of the frame must keep the white background.
  frame.stroke = rt::Color{0xFF0000, 1.0};
  frame.strokeWidth = 2;
  shape->items.push_back(frame);
  root->addChild(shape);
  rt::Image image = shot();
  EXPECT_TRUE(near(image, 70, 50, 0x00FF00, 0)) << "ellipse centre";
  // The middle of this pixel is 48.5 and 28.5 from the centre. Even with 2 added to each radius
  // for half the stroke, (48.5/52)² + (28.5/32)² is about 1.66, more than 1, so neither fill nor
  // stroke may reach it.
  EXPECT_TRUE(near(image, 21, 21, 0xFFFFFF, 0)) << "outside the ellipse, inside its box";
  // The outline checks allow a wide tolerance because pixels on a curved or rounded outline may be
  // partly blended with what lies beside them.
  EXPECT_TRUE(near(image, 70, 20, 0x000000, 30)) << "stroke on the top of the ellipse";
  EXPECT_TRUE(near(image, 155, 130, 0xFF0000, 60)) << "stroke on the frame's top edge";
  EXPECT_TRUE(near(image, 155, 155, 0xFFFFFF, 0)) << "a stroke-only frame is empty inside";
}

TEST_F(RendererTest, AlphaMultipliesDownTheTree) {
  auto parent = std::make_shared<rt::Container>();
  parent->alpha = 0.5;
  auto child = rect(0, 0, 50, 50, 0x000000);
  child->alpha = 0.5;
  parent->addChild(child);
  root->addChild(parent);
  auto solo = rect(100, 0, 50, 50, 0x000000);
  solo->alpha = 0.5;
  root->addChild(solo);
  rt::Image image = shot();
  // The two halves multiply to 0.25, leaving 255 * 0.75 = 191, or 0xBF. If only one of the alphas
  // were applied, the result would be 0x80, as for the solo shape.
  EXPECT_TRUE(near(image, 25, 25, 0xBFBFBF, 3)) << "a quarter of black over white";
  EXPECT_TRUE(near(image, 125, 25, 0x808080, 3)) << "half of black over white";
}

TEST_F(RendererTest, InvisibleAndTransparentObjectsAreSkipped) {
  auto hidden = std::make_shared<rt::Container>();
  // Only the parent is hidden while its child keeps its own visible flag, so this shows that a
  // hidden container takes its whole subtree out of the picture.
  hidden->visible = false;
  hidden->addChild(rect(0, 0, 50, 50, 0xFF0000));
  root->addChild(hidden);
  auto clear = rect(60, 0, 50, 50, 0xFF0000);
  clear->alpha = 0;
  root->addChild(clear);
  auto shown = rect(120, 0, 50, 50, 0x00FF00);
  root->addChild(shown);
  rt::Image image = shot();
  EXPECT_TRUE(near(image, 25, 25, 0xFFFFFF, 0));
  EXPECT_TRUE(near(image, 85, 25, 0xFFFFFF, 0));
  // The shape added after the two skipped ones must still appear: skipping an object must not end
  // the walk over its siblings.
  EXPECT_TRUE(near(image, 145, 25, 0x00FF00, 0));
}

TEST_F(RendererTest, TransformsPlaceAndScaleChildren) {
  auto group = std::make_shared<rt::Container>();
  group->x = 50;
  group->y = 20;
  // The factors differ, so swapped axes would show. Scaling applies to the child's coordinates and
  // not to the group's position: 50 + 10 * 2 = 70 and 20 + 10 * 3 = 50 for the near corner, 50 +
  // 30 * 2 = 110 and 20 + 20 * 3 = 80 for the far one.
  group->scaleX = 2;
  group->scaleY = 3;
  group->addChild(rect(10, 10, 20, 10, 0x0000FF));
  root->addChild(group);
  rt::Image image = shot();
  // Local (10, 10)-(30, 20) lands on (70, 50)-(110, 80).
  EXPECT_TRUE(near(image, 70, 50, 0x0000FF, 0));
  // The far edges are exclusive after scaling too, so 109 and 79 are the last blue column and row,
  // and the checks at 110 and 80 expect white.
  EXPECT_TRUE(near(image, 109, 79, 0x0000FF, 0));
  EXPECT_TRUE(near(image, 69, 60, 0xFFFFFF, 0));
  EXPECT_TRUE(near(image, 110, 60, 0xFFFFFF, 0));
  EXPECT_TRUE(near(image, 90, 80, 0xFFFFFF, 0));
}

TEST_F(RendererTest, AnEnlargedPartIsDrawnAtItsSizeAndOnlyInsideItsArea) {
  auto page = std::make_shared<rt::Container>();
  page->addChild(rect(50, 10, 20, 10, 0x0000FF));
  auto word = field("नमस्ते", "Noto Sans Devanagari", 60, 40);
  word->y = 30;
  page->addChild(word);
  page->view = {0, 0, 2.5, 2.5};
  page->viewClip = rt::Rect{0, 0, 150, 200};
  root->addChild(page);
  rt::Image zoomed = shot(200, 200);
  // (50, 10)-(70, 20) shows at (125, 25)-(175, 50), cut at the area's edge.
  EXPECT_TRUE(near(zoomed, 126, 26, 0x0000FF, 0));
  EXPECT_TRUE(near(zoomed, 149, 49, 0x0000FF, 0));
  EXPECT_TRUE(near(zoomed, 151, 30, 0xFFFFFF, 0)) << "drawn past the area";
  EXPECT_DOUBLE_EQ(page->boundsIn(root.get()).right(), 150) << "bounds past the area";

  // The text is shaped at the size it is seen: the same as a field written
  // 2.5 times larger, not a picture of the small one stretched.
  auto large = field("नमस्ते", "Noto Sans Devanagari", 150, 100);
  large->style.size = 28 * 2.5;
  large->y = 75;
  root->removeChild(page.get());
  root->addChild(large);
  rt::Image authored = shot(200, 200);
  int ink = 0, differing = 0;
  for (int y = 75; y < 175; ++y)
    for (int x = 0; x < 150; ++x) {
      Rgba a = pixel(zoomed, x, y), b = pixel(authored, x, y);
      ink += a.r < 200;
      differing += std::abs(a.r - b.r) > 24 || std::abs(a.g - b.g) > 24 || std::abs(a.b - b.b) > 24;
    }
  EXPECT_GT(ink, 500);
  EXPECT_LT(differing, ink / 100) << differing << " of " << ink << " inked pixels differ";
}

TEST_F(RendererTest, MasksClipTheirContentAndAreNotDrawn) {
  struct Case {
    const char* name;
    rt::ShapeItem::Kind kind;
    double radius;
  } cases[] = {{"rectangle", rt::ShapeItem::Kind::Rect, 0},
               {"rounded rectangle", rt::ShapeItem::Kind::Rect, 30},
               {"ellipse", rt::ShapeItem::Kind::Ellipse, 0}};
  for (const Case& c : cases) {
    // A new tree for each case keeps the previous mask and content out of the picture.
    root = std::make_shared<rt::Container>();
    auto content = std::make_shared<rt::Container>();
    content->addChild(rect(0, 0, 200, 200, 0x0000FF));
    auto mask = std::make_shared<rt::Shape>();
    rt::ShapeItem item;
    item.kind = c.kind;
    item.bounds = {0, 0, 100, 100};
    item.cornerRadius = c.radius;
    // The mask's fill differs from the content's, so a mask that was drawn itself would turn the
    // pixel at (100, 100) green and fail the exact match on blue.
    item.fill = rt::Color{0x00FF00, 1.0};
    mask->items.push_back(item);
    // The item sits at the shape's origin and the shape is moved, so clipping has to follow the
    // mask's own transform. The mask's box then spans 50 to 150 on both axes.
    mask->x = 50;
    mask->y = 50;
    root->addChild(content);
    root->addChild(mask);
    // The mask is a sibling of the content, not its child, and both share a parent here, so their
    // coordinates line up.
    content->setMask(mask);
    rt::Image image = shot();
    EXPECT_TRUE(near(image, 100, 100, 0x0000FF, 0)) << c.name << ": inside the mask";
    EXPECT_TRUE(near(image, 25, 25, 0xFFFFFF, 0)) << c.name << ": outside the mask";
    EXPECT_TRUE(near(image, 175, 100, 0xFFFFFF, 0)) << c.name << ": right of the mask";
    EXPECT_TRUE(near(image, 100, 149, 0x0000FF, 0)) << c.name << ": bottom edge, middle";
    // The pixel (52, 52) is inside the mask's box but outside both curves. For radius 30 the arc's
    // centre is (80, 80), 27.5 away on each axis, about 39 in all; for the ellipse it is (100,
    // 100), 47.5 away on each axis, about 67 against a radius of 50. Only the plain rectangle lets
    // the content show there.
    bool curved = c.kind == rt::ShapeItem::Kind::Ellipse || c.radius > 0;
    EXPECT_TRUE(near(image, 52, 52, curved ? 0xFFFFFF : 0x0000FF, 0)) << c.name << ": corner of the mask's box";
  }
}

TEST_F(RendererTest, MaskedContentFollowsAMovingMask) {
  auto content = rect(0, 0, 200, 200, 0xFF0000);
  auto mask = rect(0, 0, 40, 40, 0x000000);
  root->addChild(content);
  root->addChild(mask);
  content->setMask(mask);
  EXPECT_TRUE(near(shot(), 20, 20, 0xFF0000, 0));
  // Only the mask moves. The next shot comes from the same renderer, so a clip area remembered
  // from the first shot would leave red at (20, 20).
  mask->x = 100;
  rt::Image moved = shot();
  EXPECT_TRUE(near(moved, 20, 20, 0xFFFFFF, 0));
  EXPECT_TRUE(near(moved, 120, 20, 0xFF0000, 0));
}

TEST_F(RendererTest, ButtonShowsItsCurrentStateArt) {
  auto button = std::make_shared<rt::Button>();
  // The two pieces of art differ only in colour. A cached shape reused without regard to its fill
  // would still show red after the state changes.
  button->setStates(rect(0, 0, 60, 40, 0xFF0000, 10), rect(0, 0, 60, 40, 0x0000FF, 10), nullptr);
  button->x = 20;
  button->y = 20;
  root->addChild(button);
  // The button sits at (20, 20), so this is point (30, 20) of the art, its middle and far from the
  // rounded corners.
  EXPECT_TRUE(near(shot(), 50, 40, 0xFF0000, 0));
  button->setState(rt::Button::State::Down);
  EXPECT_TRUE(near(shot(), 50, 40, 0x0000FF, 0));
}

TEST_F(RendererTest, TextDrawsInkInsideItsBox) {
  auto label = field("Hello", "Noto Sans", 150, 40);
  label->x = 20;
  label->y = 30;
  label->style.color = rt::Color{0x0000FF, 1.0};
  root->addChild(label);
  rt::Image image = shot();
  EXPECT_GT(inkIn(image, 20, 30, 170, 70), 150);
  // The box spans rows 30 to 70. The checks leave 5 pixels free above and below it and 2 at its
  // left side, so slight smoothing over the edge is not an error.
  EXPECT_EQ(inkIn(image, 0, 0, 200, 25), 0) << "no ink above the box";
  EXPECT_EQ(inkIn(image, 0, 75, 200, 200), 0) << "no ink below the box";
  EXPECT_EQ(inkIn(image, 0, 0, 18, 200), 0) << "left-aligned text starts at the box";
  // The text is tinted with its colour: the darkest ink is blue.
  int bluest = 0;
  for (int y = 30; y < 70; ++y)
    for (int x = 20; x < 170; ++x) {
      Rgba c = pixel(image, x, y);
      // Blue blended over white keeps blue at 255 while red falls as coverage grows. Red under 60
      // therefore picks well covered pixels, which would have little blue if the text were drawn
      // black. Without such a pixel `bluest` stays 0 and the check fails.
      if (c.r < 60) bluest = std::max(bluest, c.b);
    }
  EXPECT_GT(bluest, 200);
}

TEST_F(RendererTest, AlignmentAndRightToLeftText) {
  // Left alignment stands for the side where reading starts: Arabic set to Left is expected on the
  // right. The second row expects the same although the style says left to right, so the letters
  // outweigh the style's direction.
  struct Case {
    const char* name;
    std::string text, family;
    rt::TextDirection direction;
    rt::TextAlign align;
    const char* side;  // where the ink sits in the 200-wide box
  } cases[] = {
      {"Arabic, right to left", "سلام", "Amiri", rt::TextDirection::RightToLeft, rt::TextAlign::Left, "right"},
      {"Arabic, detected from its letters", "سلام", "Amiri", rt::TextDirection::LeftToRight, rt::TextAlign::Left,
       "right"},
      {"Latin, right aligned", "abc", "Noto Sans", rt::TextDirection::LeftToRight, rt::TextAlign::Right, "right"},
      {"Latin, centred", "abc", "Noto Sans", rt::TextDirection::LeftToRight, rt::TextAlign::Center, "centre"},
      {"Arabic, centred", "سلام", "Amiri", rt::TextDirection::RightToLeft, rt::TextAlign::Center, "centre"},
      {"Latin, left", "abc", "Noto Sans", rt::TextDirection::LeftToRight, rt::TextAlign::Left, "left"},
  };
  for (const Case& c : cases) {
    root = std::make_shared<rt::Container>();
    auto f = field(c.text, c.family, 200, 50, c.direction);
    f->style.align = c.align;
    root->addChild(f);
    EXPECT_GT(text.measure(f->style, c.text, 0).width, 0) << c.name;
    rt::Image image = shot(200, 60);
    // The box is split into columns 0 to 66, 67 to 132 and 133 to 199. The ink has to stay in one
    // of them, so the sample words must be short enough to fit a third of the box.
    int left = inkIn(image, 0, 0, 67, 60), middle = inkIn(image, 67, 0, 133, 60);
    int right = inkIn(image, 133, 0, 200, 60);
    std::string side = c.side;
    // Any side other than "right" or "left" is treated as centred.
    bool expected = side == "right"  ? right > 0 && left == 0 && middle == 0
                    : side == "left" ? left > 0 && right == 0 && middle == 0
                                     : middle > 0 && left == 0 && right == 0;
    EXPECT_TRUE(expected) << c.name << ": ink left/middle/right " << left << "/" << middle << "/" << right;
  }
}

TEST_F(RendererTest, HindiAndArabicSampleSheet) {
  // Every line draws ink in its own box. The sheet is written as a PNG next
  // to the test binary, to be looked at: conjuncts, joining and vowel marks.
  struct Line {
    std::string text, family;
    rt::TextDirection direction;
  } lines[] = {
      {"सलाम! आज आपने Velmi Torvel 2 नहीं पढ़ा है!", "Noto Sans Devanagari", rt::TextDirection::LeftToRight},
      {"क्या आप बन्द करना चाहते हैं?", "Noto Sans Devanagari", rt::TextDirection::LeftToRight},
      {"Velmi Torvel भाग 2", "Noto Sans Devanagari", rt::TextDirection::LeftToRight},
      {"بِسْمِ اللَّهِ الرَّحْمَٰنِ الرَّحِيمِ", "Amiri", rt::TextDirection::RightToLeft},
      {"أَلْحَمْدُ لِلَّهِ", "Amiri", rt::TextDirection::RightToLeft},
      {"بِسْمِ اللَّهِ الرَّحْمَٰنِ الرَّحِيمِ", "Amiri Quran", rt::TextDirection::RightToLeft},
      {"صفحة 12 من 64 abc", "Amiri", rt::TextDirection::RightToLeft},
  };
  const double lineHeight = 80;
  auto sheet = std::make_shared<rt::Container>();
  sheet->scaleX = sheet->scaleY = 2;  // shaped at twice the size, for a closer look
  int index = 0;
  for (const Line& line : lines) {
    auto f = field(line.text, line.family, 700, lineHeight, line.direction);
    // Replaces the size 28 that `field` sets.
    f->style.size = 32;
    f->x = 25;
    // Positions are in the sheet's own units, before its scale of 2: the second line starts at 10
    // + 80 = 90, which is row 180 of the image.
    f->y = 10 + index * lineHeight;
    sheet->addChild(f);
    // A thin line closes each row for the eye. Its grey is too light for `inkIn`, so it cannot
    // stand in for missing text in the checks below.
    auto rule = rect(0, 10 + (index + 1) * lineHeight - 1, 750, 1, 0xDDDDDD);
    sheet->addChild(rule);
    ++index;
  }
  root->addChild(sheet);
  // The loop has left `index` at the number of lines, 7, so the height is 2 * (20 + 560) = 1160
  // pixels.
  const int width = 1500, height = static_cast<int>(2 * (20 + index * lineHeight));
  rt::Image image = shot(width, height);
  for (int i = 0; i < index; ++i) {
    int top = static_cast<int>(2 * (10 + i * lineHeight)) + 4;
    EXPECT_GT(inkIn(image, 0, top, width, top + static_cast<int>(2 * lineHeight) - 8), 800) << lines[i].text;
  }
  // A missing font would still draw ink through the fallback, so the counts above cannot notice
  // it. The empty problem list can.
  EXPECT_TRUE(text.problems().empty());
  auto path = std::filesystem::path(VT_BINARY_DIR) / "hindi-arabic-sample.png";
  EXPECT_TRUE(rt::Renderer::savePng(image, path.string()));
}

TEST_F(RendererTest, FocusedInputFieldShowsACaret) {
  // Focus belongs to the stage, so this test draws a stage in place of the fixture's bare root.
  rt::Stage stage(200, 100);
  auto input = field("12", "Noto Sans", 150, 40);
  input->input = true;
  input->x = 10;
  input->y = 10;
  stage.addChild(input);
  // The caret is expected where the text ends: the field's x plus the measured width, rounded up
  // to a whole pixel.
  int end = 10 + static_cast<int>(std::ceil(text.measure(input->style, "12", 0).width));
  EXPECT_EQ(inkIn(renderer.snapshot(stage, 200, 100), end + 1, 0, end + 6, 100), 0) << "no caret without focus";
  stage.setFocus(input.get());
  // The range begins a column before `end` because the width was rounded up and the caret may fall
  // just left of it.
  EXPECT_GT(inkIn(renderer.snapshot(stage, 200, 100), end - 1, 0, end + 3, 100), 15) << "caret after the text";
  input->setText("");
  // With no text the caret belongs at the field's left edge, x = 10, so columns 9 to 12 are
  // searched.
  EXPECT_GT(inkIn(renderer.snapshot(stage, 200, 100), 9, 0, 13, 100), 15) << "caret at the start of an empty field";
}

TEST_F(RendererTest, ASelectedEntryShowsABandBehindItsTextInsteadOfTheCaret) {
  rt::Stage stage(200, 100);
  auto input = field("12", "Noto Sans", 150, 40);
  input->input = true;
  input->x = 10;
  input->y = 10;
  stage.addChild(input);
  int end = 10 + static_cast<int>(std::ceil(text.measure(input->style, "12", 0).width));
  // Counts pixels whose blue exceeds red by more than 40. White paper and black or grey text have
  // equal channels and do not count, which leaves the coloured band.
  auto bluish = [](const rt::Image& image, int x0, int x1) {
    int count = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = x0; x < x1; ++x) {
        Rgba c = pixel(image, x, y);
        count += c.b > c.r + 40;
      }
    return count;
  };
  stage.setFocus(input.get());
  input->selectAll();
  rt::Image selected = renderer.snapshot(stage, 200, 100);
  EXPECT_GT(bluish(selected, 10, end), 100) << "no selection band behind the text";
  // Two columns are left free for rounding at the band's right edge.
  EXPECT_EQ(bluish(selected, end + 2, 200), 0) << "the band reaches past the text";
  EXPECT_EQ(inkIn(selected, end + 1, 0, end + 6, 100), 0) << "a caret shows beside the selection";
  input->clearSelection();
  // The field still has focus here; only the selection is gone. The whole width is scanned, so a
  // remnant of the band anywhere would show.
  EXPECT_EQ(bluish(renderer.snapshot(stage, 200, 100), 0, 200), 0) << "the band outlived the selection";
}

TEST_F(RendererTest, MissingFontFamilyIsReportedAndTextFallsBack) {
  root->addChild(field("Hello", "No Such Family", 150, 40));
  rt::Image image = shot();
  EXPECT_GT(inkIn(image, 0, 0, 150, 40), 100);
  // The problem is expected once for the one field. This has to be an ASSERT, since the next line
  // reads the first entry.
  ASSERT_EQ(text.problems().size(), 1u);
  EXPECT_NE(text.problems()[0].find("\"No Such Family\""), std::string::npos);
}

TEST_F(RendererTest, CachesRebuildOnlyWhatChanged) {
  // Buttons with the same rounded art and label share one shape texture and
  // one text texture; a second frame builds nothing; a changed label builds
  // its own text once.
  std::vector<std::shared_ptr<rt::TextField>> labels;
  for (int i = 0; i < 30; ++i) {
    auto b = std::make_shared<rt::Container>();
    // Lays the buttons out five to a row with integer division: number 7 goes to x = 2 * 40 = 80
    // and y = 1 * 30 = 30.
    b->x = (i % 5) * 40;
    b->y = (i / 5) * 30;
    b->addChild(rect(0, 0, 36, 26, 0x336699, 6));
    labels.push_back(field("ab", "Noto Sans", 36, 26));
    b->addChild(labels.back());
    root->addChild(b);
  }
  shot();
  // The counters are running totals, so the figures below include all earlier shots. Thirty equal
  // shapes and thirty equal labels must add one build each.
  rt::Renderer::CacheStats first = renderer.cacheStats();
  EXPECT_EQ(first.shapeBuilds, 1u);
  EXPECT_EQ(first.textBuilds, 1u);
  shot();
  rt::Renderer::CacheStats second = renderer.cacheStats();
  EXPECT_EQ(second.shapeBuilds, 1u);
  EXPECT_EQ(second.textBuilds, 1u);
  labels[3]->setText("cd");
  labels[4]->style.color = rt::Color{0x000000, 0.5};  // opacity alone is applied when drawing
  shot();
  shot();
  // The two shots together add one build, for "cd". The half transparent label must add none, and
  // the second shot must find "cd" in the cache.
  EXPECT_EQ(renderer.cacheStats().textBuilds, 2u);
  // A new colour, unlike a new opacity, does need a new texture.
  labels[5]->style.color = rt::Color{0xFF0000, 1.0};
  shot();
  EXPECT_EQ(renderer.cacheStats().textBuilds, 3u);
}

TEST_F(RendererTest, WindowDrawLetterboxesAndShapesTextAtTheOutputSize) {
  // A software renderer over a surface stands in for the window.
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 1000, 1000, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(target, nullptr);
  SDL_Renderer* window = SDL_CreateSoftwareRenderer(target);
  ASSERT_NE(window, nullptr);
  {
    // The inner scope makes this renderer go away before the SDL renderer it draws with is
    // destroyed; the textures it caches belong to that SDL renderer.
    rt::Renderer onWindow(window, text);
    rt::Stage stage(750, 1334);
    stage.addChild(rect(0, 0, 100, 100, 0xFF0000));
    stage.addChild(field("Hello", "Noto Sans", 300, 40));
    rt::Letterbox placement = onWindow.draw(stage);
    // SDL may queue drawing commands, so they have to be carried out before the surface's pixels
    // are read.
    SDL_RenderFlush(window);
    // The height is the tighter side: 1000 / 1334 is about 0.75, while 1000 / 750 would be 1.33
    // and overflow. The stage is then about 562 pixels wide, with a border of about 219 on each
    // side.
    ASSERT_NEAR(placement.scale(), 1000.0 / 1334, 1e-6);
    const int left = static_cast<int>(placement.outputRect().x);
    auto at = [&](int x, int y) {
      // Rows are found through the pitch, because a surface may pad them. The surface's format
      // stores the bytes in the order red, green, blue, alpha.
      const uint8_t* p = static_cast<uint8_t*>(target->pixels) + y * target->pitch + x * 4;
      return Rgba{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(at(5, 500).r, 0) << "letterbox border";
    EXPECT_EQ(at(left + 300, 500).r, 255) << "stage background";
    // Row 40 is below the label drawn over the square, whose box of 40 units ends at about row 30,
    // so only the square's own colour is read.
    Rgba red = at(left + 40, 40);
    EXPECT_TRUE(red.r == 255 && red.g == 0) << describe(red);
    EXPECT_EQ(at(left + 80, 80).g, 255) << "100 units are 75 pixels";

    EXPECT_FALSE(onWindow.needsRedraw(stage, placement));
    // This is a static call that names no object, so it can only say that something may have
    // changed.
    rt::DisplayObject::markChanged();
    EXPECT_FALSE(onWindow.needsRedraw(stage, placement)) << "marked changed, but nothing drawn is different";
    stage.getChildAt(0)->x = 10;
    rt::DisplayObject::markChanged();
    EXPECT_TRUE(onWindow.needsRedraw(stage, placement));
    onWindow.draw(stage, placement);
    EXPECT_FALSE(onWindow.needsRedraw(stage, placement));
    // The tree is unchanged here and only the placement differs, which is reason enough to draw
    // again.
    EXPECT_TRUE(onWindow.needsRedraw(stage, rt::Letterbox::fit(750, 1334, 500, 500)));
    // Forces a redraw although neither tree nor placement has changed since the last draw.
    onWindow.invalidate();
    EXPECT_TRUE(onWindow.needsRedraw(stage, placement));

    // The same field at another output size is shaped again at that size.
    EXPECT_EQ(onWindow.cacheStats().textBuilds, 1u);
    onWindow.draw(stage, rt::Letterbox::fit(750, 1334, 500, 500));
    EXPECT_EQ(onWindow.cacheStats().textBuilds, 2u);
    onWindow.draw(stage, rt::Letterbox::fit(750, 1334, 500, 500));
    EXPECT_EQ(onWindow.cacheStats().textBuilds, 2u);
  }
  // The software renderer draws into the surface, so it has to be destroyed first.
  SDL_DestroyRenderer(window);
  SDL_FreeSurface(target);
}

TEST_F(RendererTest, SavedPngLoadsBackAsABitmap) {
  root->addChild(rect(0, 0, 20, 10, 0xFF0000));
  root->addChild(rect(20, 0, 20, 10, 0x00FF00));
  rt::Image image = shot(40, 10);
  testing_support::TempDir dir("renderer");
  auto path = dir / "strip.png";
  ASSERT_TRUE(rt::Renderer::savePng(image, path.string()));
  EXPECT_FALSE(rt::Renderer::savePng(rt::Image{}, path.string()));
  EXPECT_FALSE(rt::Renderer::savePng(image, "/nonexistent-folder/x.png"));

  root = std::make_shared<rt::Container>();
  auto bitmap = std::make_shared<rt::Bitmap>();
  bitmap->file = path.string();
  bitmap->boxWidth = 80;  // drawn twice as large
  bitmap->boxHeight = 20;
  bitmap->x = 10;
  bitmap->y = 10;
  root->addChild(bitmap);
  auto missing = std::make_shared<rt::Bitmap>();
  missing->file = (dir / "no-such-picture.png").string();
  missing->boxWidth = 50;
  missing->boxHeight = 50;
  missing->y = 100;
  root->addChild(missing);
  rt::Image drawn = shot(100, 160);
  EXPECT_TRUE(near(drawn, 20, 20, 0xFF0000, 2));
  EXPECT_TRUE(near(drawn, 70, 20, 0x00FF00, 2));
  EXPECT_TRUE(near(drawn, 95, 20, 0xFFFFFF, 0));
  EXPECT_TRUE(near(drawn, 20, 120, 0xFFFFFF, 0)) << "a missing picture draws nothing";
}

TEST_F(RendererTest, PicturesDecodedAheadAreHandedOutOnceAndDrawnAsIfLoadedThen) {
  namespace fs = std::filesystem;
  root->addChild(rect(0, 0, 20, 10, 0x0000FF));
  testing_support::TempDir dir("renderer");
  const fs::path strip = dir / "ahead.png";
  const fs::path broken = dir / "broken.png";
  ASSERT_TRUE(rt::Renderer::savePng(shot(20, 10), strip.string()));
  { std::ofstream(broken) << "not a picture"; }

  rt::PictureDecoding::decodeAhead({broken, strip, dir / "no-such-picture.png"});
  rt::SurfacePtr picture = rt::PictureDecoding::take(strip);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->w, 20);
  EXPECT_EQ(picture->h, 10);
  EXPECT_EQ(picture->format->format, SDL_PIXELFORMAT_ARGB8888);
  EXPECT_FALSE(rt::PictureDecoding::take(strip)) << "handed out once";
  EXPECT_FALSE(rt::PictureDecoding::take(broken)) << "a broken picture is left to the renderer to report";
  EXPECT_FALSE(rt::PictureDecoding::take(dir / "never-asked.png"));

  // Decoded ahead or not, a picture draws the same; a later call lets go of
  // what the earlier one decoded and nobody took.
  rt::PictureDecoding::decodeAhead({strip});
  rt::PictureDecoding::decodeAhead({strip});
  root = std::make_shared<rt::Container>();
  auto bitmap = std::make_shared<rt::Bitmap>();
  bitmap->file = strip.string();
  bitmap->boxWidth = 20;
  bitmap->boxHeight = 10;
  root->addChild(bitmap);
  rt::Image drawn = shot(40, 20);
  EXPECT_TRUE(near(drawn, 10, 5, 0x0000FF, 2));
  EXPECT_TRUE(near(drawn, 30, 15, 0xFFFFFF, 0));
  EXPECT_FALSE(rt::PictureDecoding::take(strip)) << "the renderer took it";
}

}  // namespace
