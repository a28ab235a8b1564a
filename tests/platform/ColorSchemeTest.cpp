// The dark scheme worked out from the authored colours, and the renderer
// drawing a tree in the scheme of the stage that holds it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/base/ColorScheme.h"
#include "platform/display/Art.h"
#include "platform/display/Container.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/render/Renderer.h"
#include "platform/render/SdlTextEngine.h"
#include "support/TempDir.h"

namespace {

using rt::ColorScheme;

// The pack's own colours, by what they paint.
constexpr uint32_t kPaper = 0xfbf6ea, kCard = 0xffffff, kCardEdge = 0xe2d6bb, kWordDown = 0xd8f0e4,
                   kHighlight = 0xffd166;
constexpr uint32_t kHeader = 0x1f6f5c, kPill = 0x2a9d8f, kHead = 0xe76f51;
constexpr uint32_t kInk = 0x1b2b3a, kInkSoft = 0x3d4a5c, kMessageInk = 0xb3402a, kGreyInk = 0x7a8793;

TEST(ColorScheme, ContrastRatioRunsFromOneToTwentyOne) {
  EXPECT_NEAR(rt::contrastRatio(0x000000, 0xffffff), 21.0, 1e-9);
  EXPECT_NEAR(rt::contrastRatio(0xffffff, 0x000000), 21.0, 1e-9);
  EXPECT_NEAR(rt::contrastRatio(0x777777, 0x777777), 1.0, 1e-9);
  // A published pair: #767676 on white is the lightest grey that reaches 4.5.
  EXPECT_NEAR(rt::contrastRatio(0x767676, 0xffffff), 4.54, 0.01);
}

TEST(ColorScheme, LightDrawsEveryColourAsAuthored) {
  for (uint32_t c : {kPaper, kCard, kHeader, kHead, kInk, kGreyInk, 0x000000u}) {
    EXPECT_EQ(rt::themedArt(c, ColorScheme::Light), c);
    EXPECT_EQ(rt::themedInk(c, ColorScheme::Light), c);
  }
}

TEST(ColorScheme, DarkTurnsLightSurfacesIntoGreysThatStayApart) {
  const uint32_t page = rt::themedArt(kPaper, ColorScheme::Dark), card = rt::themedArt(kCard, ColorScheme::Dark);
  for (uint32_t surface : {kPaper, kCard, kCardEdge, kWordDown, kHighlight}) {
    const uint32_t dark = rt::themedArt(surface, ColorScheme::Dark);
    const double y = rt::relativeLuminance(dark);
    EXPECT_GT(y, 0.01) << std::hex << surface << ": a grey, not black";
    EXPECT_LT(y, 0.1) << std::hex << surface;
  }
  EXPECT_NE(page, card) << "cards stay apart from the page";
  EXPECT_NE(rt::themedArt(kCardEdge, ColorScheme::Dark), card) << "and their edges from them";
  // Grey: no channel far from the others.
  const int r = (page >> 16) & 0xFF, g = (page >> 8) & 0xFF, b = page & 0xFF;
  EXPECT_LT(std::max({r, g, b}) - std::min({r, g, b}), 12) << std::hex << page;
  for (uint32_t strong : {kHeader, kPill, kHead}) EXPECT_EQ(rt::themedArt(strong, ColorScheme::Dark), strong);
  // A highlight stays a highlight: a deep amber, not one more grey.
  const uint32_t lit = rt::themedArt(kHighlight, ColorScheme::Dark);
  EXPECT_GT(int((lit >> 16) & 0xFF) - int(lit & 0xFF), 60) << std::hex << lit;
  EXPECT_GT(rt::contrastRatio(lit, page), 1.5) << std::hex << lit << " stands out from the page";
}

TEST(ColorScheme, DarkInkReadsOnEveryDarkSurface) {
  for (uint32_t ink : {kInk, kInkSoft, kMessageInk, kGreyInk, 0x000000u}) {
    const uint32_t light = rt::themedInk(ink, ColorScheme::Dark);
    for (uint32_t surface : {kPaper, kCard, kCardEdge, kWordDown, kHighlight}) {
      EXPECT_GE(rt::contrastRatio(light, rt::themedArt(surface, ColorScheme::Dark)), 4.5)
          << std::hex << ink << " on " << surface;
    }
  }
  // Ink already light (on a title band or a button's face) stays.
  for (uint32_t ink : {0xffffffu, 0xf4d58du}) EXPECT_EQ(rt::themedInk(ink, ColorScheme::Dark), ink);
}

struct Rgb {
  int r, g, b;
};

Rgb at(const rt::Image& image, int x, int y) {
  const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
  return {p[0], p[1], p[2]};
}

::testing::AssertionResult near(const rt::Image& image, int x, int y, uint32_t rgb, int tolerance = 3) {
  Rgb c = at(image, x, y);
  int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  if (std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance)
    return ::testing::AssertionSuccess();
  char text[96];
  std::snprintf(text, sizeof text, "(%d, %d): expected #%06x, got (%d, %d, %d)", x, y, rgb, c.r, c.g, c.b);
  return ::testing::AssertionFailure() << text;
}

// A picture 20 x 20 in `left` on its left half and `right` on its right, clear around a 2-pixel frame.
std::string picture(const std::filesystem::path& file, uint32_t left, uint32_t right) {
  rt::Image image;
  image.width = image.height = 20;
  image.rgba.assign(20 * 20 * 4, 0);
  for (int y = 2; y < 18; ++y)
    for (int x = 2; x < 18; ++x) {
      uint32_t c = x < 10 ? left : right;
      uint8_t* p = &image.rgba[(static_cast<size_t>(y) * 20 + x) * 4];
      p[0] = (c >> 16) & 0xFF, p[1] = (c >> 8) & 0xFF, p[2] = c & 0xFF, p[3] = 255;
    }
  EXPECT_TRUE(rt::Renderer::savePng(image, file.string()));
  return file.string();
}

class SchemeDrawing : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  rt::SdlTextEngine text;
  rt::Renderer renderer{text};
  std::shared_ptr<rt::Stage> stage = std::make_shared<rt::Stage>(200, 100);
  std::shared_ptr<rt::Container> root = std::make_shared<rt::Container>();

  void SetUp() override {
    stage->addChild(root);
    auto card = std::make_shared<rt::Shape>();
    rt::ShapeItem item;
    item.bounds = {0, 0, 60, 100};
    item.fill = rt::Color{kCard, 1.0};
    card->items.push_back(item);
    item.bounds = {60, 0, 40, 100};
    item.fill = rt::Color{kHeader, 1.0};
    card->items.push_back(item);
    root->addChild(card);
    place(picture(dir.path() / "icon.png", kInk, kInk), 100);
    place(picture(dir.path() / "picture.png", 0xf9e8b5, 0x14586a), 150);
  }
  void place(const std::string& file, double x) {
    auto bitmap = std::make_shared<rt::Bitmap>();
    bitmap->file = file;
    bitmap->boxWidth = bitmap->boxHeight = 40;
    bitmap->x = x;
    bitmap->smoothing = false;
    root->addChild(bitmap);
  }
  rt::Image shot() { return renderer.snapshot(*root, 200, 100); }
};

// The pixel of the region whose luminance is furthest from the background's:
// the middle of a glyph's stem, where the ink covers the pixel whole.
uint32_t inkOf(const rt::Image& image, int x0, int y0, int x1, int y1, bool lightInk) {
  uint32_t best = 0;
  double bestY = lightInk ? -1 : 2;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      Rgb c = at(image, x, y);
      uint32_t rgb = (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | uint32_t(c.b);
      double lum = rt::relativeLuminance(rgb);
      if (lightInk ? lum > bestY : lum < bestY) bestY = lum, best = rgb;
    }
  return best;
}

TEST_F(SchemeDrawing, TextIsDrawnInTheSchemesInk) {
  auto words = std::make_shared<rt::TextField>();
  words->style.font = "Noto Sans";
  words->style.size = 40;
  words->style.bold = true;
  words->style.color = rt::Color{kInk, 1.0};
  words->boxWidth = 60;
  words->boxHeight = 60;
  words->setText("HI");
  root->addChild(words);
  rt::Image light = shot();
  const uint32_t authored = inkOf(light, 0, 0, 60, 60, false);
  EXPECT_LT(rt::contrastRatio(authored, kInk), 1.2) << std::hex << authored;
  stage->setColorScheme(ColorScheme::Dark);
  rt::Image dark = shot();
  const uint32_t drawn = inkOf(dark, 0, 0, 60, 60, true);
  EXPECT_LT(rt::contrastRatio(drawn, rt::themedInk(kInk, ColorScheme::Dark)), 1.2) << std::hex << drawn;
}

TEST_F(SchemeDrawing, TheStagesSchemeTurnsArtAndIconsButNotPictures) {
  rt::Image light = shot();
  EXPECT_TRUE(near(light, 30, 50, kCard));
  EXPECT_TRUE(near(light, 80, 50, kHeader));
  EXPECT_TRUE(near(light, 120, 20, kInk));
  EXPECT_TRUE(near(light, 160, 20, 0xf9e8b5));
  EXPECT_TRUE(near(light, 120, 80, 0xffffff)) << "the stage under everything";

  stage->setColorScheme(ColorScheme::Dark);
  rt::Image dark = shot();
  EXPECT_TRUE(near(dark, 30, 50, rt::themedArt(kCard, ColorScheme::Dark)));
  EXPECT_TRUE(near(dark, 80, 50, kHeader)) << "a strong face stays";
  EXPECT_TRUE(near(dark, 120, 20, rt::themedInk(kInk, ColorScheme::Dark))) << "a one-colour icon is ink";
  EXPECT_TRUE(near(dark, 160, 20, 0xf9e8b5)) << "a picture stays as it is";
  EXPECT_TRUE(near(dark, 180, 20, 0x14586a));
  EXPECT_TRUE(near(dark, 120, 80, rt::themedArt(0xffffff, ColorScheme::Dark)));

  stage->setColorScheme(ColorScheme::Light);
  rt::Image back = shot();
  EXPECT_EQ(back.rgba, light.rgba) << "back to light, every pixel as before";
}

}  // namespace
