#include "platform/render/ImageCompare.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/render/Renderer.h"
#include "support/TempDir.h"

namespace {

// Builds an opaque picture of one colour, four bytes per pixel in the order red, green, blue,
// alpha.
rt::Image flat(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  rt::Image image{w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 4)};
  for (size_t i = 0; i < image.rgba.size(); i += 4) {
    image.rgba[i] = r, image.rgba[i + 1] = g, image.rgba[i + 2] = b, image.rgba[i + 3] = 255;
  }
  return image;
}

TEST(ImageCompareTest, CountsOnlyPixelsBeyondTheChannelTolerance) {
  rt::Image reference = flat(10, 10, 100, 100, 100);
  struct Case {
    const char* name;
    int pixel;  // index of the one pixel changed, -1 for none
    int delta;  // how far its red channel moves
    int64_t differing;
  } cases[] = {
      {"identical", -1, 0, 0},       {"within the tolerance", 42, 10, 0}, {"at the tolerance", 42, 20, 0},
      {"just beyond it", 42, 21, 1}, {"far beyond it", 99, 155, 1},
  };
  for (const Case& c : cases) {
    rt::Image actual = reference;
    // Four bytes per pixel put pixel 42's red at index 168. With tolerance 20, a change from 100
    // to 120 still passes and 121 is counted; the largest delta, 155, reaches 255 without
    // overflowing the byte.
    if (c.pixel >= 0) actual.rgba[size_t(c.pixel) * 4] = uint8_t(100 + c.delta);
    rt::ImageDifference d = rt::compareImages(actual, reference, 20);
    ASSERT_TRUE(d.sameSize) << c.name;
    EXPECT_EQ(d.differing, c.differing) << c.name;
    EXPECT_EQ(d.total, 100) << c.name;
    if (c.differing) {
      const uint8_t* marked = &d.diff.rgba[size_t(c.pixel) * 4];
      EXPECT_EQ(marked[0], 255) << c.name << ": the differing pixel is marked red";
      EXPECT_EQ(marked[1], 0) << c.name;
    }
  }
}

TEST(ImageCompareTest, ASizeMismatchIsNeverTheSame) {
  // With tolerance 255 no channel difference could ever count, so the extra row alone must make
  // the pictures unequal.
  rt::ImageDifference d = rt::compareImages(flat(10, 10, 0, 0, 0), flat(10, 11, 0, 0, 0), 255);
  EXPECT_FALSE(d.sameSize);
  EXPECT_TRUE(d.diff.rgba.empty());
}

TEST(ImageCompareTest, APngReadsBackAsWritten) {
  testing_support::TempDir dir("image-compare");
  const auto file = dir / "picture.png";
  rt::Image image = flat(7, 3, 10, 200, 30);
  image.rgba[5 * 4 + 2] = 250;
  ASSERT_TRUE(rt::Renderer::savePng(image, file.string()));
  std::string problem;
  auto back = rt::loadPng(file.string(), &problem);
  ASSERT_TRUE(back) << problem;
  EXPECT_EQ(rt::compareImages(*back, image, 0).differing, 0);
  EXPECT_FALSE(rt::loadPng((dir / "no-such-picture.png").string(), &problem));
}

}  // namespace
