// Drawing only what changed: a repaint of the damaged areas leaves the same
// pixels a whole draw would, rounded rectangles drawn in slices look like the
// whole shape, and the texture caches stay within their bytes.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Art.h"
#include "platform/display/Container.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/render/PixelRect.h"
#include "platform/render/Renderer.h"
#include "platform/render/SdlTextEngine.h"
#include "platform/render/ShapeRaster.h"
#include "support/TempDir.h"

namespace {

// The item starts at 0, 0 and the place is set on the shape, so a test moves a box by changing x
// or y alone. A strokeWidth of 0 leaves the box without a stroke.
std::shared_ptr<rt::Shape> box(double x, double y, double w, double h, uint32_t fill, double radius = 0,
                               double strokeWidth = 0) {
  auto shape = std::make_shared<rt::Shape>();
  rt::ShapeItem item;
  item.bounds = {0, 0, w, h};
  item.cornerRadius = radius;
  item.fill = rt::Color{fill, 1.0};
  if (strokeWidth > 0) {
    item.stroke = rt::Color{0x553311, 1.0};
    item.strokeWidth = strokeWidth;
  }
  shape->items.push_back(item);
  shape->x = x;
  shape->y = y;
  return shape;
}

std::shared_ptr<rt::TextField> label(const std::string& text, double x, double y) {
  auto f = std::make_shared<rt::TextField>();
  f->style.font = "Noto Sans";
  f->style.size = 22;
  f->boxWidth = 150;
  f->boxHeight = 32;
  f->x = x;
  f->y = y;
  f->setText(text);
  return f;
}

// A picture of four coloured quarters, written once per process (ctest runs
// the cases of this file side by side) and removed when it ends.
struct PictureFile {
  testing_support::TempDir dir{"repaint"};
  std::filesystem::path path = dir / "quarters.png";
  PictureFile() {
    rt::Image image;
    image.width = image.height = 8;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        uint32_t rgb = x < 4 ? (y < 4 ? 0xCC2222 : 0x22CC22) : (y < 4 ? 0x2222CC : 0xEEAA00);
        image.rgba.insert(image.rgba.end(), {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255});
      }
    rt::Renderer::savePng(image, path.string());
  }
};

std::string picturePath() {
  // Written at the first call and removed when the process ends normally, so the path stays good
  // for every page built in between.
  static PictureFile file;
  return file.path.string();
}

/// A page with all the renderer draws: rounded, stroked and plain boxes that
/// overlap, labels, a picture scaled up at a fractional place, an ellipse and
/// content clipped by a rounded mask.
struct Page {
  std::shared_ptr<rt::Container> top = std::make_shared<rt::Container>();
  std::shared_ptr<rt::Container> buttons = std::make_shared<rt::Container>();
  std::vector<std::shared_ptr<rt::Shape>> boxes;
  std::vector<std::shared_ptr<rt::TextField>> labels;
  std::shared_ptr<rt::Bitmap> picture = std::make_shared<rt::Bitmap>();
  std::shared_ptr<rt::Shape> mask = box(20, 260, 160, 90, 0x000000, 24);
  std::shared_ptr<rt::Container> masked = std::make_shared<rt::Container>();

  Page() {
    top->addChild(box(0, 0, 400, 60, 0xF4E9D0));
    for (int i = 0; i < 4; ++i) {
      // Boxes are 110 wide but 95 apart, so neighbours overlap in x by 15, and odd ones sit 30
      // lower. The quarter and half pixel places give soft edges. Odd boxes have a stroke and even
      // ones have none.
      boxes.push_back(box(10.25 + i * 95, 80.5 + (i % 2) * 30, 110, 60, 0x336699 + i * 0x202000, 12, i % 2 ? 2 : 0));
      buttons->addChild(boxes.back());
      labels.push_back(label(i % 2 ? "Velmi" : "Torvel", 15 + i * 95, 95 + (i % 2) * 30));
      // Added right after its box, so the children alternate between box and label, and a later
      // box is drawn over an earlier label where they meet.
      buttons->addChild(labels.back());
    }
    top->addChild(buttons);
    picture->file = picturePath();
    picture->boxWidth = 70;
    picture->boxHeight = 45;
    picture->x = 250.4;
    picture->y = 200.6;
    top->addChild(picture);
    auto dot = std::make_shared<rt::Shape>();
    rt::ShapeItem ring;
    ring.kind = rt::ShapeItem::Kind::Ellipse;
    ring.bounds = {0, 0, 40, 40};
    ring.fill = rt::Color{0xAA3355, 0.8};
    dot->items.push_back(ring);
    dot->x = 330;
    dot->y = 300;
    top->addChild(dot);
    // Larger than the mask on all four sides (0 to 250 by 240 to 380, against 20 to 180 by 260 to
    // 350), so the mask alone decides the visible edge.
    masked->addChild(box(0, 240, 250, 140, 0x44AA66));
    masked->addChild(label("masked", 30, 290));
    top->addChild(masked);
    top->addChild(mask);
    masked->setMask(mask);
  }
};

// Counts bytes, so one pixel can add up to four. Pictures of different size give -1, which keeps
// them from passing as equal to 0.
int differingBytes(const rt::Image& a, const rt::Image& b) {
  if (a.rgba.size() != b.rgba.size()) return -1;
  int n = 0;
  for (size_t i = 0; i < a.rgba.size(); ++i) n += a.rgba[i] != b.rgba[i];
  return n;
}

using Change = std::function<void(Page&)>;

// Shared by the snapshot and the window tests, which apply each change to a new page. An entry has
// to alter visible pixels yet leave enough unchanged for a partial repaint, as both tests count
// exactly one.
const std::vector<std::pair<const char*, Change>>& changes() {
  static const std::vector<std::pair<const char*, Change>> list = {
      {"a box moves over its neighbour", [](Page& p) { p.boxes[1]->x += 37.5; }},
      {"a label's text", [](Page& p) { p.labels[2]->setText("Changed"); }},
      {"a fade", [](Page& p) { p.boxes[0]->alpha = 0.4; }},
      {"the picture moves", [](Page& p) { p.picture->y -= 63.3; }},
      {"the mask moves", [](Page& p) { p.mask->x += 41; }},
      {"drawing order", [](Page& p) { p.buttons->addChildAt(p.boxes[3], 0); }},
      {"a box goes", [](Page& p) { p.buttons->removeChild(p.boxes[2].get()); }},
      {"a stroke colour",
       [](Page& p) {
         // Box 1 is one of the odd boxes, which have a stroke. Only the colour differs, so the
         // change cannot be noticed from position or size.
         p.boxes[1]->items[0].stroke = rt::Color{0xFF0000, 1.0};
       }},
  };
  return list;
}

class RendererRepaintTest : public ::testing::Test {
 protected:
  // One engine per test. It outlives the renderers, which are locals of the test bodies.
  rt::SdlTextEngine text;
};

TEST_F(RendererRepaintTest, SnapshotsRepaintWhatChangedToTheSamePixelsAsAWholeDraw) {
  for (const auto& [what, change] : changes()) {
    Page page;
    rt::Renderer kept(text);
    // The result is dropped; this draw gives the renderer the pixels that the next snapshot
    // repaints in part.
    kept.snapshot(*page.top, 420, 400);
    change(page);
    rt::Image partial = kept.snapshot(*page.top, 420, 400);
    // Without this count the comparison would also pass if the renderer simply drew everything
    // again.
    EXPECT_EQ(kept.cacheStats().partialRepaints, 1u) << what;
    // A new renderer has no earlier picture to start from, so its snapshot is a whole draw of the
    // changed page.
    rt::Renderer fresh(text);
    rt::Image whole = fresh.snapshot(*page.top, 420, 400);
    EXPECT_EQ(differingBytes(partial, whole), 0) << what;
  }
}

struct Surface {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 600, 500, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  ~Surface() {
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  std::vector<uint8_t> pixels() const {
    auto* p = static_cast<const uint8_t*>(surface->pixels);
    return {p, p + static_cast<size_t>(surface->pitch) * surface->h};
  }
};

TEST_F(RendererRepaintTest, WindowDrawsRepaintWhatChangedToTheSamePixelsAsAWholeDraw) {
  // A stage scaled into a window of another shape, on both kinds of target.
  for (auto target : {rt::Renderer::TargetPixels::Kept, rt::Renderer::TargetPixels::LostOnPresent}) {
    const char* kind = target == rt::Renderer::TargetPixels::Kept ? "kept target" : "kept in a texture";
    for (const auto& [what, change] : changes()) {
      Page page;
      rt::Stage stage(420, 400);
      stage.addChild(page.top);
      // The two ratios differ, 600 / 420 being about 1.43 and 500 / 400 being 1.25, so a uniform
      // scale cannot fill the window both ways.
      rt::Letterbox placement = rt::Letterbox::fit(420, 400, 600, 500);
      Surface window;
      rt::Renderer drawer(window.renderer, text, target);
      drawer.draw(stage, placement);
      change(page);
      // Changes such as x += 37.5 are plain assignments to a field, so the test announces them
      // itself before it asks for a redraw.
      rt::DisplayObject::markChanged();
      ASSERT_TRUE(drawer.needsRedraw(stage, placement)) << kind << ", " << what;
      drawer.draw(stage, placement);
      // SDL may hold drawing commands back in a batch; the flush carries them out before the
      // surface's pixels are read.
      SDL_RenderFlush(window.renderer);
      EXPECT_EQ(drawer.cacheStats().partialRepaints, 1u) << kind << ", " << what;
      EXPECT_FALSE(drawer.needsRedraw(stage, placement)) << kind << ", " << what;

      // The reference gets its own surface and renderer but the same placement and kind of target,
      // so the only difference is that it draws the changed stage from nothing.
      Surface reference;
      rt::Renderer fresh(reference.renderer, text, target);
      fresh.draw(stage, placement);
      SDL_RenderFlush(reference.renderer);
      EXPECT_TRUE(window.pixels() == reference.pixels()) << kind << ", " << what;
      stage.removeChildren();
    }
  }
}

TEST_F(RendererRepaintTest, NothingChangedMeansNothingRepainted) {
  Page page;
  rt::Stage stage(420, 400);
  stage.addChild(page.top);
  rt::Letterbox placement = rt::Letterbox::fit(420, 400, 420, 400);
  Surface window;
  rt::Renderer drawer(window.renderer, text, rt::Renderer::TargetPixels::Kept);
  drawer.draw(stage, placement);
  page.boxes[0]->x = page.boxes[0]->x;  // a handler setting what was already there
  page.labels[0]->setText(page.labels[0]->text());
  // Says that something may have changed. The false expected next means that the renderer compares
  // the stage with what it drew and finds no difference.
  rt::DisplayObject::markChanged();
  EXPECT_FALSE(drawer.needsRedraw(stage, placement));
  drawer.draw(stage, placement);
  rt::Renderer::CacheStats stats = drawer.cacheStats();
  // The one whole repaint is the first draw; the second draw added neither kind.
  EXPECT_EQ(stats.wholeRepaints, 1u);
  EXPECT_EQ(stats.partialRepaints, 0u);

  // Drawing over a kept target makes the overlay part of its pixels.
  auto shade = std::make_shared<rt::Container>();
  shade->addChild(box(0, 0, 420, 400, 0x000000));
  drawer.drawOver(*shade, placement);
  // The stage is the same as before, but the target now shows the shade over it, so a redraw is
  // due and it has to be a whole one.
  EXPECT_TRUE(drawer.needsRedraw(stage, placement));
  drawer.draw(stage, placement);
  EXPECT_EQ(drawer.cacheStats().wholeRepaints, 2u);
}

TEST_F(RendererRepaintTest, ArtUnderAnOpaqueFillIsLeftOutWithoutChangingAPixel) {
  // A shadow under a button's face, a page under its frame: drawn as one
  // shape (the hidden parts left out) and as separate shapes (all drawn).
  auto item = [](double x, double y, double w, double h, uint32_t rgb, double alpha, double radius) {
    rt::ShapeItem i;
    i.bounds = {x, y, w, h};
    i.cornerRadius = radius;
    i.fill = rt::Color{rgb, alpha};
    return i;
  };
  // The shadow at 44 lies under the face at 40 and shows mainly in the strip below it, down to 104
  // against 100. The half-transparent box hides nothing beneath it, while the opaque one over its
  // middle does. Rounded corners and the places at 10.5 and 12.25 leave partly covered pixels
  // where the art below must still show.
  const std::vector<rt::ShapeItem> items = {
      item(0, 0, 300, 260, 0xFBF6EA, 1, 0),      item(10.5, 12.25, 280, 230, 0xFFFDF8, 1, 26),
      item(20, 44, 200, 60, 0x000000, 0.13, 18), item(20, 40, 200, 60, 0xE9F2FB, 1, 18),
      item(30, 150, 120, 40, 0x336699, 0.5, 0),  item(40, 160, 60, 20, 0x993366, 1, 0)};
  auto together = std::make_shared<rt::Container>();
  auto one = std::make_shared<rt::Shape>();
  one->items = items;
  together->addChild(one);
  auto apart = std::make_shared<rt::Container>();
  apart->addChild(box(-50, -50, 10, 10, 0x000000));  // off the picture, so apart starts from the white stage
  // Added in the same order, so both trees stack the art alike from bottom to top.
  for (const rt::ShapeItem& i : items) {
    auto s = std::make_shared<rt::Shape>();
    s->items = {i};
    apart->addChild(s);
  }
  // Two renderers, so neither picture is built from pixels the other one kept.
  rt::Renderer first(text), second(text);
  EXPECT_EQ(differingBytes(first.snapshot(*together, 320, 280), second.snapshot(*apart, 320, 280)), 0);
}

TEST_F(RendererRepaintTest, OnlyAnOpaqueRectangleOverTheWholeAreaStandsInForTheWhiteStage) {
  struct Case {
    const char* what;
    rt::ShapeItem first;
    int expectedRed;  // at the picture's bottom-left pixel
  };
  auto item = [](double w, double h, uint32_t rgb, double alpha, double radius) {
    rt::ShapeItem i;
    i.bounds = {0, 0, w, h};
    i.cornerRadius = radius;
    i.fill = rt::Color{rgb, alpha};
    return i;
  };
  // The pixel looked at is in column 0 of row 99. The opaque fill gives its own red, 0x33. A
  // corner of radius 20 leaves the pixel white, and so does a rectangle that ends at row 50. Black
  // at half alpha over white gives about 128.
  const Case cases[] = {{"opaque, all over", item(200, 100, 0x336699, 1, 0), 0x33},
                        {"rounded corners", item(200, 100, 0x336699, 1, 20), 255},
                        {"see-through", item(200, 100, 0x000000, 0.5, 0), 128},
                        {"part of the area", item(200, 50, 0x336699, 1, 0), 255}};
  for (const Case& c : cases) {
    rt::Stage stage(200, 100);
    auto page = std::make_shared<rt::Shape>();
    page->items = {c.first};
    stage.addChild(page);
    stage.addChild(box(150, 10, 20, 20, 0x00FF00));
    Surface window;
    rt::Renderer drawer(window.renderer, text, rt::Renderer::TargetPixels::Kept);
    rt::Letterbox placement = rt::Letterbox::fit(200, 100, 200, 100);
    drawer.draw(stage, placement);
    // Child 1 is the green box; it goes from 150 to 10, so both the old and the new place need
    // repainting.
    stage.getChildAt(1)->x = 10;  // a partial repaint over the left side
    rt::DisplayObject::markChanged();
    drawer.draw(stage, placement);
    SDL_RenderFlush(window.renderer);
    // The start of the last stage row, as the placement is unscaled. The surface's format stores
    // red as the first byte of each pixel.
    const uint8_t* corner = static_cast<const uint8_t*>(window.surface->pixels) + 99 * window.surface->pitch;
    EXPECT_NEAR(corner[0], c.expectedRed, 1) << c.what;
  }
}

TEST_F(RendererRepaintTest, RoundedRectanglesInSlicesMatchTheWholeShape) {
  // Each pixel is checked against the shape's coverage blended over white.
  struct Case {
    double x, y, w, h, radius, stroke;
  } cases[] = {{10, 10, 120, 50, 12, 0},
               {10.25, 20.75, 97.5, 44.25, 8, 0},
               {5.5, 5.5, 200, 80, 20, 2},
               {30.75, 8.25, 61, 90, 0, 1.5},
               {12, 12, 150, 60, 20, 0},
               {8.5, 9.25, 140, 70, 14, 3},
               // pills, lying and standing, and a thin rule
               {10.25, 20.5, 200, 50, 25, 0},
               {20, 10, 180, 76, 38, 2},
               {30.5, 5.75, 40, 120, 20, 0},
               {5, 60.25, 230, 3, 1.5, 0}};
  for (const Case& c : cases) {
    auto top = std::make_shared<rt::Container>();
    auto shape = std::make_shared<rt::Shape>();
    rt::ShapeItem item;
    item.bounds = {c.x, c.y, c.w, c.h};
    item.cornerRadius = c.radius;
    // Either a stroke or a fill, not both, so a single coverage tile describes all that is drawn.
    if (c.stroke > 0) {
      item.stroke = rt::Color{0x2040A0, 1.0};
      item.strokeWidth = c.stroke;
    } else {
      item.fill = rt::Color{0x2040A0, 1.0};
    }
    shape->items.push_back(item);
    top->addChild(shape);
    rt::Renderer renderer(text);
    rt::Image image = renderer.snapshot(*top, 260, 140);

    // Held to half the shorter side, the most a corner can take: 25 for the pill of 200 by 50. The
    // cases here reach that limit but do not pass it.
    double radius = std::clamp(c.radius, 0.0, std::min(c.w, c.h) / 2);
    rt::ShapeTile tile = rt::shapeTile(rt::ShapeItem::Kind::Rect, c.stroke > 0, {c.x, c.y, c.w, c.h}, radius,
                                       c.stroke > 0 ? std::max(1.0, c.stroke) : 0);
    // Makes sure the case really goes through slices; a shape drawn whole would match without
    // testing them.
    ASSERT_FALSE(rt::roundRectSlices(tile).whole) << "case " << c.x;
    int worst = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        int tx = x - tile.originX, ty = y - tile.originY;
        // The tile covers only the area around the shape, so pixels outside it count as uncovered
        // and must stay white.
        double cover = tx >= 0 && ty >= 0 && tx < tile.width && ty < tile.height ? rt::tileCoverage(tile, tx, ty) : 0;
        int a = rt::byteOf(cover);
        // The red of the colour, 0x20, blended over white, with 127 added to round to nearest.
        // Coverage 0 gives 255, 255 gives 32, and 128 gives (4096 + 32385 + 127) / 255 = 143.
        int expected = (0x20 * a + 255 * (255 - a) + 127) / 255;
        worst = std::max(worst, std::abs(int(image.rgba[(size_t(y) * image.width + x) * 4]) - expected));
      }
    // Two steps out of 255 leave room for rounding in the drawing but not for a seam or a shifted
    // edge.
    EXPECT_LE(worst, 2) << "rectangle at " << c.x << ", " << c.y << " of " << c.w << " x " << c.h << ", radius "
                        << c.radius << ", stroke " << c.stroke;
  }
}

TEST_F(RendererRepaintTest, RoundedRectanglesOfAnySizeShareTheirCorners) {
  auto top = std::make_shared<rt::Container>();
  // Widths run from 100 to 265 and heights from 40 to 55, while the radius and the stroke width
  // stay the same.
  for (int i = 0; i < 6; ++i) top->addChild(box(10, 10 + i * 60, 100 + i * 33, 40 + i * 3, 0x336699, 12, 2));
  rt::Renderer renderer(text);
  renderer.snapshot(*top, 400, 400);
  rt::Renderer::CacheStats stats = renderer.cacheStats();
  EXPECT_EQ(stats.shapeBuilds, 2u) << "one texture of fill corners and one of stroke corners for six sizes";
  // The limit is 12800 bytes. The smallest of the rectangles alone, 100 by 40 at four bytes a
  // pixel, would take 16000.
  EXPECT_LT(stats.shapeBytes, 2u * 40 * 40 * 4) << "corners only, not whole rectangles";
}

TEST_F(RendererRepaintTest, TextTexturesStayWithinTheirBytesAndTheLeastRecentGoFirst) {
  rt::Renderer renderer(text);
  const size_t budget = 64 * 1024;
  // Only the first budget, the one checked against textBytes, is small; the other two are 1 MiB
  // each.
  renderer.setCacheBudget({budget, 1u << 20, 1u << 20});
  auto top = std::make_shared<rt::Container>();
  auto field = label("", 0, 0);
  top->addChild(field);
  auto show = [&](int i) {
    field->setText("label number " + std::to_string(i));
    renderer.snapshot(*top, 200, 40);
  };
  // Sixty different texts, so each needs its own texture, and 60 builds means none was made twice.
  for (int i = 0; i < 60; ++i) show(i);
  rt::Renderer::CacheStats stats = renderer.cacheStats();
  EXPECT_LE(stats.textBytes, budget);
  EXPECT_GT(stats.evictions, 0u);
  EXPECT_EQ(stats.textBuilds, 60u);
  show(59);
  EXPECT_EQ(renderer.cacheStats().textBuilds, 60u) << "the most recent label is still held";
  // Text 0 was used longest ago, so it is among those evicted, and showing it again costs one more
  // build.
  show(0);
  EXPECT_EQ(renderer.cacheStats().textBuilds, 61u) << "the first one went and is shaped again";
}

}  // namespace
