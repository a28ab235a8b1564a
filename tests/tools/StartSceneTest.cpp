// The start screen's scene in the shipped pack: the crescent is cut out of
// the moon, so the sky (not a disc of another blue) shows where the cut is,
// inside the moon's round and past it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/render/PictureDecoding.h"

namespace {

struct Rgb {
  int r, g, b;
};

Rgb at(const SDL_Surface& s, int x, int y) {
  Uint32 v = static_cast<const Uint32*>(s.pixels)[size_t(y) * (s.pitch / 4) + x];
  return {int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF)};
}

// The sky of row `y`: the sky is a vertical gradient, so the row's middle
// colour, over the stars and the moon that lie on it.
Rgb skyOf(const SDL_Surface& s, int y) {
  std::vector<int> r, g, b;
  for (int x = 0; x < s.w; ++x) {
    Rgb c = at(s, x, y);
    r.push_back(c.r), g.push_back(c.g), b.push_back(c.b);
  }
  auto middle = [](std::vector<int>& v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
  };
  return {middle(r), middle(g), middle(b)};
}

bool near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

TEST(StartScene, TheCrescentsCutShowsTheSky) {
  std::string problem;
  rt::SurfacePtr scene =
      rt::PictureDecoding::decode(std::filesystem::path(VT_SOURCE_DIR) / "content/images/start_scene.png", problem);
  ASSERT_TRUE(scene) << problem;
  ASSERT_EQ(scene->w, 750);
  // The moon's round is centred at (600, 330), radius 44; the cut at (619, 318), radius 38.
  struct Point {
    int x, y;
    const char* where;
  };
  for (Point p : {Point{612, 322, "inside the moon's round"}, Point{650, 318, "past the moon's round"},
                  Point{630, 300, "near the cut's top"}}) {
    Rgb seen = at(*scene, p.x, p.y), sky = skyOf(*scene, p.y);
    EXPECT_TRUE(near(seen, sky, 2)) << p.where << " (" << p.x << ", " << p.y << "): (" << seen.r << ", " << seen.g
                                    << ", " << seen.b << ") where the sky is (" << sky.r << ", " << sky.g << ", "
                                    << sky.b << ")";
  }
  EXPECT_TRUE(near(at(*scene, 575, 345), {0xf9, 0xe8, 0xb5}, 2)) << "the lit crescent";
}

}  // namespace
