#include "platform/desktop/ZoomMemory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/TempDir.h"

namespace fs = std::filesystem;
using rt::ZoomMemory;

namespace {

class ZoomMemoryTest : public ::testing::Test {
 protected:
  testing_support::TempDir scratch_{"zoom"};
  fs::path file = scratch_ / "zoom.json";

  void write(const std::string& text) { std::ofstream(file) << text; }
  int setAside() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(scratch_.path()))
      n += e.path().filename().string().rfind("zoom.corrupt-", 0) == 0;
    return n;
  }
};

TEST_F(ZoomMemoryTest, EachWindowSizeKeepsItsOwnZoomAcrossRuns) {
  ZoomMemory memory(file);
  memory.load();
  memory.remember(389, 692, {2.5, {225, 300.5}});
  memory.remember(750, 1334, {1.5, {0, 112}});
  memory.remember(600, 1067, {1.25, {10, 120}});
  memory.remember(600, 1067, {1, {0, 112}});  // back to 100 %: nothing to keep there
  std::string problem;
  ASSERT_TRUE(memory.save(&problem)) << problem;

  ZoomMemory next(file);
  next.load(&problem);
  EXPECT_EQ(problem, "");
  ASSERT_TRUE(next.at(389, 692));
  EXPECT_EQ(*next.at(389, 692), (ZoomMemory::Choice{2.5, {225, 300.5}}));
  EXPECT_EQ(*next.at(750, 1334), (ZoomMemory::Choice{1.5, {0, 112}}));
  EXPECT_FALSE(next.at(600, 1067));
  EXPECT_FALSE(next.at(692, 389)) << "another size is another choice";
}

TEST_F(ZoomMemoryTest, ADamagedFileIsSetAsideAndBadEntriesAreLeftOut) {
  write("{\"389x692\": {\"zoom\": 2.5, \"x\"");
  ZoomMemory memory(file);
  std::string problem;
  memory.load(&problem);
  EXPECT_NE(problem, "");
  EXPECT_EQ(setAside(), 1) << "the damaged file must be kept for whoever looks";
  EXPECT_FALSE(memory.at(389, 692));

  write(R"({"389x692": {"zoom": 2.5, "x": 225, "y": 300},
            "big": {"zoom": 2, "x": 0, "y": 0},
            "0x692": {"zoom": 2, "x": 0, "y": 0},
            "400x700": {"zoom": 40, "x": 0, "y": 0},
            "500x800": {"zoom": "2", "x": 0, "y": 0},
            "600x900": [2, 0, 0]})");
  problem.clear();
  memory.load(&problem);
  EXPECT_NE(problem.find("5 entries left out"), std::string::npos) << problem;
  EXPECT_EQ(*memory.at(389, 692), (ZoomMemory::Choice{2.5, {225, 300}}));
  EXPECT_FALSE(memory.at(400, 700));
  EXPECT_EQ(setAside(), 1) << "a readable file is not set aside";
}

}  // namespace
