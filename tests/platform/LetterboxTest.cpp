/*
 * Checks how a 750 by 1334 stage is fitted into output pixels and how points travel between the
 * two spaces. One table of output sizes drives the placement and round-trip tests, which call
 * fit() and then ask the box for its rectangle or for mapped points. The later tests cover points
 * on the borders, where the plain mapping yields nothing and the clamped one yields an edge, and
 * outputs without any area.
 */
#include "platform/render/Letterbox.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* name;
  int pixelWidth, pixelHeight;
  rt::Rect expected;  // the stage's rectangle in output pixels
};

// Window shapes: exact, the phone-shaped start size, wide (side borders),
// tall (top and bottom borders), a high-density output, and a tiny one.
const Case kCases[] = {
    {"exact", 750, 1334, {0, 0, 750, 1334}},
    {"start size", 450, 800, {0, 0, 450, 800}},
    {"wide", 1000, 800, {275, 0, 450, 800}},
    {"tall", 450, 1200, {0, 200, 450, 800}},
    {"double density", 1500, 2668, {0, 0, 1500, 2668}},
    {"wide double density", 2400, 1334, {825, 0, 750, 1334}},
    {"tiny", 7, 9, {1, 0, 5, 9}},
};

// The smaller of the two axis ratios sets the size, and what is left over is split between the
// borders. For 1000 by 800 the ratios are 1.333 and 0.5997, so the width is 750 * 0.5997 = 449.8,
// rounded to 450, and x is (1000 - 450) / 2 = 275.
TEST(Letterbox, PlacesTheWholeStageCentredWithUniformScale) {
  for (const Case& c : kCases) {
    rt::Letterbox box = rt::Letterbox::fit(750, 1334, c.pixelWidth, c.pixelHeight);
    const rt::Rect& r = box.outputRect();
    EXPECT_EQ(r.x, c.expected.x) << c.name;
    EXPECT_EQ(r.y, c.expected.y) << c.name;
    EXPECT_EQ(r.width, c.expected.width) << c.name;
    EXPECT_EQ(r.height, c.expected.height) << c.name;
    // Uniform: the two axes agree on the scale to within the rounding of one pixel.
    EXPECT_NEAR(r.width / 750, r.height / 1334, 1.0 / 750 + 1.0 / 1334 + 1e-9) << c.name;
    EXPECT_LE(r.right(), c.pixelWidth) << c.name;
    EXPECT_LE(r.bottom(), c.pixelHeight) << c.name;
  }
}

TEST(Letterbox, MapsPixelsToStageAndBackAtEverySize) {
  for (const Case& c : kCases) {
    rt::Letterbox box = rt::Letterbox::fit(750, 1334, c.pixelWidth, c.pixelHeight);
    const rt::Rect& r = box.outputRect();

    auto topLeft = box.stageFromPixel({r.x, r.y});
    ASSERT_TRUE(topLeft) << c.name;
    EXPECT_NEAR(topLeft->x, 0, 1e-9) << c.name;
    EXPECT_NEAR(topLeft->y, 0, 1e-9) << c.name;

    // In the tiny case the centre is x = 1 + 5 / 2 = 3.5, so the mapping has to keep fractions of
    // a pixel.
    auto centre = box.stageFromPixel({r.x + r.width / 2, r.y + r.height / 2});
    ASSERT_TRUE(centre) << c.name;
    EXPECT_NEAR(centre->x, 375, 1e-9) << c.name;
    EXPECT_NEAR(centre->y, 667, 1e-9) << c.name;

    // The last point stays one unit inside the stage because the right edge already counts as
    // border: x = 750 would map to a pixel that stageFromPixel refuses.
    for (rt::Point stage : {rt::Point{0, 0}, rt::Point{120.5, 999}, rt::Point{749, 1333}}) {
      rt::Point pixel = box.pixelFromStage(stage);
      auto back = box.stageFromPixel(pixel);
      ASSERT_TRUE(back) << c.name << " stage " << stage.x << "," << stage.y;
      EXPECT_NEAR(back->x, stage.x, 1e-6) << c.name;
      EXPECT_NEAR(back->y, stage.y, 1e-6) << c.name;
    }
  }
}

TEST(Letterbox, BordersTakeNoInputButAPressedDragIsPulledOntoTheEdge) {
  rt::Letterbox wide = rt::Letterbox::fit(750, 1334, 1000, 800);  // stage at x 275..725
  EXPECT_FALSE(wide.stageFromPixel({0, 400})) << "left border";
  EXPECT_FALSE(wide.stageFromPixel({274.9, 400})) << "last border column";
  EXPECT_FALSE(wide.stageFromPixel({725, 400})) << "first right border column";
  EXPECT_FALSE(wide.stageFromPixel({500, -1})) << "above the output";
  EXPECT_TRUE(wide.stageFromPixel({275, 400})) << "first stage column";

  // The axes are clamped separately: x = 10 lies left of 275 and becomes 0, while y = 400 is
  // inside and maps to 667.
  rt::Point left = wide.clampedStageFromPixel({10, 400});
  EXPECT_EQ(left.x, 0);
  EXPECT_NEAR(left.y, 400 * 1334.0 / 800, 1e-9);
  rt::Point right = wide.clampedStageFromPixel({990, 900});
  EXPECT_EQ(right.x, 750);
  EXPECT_EQ(right.y, 1334);

  rt::Letterbox tall = rt::Letterbox::fit(750, 1334, 450, 1200);  // stage at y 200..1000
  EXPECT_FALSE(tall.stageFromPixel({225, 100})) << "top border";
  EXPECT_FALSE(tall.stageFromPixel({225, 1100})) << "bottom border";
  EXPECT_EQ(tall.clampedStageFromPixel({225, 100}).y, 0);
}

TEST(Letterbox, AnEmptyOutputMapsNothing) {
  // One side of zero is enough to make the box empty, and an empty box gives no point even for
  // pixel 0,0.
  for (auto [w, h] : {std::pair{0, 800}, std::pair{450, 0}, std::pair{-5, -5}}) {
    rt::Letterbox box = rt::Letterbox::fit(750, 1334, w, h);
    EXPECT_TRUE(box.empty()) << w << "x" << h;
    EXPECT_FALSE(box.stageFromPixel({0, 0})) << w << "x" << h;
  }
  EXPECT_TRUE(rt::Letterbox::fit(0, 1334, 450, 800).empty()) << "empty stage";
}

}  // namespace
