#include "catalogue/ChapterCatalogue.h"

#include <gtest/gtest.h>

#include <set>

namespace vt {
namespace {

// The first "btn" is removed wherever it stands, matching case, and an underscore goes in front:
// "xbtnybtn" becomes "_xybtn".
TEST(ChapterCatalogue, LabelRule) {
  struct Case {
    const char* name;
    const char* label;
  } cases[] = {{"btn12", "_12"},
               {"btn", "_"},
               {"xbtnybtn", "_xybtn"},
               {"btnbtn", "_btn"},
               {"Btn12", "_Btn12"},
               {"mcAlif", "_mcAlif"},
               {"", "_"},
               {"btnaayatul_kursi", "_aayatul_kursi"},
               {"kabtn", "_ka"}};
  for (const auto& c : cases) EXPECT_EQ(labelFromButtonName(c.name), c.label) << c.name;
}

TEST(ChapterCatalogue, TwentyEightButtonsWithTheirLabels) {
  const auto& buttons = chapterButtons();
  ASSERT_EQ(buttons.size(), 28u);
  std::set<std::string> labels;
  for (const auto& b : buttons) {
    labels.insert(b.label);
    EXPECT_EQ(b.label, labelFromButtonName(b.button));
  }
  EXPECT_EQ(labels.size(), 28u);
  for (int n = 11; n <= 28; ++n) EXPECT_TRUE(labels.count(std::string("_").append(std::to_string(n)))) << n;
  for (const char* l :
       {"_aayatul_kursi", "_dua1", "_durud", "_q1", "_q2", "_q3", "_qunoot", "_sana", "_surate1", "_wakf"})
    EXPECT_TRUE(labels.count(l)) << l;
}

TEST(ChapterCatalogue, ScrollablePages) {
  EXPECT_EQ(kBookPageCount, 64);
  std::set<int> expected{1, 8, 28, 36, 42, 45, 47, 53, 54, 56, 57, 60, 61, 62, 63};
  for (int page = 0; page <= 65; ++page) EXPECT_EQ(isScrollablePage(page), expected.count(page) == 1) << page;
}

}  // namespace
}  // namespace vt
