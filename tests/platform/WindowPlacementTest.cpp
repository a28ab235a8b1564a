#include "platform/desktop/WindowPlacement.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using rt::WindowFrame;
using rt::WindowPlacement;
using rt::WindowRect;

std::string str(const WindowRect& r) {
  return std::to_string(r.width) + "x" + std::to_string(r.height) + " at " + std::to_string(r.x) + "," +
         std::to_string(r.y);
}

TEST(WindowPlacementFit, TheLargestPhoneShapeInsideTheUsableAreaWithAMargin) {
  struct Case {
    WindowRect usable;
    const char* name;
  };
  const Case cases[] = {
      {{0, 0, 1920, 1040}, "a wide screen less its panel: the height decides"},
      {{0, 27, 1280, 1373}, "a tall screen with a top bar"},
      {{1920, 0, 1080, 1920}, "a portrait screen right of another: the width decides"},
      {{0, 0, 768, 1366}, "a phone-sized screen"},
  };
  for (const Case& c : cases) {
    // For the 1920 by 1040 area the margin is 52, so the height can reach 936 and the shape makes
    // the width about 526, far less than the 1816 available.
    WindowRect w = WindowPlacement::fitted(c.usable, 750, 1334);
    SCOPED_TRACE(std::string(c.name) + ": " + str(w));
    // The stage's shape to a pixel.
    EXPECT_LE(std::abs(w.width * 1334 - w.height * 750), 1334);
    // Inside the usable area with at least 16 pixels all round.
    EXPECT_GE(w.x, c.usable.x + 16);
    EXPECT_GE(w.y, c.usable.y + 16);
    EXPECT_LE(w.x + w.width, c.usable.x + c.usable.width - 16);
    EXPECT_LE(w.y + w.height, c.usable.y + c.usable.height - 16);
    // As large as the margin lets it be: 5 % of the shorter side on the side that decides.
    int margin = int(std::lround(0.05 * std::min(c.usable.width, c.usable.height)));
    // The extra pixel allows for rounding.
    bool heightDecides = w.height >= c.usable.height - 2 * margin - 1;
    bool widthDecides = w.width >= c.usable.width - 2 * margin - 1;
    EXPECT_TRUE(heightDecides || widthDecides);
    // Centred.
    EXPECT_LE(std::abs((w.x - c.usable.x) - (c.usable.x + c.usable.width - w.x - w.width)), 1);
  }
  // An area this small tests the lower bound: only the minimum size is asked for, not that the
  // window stays inside.
  WindowRect tiny = WindowPlacement::fitted({0, 0, 200, 120}, 750, 1334);
  EXPECT_GE(tiny.width, WindowPlacement::kMinimumWidth);
  EXPECT_GE(tiny.height, WindowPlacement::kMinimumHeight);
}

TEST(WindowPlacementFit, TheFrameCountsInTheFirstSize) {
  // A title bar of 31 pixels and borders of 4, on a wide screen whose margin
  // (54 pixels) would otherwise leave the frame's bottom on the panel.
  const WindowFrame frame{4, 4, 31, 4};
  struct Case {
    WindowRect usable;
    const char* name;
  };
  const Case cases[] = {
      {{0, 0, 1920, 1055}, "a wide screen less its panel"},
      {{0, 27, 1280, 1373}, "a tall screen with a top bar"},
      {{0, 0, 768, 1366}, "a phone-sized screen"},
  };
  for (const Case& c : cases) {
    WindowRect w = WindowPlacement::fitted(c.usable, 750, 1334, frame);
    SCOPED_TRACE(std::string(c.name) + ": " + str(w));
    EXPECT_LE(std::abs(w.width * 1334 - w.height * 750), 1334);
    // The frame, not only the drawable area, keeps the margin.
    EXPECT_GE(w.x - frame.left, c.usable.x + 16);
    EXPECT_GE(w.y - frame.top, c.usable.y + 16);
    EXPECT_LE(w.x + w.width + frame.right, c.usable.x + c.usable.width - 16);
    EXPECT_LE(w.y + w.height + frame.bottom, c.usable.y + c.usable.height - 16);
    EXPECT_LT(w.height, WindowPlacement::fitted(c.usable, 750, 1334).height) << "the frame took no room";
  }
  EXPECT_EQ(WindowPlacement::fitted({0, 0, 1920, 1055}, 750, 1334, {}),
            WindowPlacement::fitted({0, 0, 1920, 1055}, 750, 1334))
      << "no frame is the size without one";
}

TEST(WindowPlacementFit, APlaceOffTheUsableAreaIsPulledBackInside) {
  const WindowRect usable{0, 0, 1920, 1055};
  const WindowFrame frame{4, 4, 31, 4};
  struct Case {
    WindowRect window;
    WindowFrame frame;
    WindowRect pulled;
    const char* name;
  };
  const Case cases[] = {
      {{300, 100, 500, 900}, frame, {300, 100, 500, 900}, "inside already: left as it is"},
      {{4, 31, 500, 900}, frame, {4, 31, 500, 900}, "its frame on the area's corner"},
      {{0, 0, 500, 900}, frame, {4, 31, 500, 900}, "its frame past the top left"},
      {{1600, 400, 500, 900}, frame, {1416, 151, 500, 900}, "past the right edge and onto the panel"},
      {{-300, 700, 450, 800}, {}, {0, 255, 450, 800}, "no frame: the drawable area inside"},
      {{100, 50, 600, 1066}, frame, {100, 31, 574, 1020}, "taller than the area: shrunk in its shape"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(str(WindowPlacement::pulledInside(c.window, c.frame, usable)), str(c.pulled)) << c.name;
}

TEST(WindowPlacementFit, ARememberedPlaceIsKeptWhileItCanBeGrabbed) {
  const std::vector<WindowRect> screens = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  // The first usable area ends 40 pixels above the bottom of its screen. A window whose top is at
  // 1000 has only 40 pixels left above that edge and is refused.
  const std::vector<WindowRect> usable = {{0, 0, 1920, 1040}, {1920, 0, 1280, 1024}};
  struct Case {
    WindowRect window;
    bool kept;
    const char* name;
  };
  // At x = -400 a 500 wide window still shows 100 pixels and is kept; at -450 it shows 50 and is
  // not. It need not lie on one screen: from 1800 it reaches 380 pixels into the second.
  const Case cases[] = {
      {{300, 100, 500, 900}, true, "on the first screen"},
      {{2000, 50, 500, 900}, true, "on the second screen"},
      {{1800, 100, 500, 900}, true, "across both"},
      {{-400, 100, 500, 900}, true, "half off the left edge, its top still grabbable"},
      {{-450, 100, 500, 900}, false, "only 50 pixels of it on the screen"},
      {{300, 1000, 500, 900}, false, "its top below the usable area (under the panel)"},
      {{300, -40, 500, 900}, false, "its top above the screen"},
      {{4000, 100, 500, 900}, false, "on a screen that is gone"},
      {{0, 0, 2000, 1200}, false, "larger than any screen now"},
      {{300, 100, 100, 900}, false, "narrower than any window the app opens"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WindowPlacement::fitsOn(c.window, usable, screens), c.kept) << c.name << ": " << str(c.window);
}

class WindowPlacementFile : public ::testing::Test {
 protected:
  void write(const std::string& text) { std::ofstream(folder / "window.json") << text; }
  int setAside() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(folder))
      n += e.path().filename().string().rfind("window.corrupt-", 0) == 0;
    return n;
  }
  testing_support::TempDir scratch_{"window"};
  fs::path folder = scratch_.path();
  const std::vector<WindowRect> screens = {{0, 0, 1280, 1400}};
};

TEST_F(WindowPlacementFile, ThePlaceLeftIsThePlaceOpenedAt) {
  WindowPlacement placement(folder / "window.json");
  std::string problem;
  WindowRect first = placement.choose(screens, screens, 750, 1334, &problem);
  EXPECT_EQ(first, WindowPlacement::fitted(screens[0], 750, 1334)) << "the first start is not fitted";
  EXPECT_EQ(problem, "");
  ASSERT_TRUE(placement.save({100, 50, 500, 900}, &problem)) << problem;
  EXPECT_EQ(WindowPlacement(folder / "window.json").choose(screens, screens, 750, 1334, &problem),
            (WindowRect{100, 50, 500, 900}));
  EXPECT_EQ(problem, "");

  // Grabbable but partly past the screen's edge: opened whole on it.
  ASSERT_TRUE(placement.save({1000, 700, 500, 900}));
  EXPECT_EQ(placement.choose(screens, screens, 750, 1334, &problem), (WindowRect{780, 500, 500, 900}));

  ASSERT_TRUE(placement.save({3000, 50, 500, 900}));
  WindowRect off = placement.choose(screens, screens, 750, 1334, &problem);
  EXPECT_EQ(off, first) << "a place off the screens was kept";
  EXPECT_NE(problem.find("off the screens"), std::string::npos) << problem;
}

TEST_F(WindowPlacementFile, ADamagedFileIsSetAsideAndTheWindowOpensFitted) {
  struct Case {
    const char* text;
    bool setAside;
    const char* name;
  };
  const Case cases[] = {
      {"{\"x\": 10, \"y\": 20, \"width\": 500", true, "cut short"},
      {"[1, 2, 3, 4]", true, "not an object"},
      {"{\"x\": 10, \"y\": 20, \"width\": \"wide\", \"height\": 900}", false, "a field of the wrong kind"},
      {"{\"x\": 10, \"y\": 20, \"width\": 99999999999, \"height\": 900}", false, "a number past an int"},
      {"{\"x\": 10, \"y\": 20}", false, "fields missing"},
  };
  // One object serves all the cases, so choose has to read the file anew each time.
  WindowPlacement placement(folder / "window.json");
  const WindowRect fitted = WindowPlacement::fitted(screens[0], 750, 1334);
  int expectedAside = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(c.text);
    std::string problem;
    EXPECT_EQ(placement.choose(screens, screens, 750, 1334, &problem), fitted);
    EXPECT_NE(problem.find("window.json"), std::string::npos) << "the problem does not name the file: " << problem;
    // Files set aside stay in the folder, so the count adds up: it is 2 after the second case and
    // must stay there, since a readable object with bad fields is not moved.
    expectedAside += c.setAside;
    EXPECT_EQ(setAside(), expectedAside) << "a damaged file was overwritten or a readable one moved";
  }
}

}  // namespace
