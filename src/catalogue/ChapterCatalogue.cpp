/*
 * Holds the book's fixed navigation data: which chapter buttons exist, which label each opens and
 * which pages scroll. Both tables are built on first use and shared by reference afterwards, and
 * labelFromButtonName supplies the labels for the table as well as for taps.
 */
#include "catalogue/ChapterCatalogue.h"

#include <algorithm>

namespace vt {

std::string labelFromButtonName(std::string_view name) {
  std::string rest(name);
  if (auto at = rest.find("btn"); at != std::string::npos) rest.erase(at, 3);
  return "_" + rest;
}

const std::vector<ChapterButton>& chapterButtons() {
  static const std::vector<ChapterButton> table = [] {
    // The table's button names are views into these strings, so they must be static too; local
    // strings would leave the views dangling once the table was built.
    static const std::vector<std::string> numbered = [] {
      std::vector<std::string> names;
      for (int n = 11; n <= 28; ++n) names.push_back("btn" + std::to_string(n));
      return names;
    }();
    std::vector<std::string_view> names(numbered.begin(), numbered.end());
    for (std::string_view named : {"btnaayatul_kursi", "btndua1", "btndurud", "btnq1", "btnq2", "btnq3", "btnqunoot",
                                   "btnsana", "btnsurate1", "btnwakf"})
      names.push_back(named);
    std::vector<ChapterButton> out;
    out.reserve(names.size());
    for (auto name : names) out.push_back({name, labelFromButtonName(name)});
    return out;
  }();
  return table;
}

const std::array<int, 15>& scrollablePages() {
  static const std::array<int, 15> pages{1, 8, 28, 36, 42, 45, 47, 53, 54, 56, 57, 60, 61, 62, 63};
  return pages;
}

bool isScrollablePage(int page) {
  const auto& pages = scrollablePages();
  // Binary search relies on the page list staying in ascending order; a page inserted out of place
  // could be missed.
  return std::binary_search(pages.begin(), pages.end(), page);
}

}  // namespace vt
