// The book: its pages, the chapter labels and scrollable pages, the donation
// page, and the chapter buttons of the contents page.
#include "checker/Checker.h"

#include <algorithm>
#include <map>
#include <string>

#include "catalogue/ChapterCatalogue.h"

namespace vt::checker {

void Checker::checkBook() {
  const SymbolDef* book = def(kBookSymbol);
  if (!book) {
    problem(kBookSymbol, "symbol missing (expected the book, one page a frame)");
    return;
  }
  book_ = book;
  // The book has as many pages as its clip has frames; only the pages the
  // catalogue names (the scrollable ones) must be there.
  const int fewest = scrollablePages().back() + 1;
  if (book->frames < fewest)
    problem(kBookSymbol, "has " + std::to_string(book->frames) + " frames (expected at least " +
                             std::to_string(fewest) + " pages: page " + std::to_string(fewest - 1) +
                             " scrolls, and the last page holds the donation buttons)");
  for (const auto& chapter : chapterButtons()) {
    auto f = labelFrame(*book, chapter.label);
    if (!f)
      problem(kBookSymbol, "chapter label " + inQuotes(chapter.label) + " missing (expected for button " +
                               std::string(chapter.button) + ")");
    else if (*f < 1 || *f > book->frames)
      problem(kBookSymbol, "chapter label " + inQuotes(chapter.label) + " on frame " + std::to_string(*f) +
                               " (expected a page of the book)");
  }
  for (int page = 1; page <= book->frames; ++page) {
    bool scrolls = isScrollablePage(page);
    for (auto name : {kScrollContent, kScrollMask}) {
      bool has = find(*book, name, page) != nullptr;
      if (scrolls && !has)
        problem(kBookSymbol, onPage(page) + "child " + inQuotes(name) + " missing (expected on every scrollable page)");
      if (!scrolls && has)
        problem(kBookSymbol,
                onPage(page) + "child " + inQuotes(name) + " present (expected only on the scrollable pages)");
    }
    // Presses on the content drag it.
    if (const Placement* content = scrolls ? find(*book, kScrollContent, page) : nullptr)
      expectTapsOf(kBookSymbol, onPage(page) + "child " + inQuotes(kScrollContent), content->symbol);
  }
  checkChild(kBookSymbol, *book, child(kScrollContent, "soochi_mc_20"), 1, onPage(1));
  const int last = book->frames;
  for (const auto& rule : {tapped(child("btnPaypal")), tapped(child("btnBankTransfer")),
                           hiddenChild("mcPopup", "mcPaypal_541"), hiddenChild("mcPopup2", "mcBankDetails_556")})
    checkChild(kBookSymbol, *book, rule, last, onPage(last));
}

void Checker::checkChapterButtons(const SymbolDef& box) {
  std::map<std::string, int> seen;
  for (const auto& p : box.placements) {
    ++seen[p.name];
    // Every child is listened to for presses and releases, chapter button or not.
    expectTapsOf("mcChaptersBtn_30", "child " + inQuotes(p.name), p.symbol);
  }
  for (const auto& chapter : chapterButtons()) {
    auto it = seen.find(std::string(chapter.button));
    if (it == seen.end())
      problem("mcChaptersBtn_30", "chapter button " + inQuotes(chapter.button) + " missing");
    else if (it->second > 1)
      problem("mcChaptersBtn_30", "chapter button " + inQuotes(chapter.button) + " placed " +
                                      std::to_string(it->second) + " times (expected once)");
  }
  for (const auto& [name, count] : seen) {
    bool isChapter = std::any_of(chapterButtons().begin(), chapterButtons().end(),
                                 [&name = name](const ChapterButton& c) { return c.button == name; });
    if (!isChapter)
      problem("mcChaptersBtn_30",
              "child " + inQuotes(name) + " is not a chapter button (expected only the 28 chapter buttons)");
  }
}

}  // namespace vt::checker
