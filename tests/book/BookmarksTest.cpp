/*
 * Checks how page bookmarks are stored, shown and repaired, first through reconcile() alone and
 * then in the running app. The fixture builds a small bookmark panel from plain test symbols, puts
 * it on the book's pages and points shared storage at a directory inside the test's own. The tests
 * turn pages and tap, then compare several views of the same marks: the label of the mark clip,
 * the rows in the window and the array saved under arrBookMe. Tests that need a prepared record
 * write its file before openMainScreen(), so that the app finds it when it first loads the marks.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "book/mcBookMe_38.h"
#include "platform/storage/SharedStorage.h"
#include "support/AppFixture.h"

using testing_support::AppFixture;
using testing_support::clipSymbol;
using testing_support::place;

namespace {

// Both dereferences are unchecked, so the value must be an array holding nothing but booleans. The
// tests meet this by letting the app load and repair the record before they read it.
std::vector<bool> arrayOf(const rt::StoredValue& v) {
  std::vector<bool> out;
  for (const auto& e : *v.asArray()) out.push_back(*e.asBool());
  return out;
}

// reconcile() returns one flag per index up to the requested count and raises changed when the
// stored value does not already have that form. With a count of 65, 64 entries grow by one, 70 are
// cut but keep the mark at index 64, and exactly 65 pass through with changed left false.
TEST(BookmarkReconcile, FitsTheStoredArrayToThePageCount) {
  // A marked index of 0 means no mark, and an index at or past n is ignored, so this helper cannot
  // mark entry 0.
  auto bools = [](size_t n, size_t marked = 0) {
    rt::StoredValue::Array a(n, rt::StoredValue(false));
    if (marked && marked < n) a[marked] = rt::StoredValue(true);
    return rt::StoredValue(a);
  };
  struct Case {
    const char* what;
    std::optional<rt::StoredValue> stored;
    bool written;
    bool page64;
  };
  const Case cases[] = {
      {"missing", std::nullopt, true, false},     {"empty array", bools(0), true, false},
      {"64 entries", bools(64), true, false},     {"70 entries", bools(70, 64), true, true},
      {"exactly 65", bools(65, 64), false, true}, {"not an array", rt::StoredValue("junk"), true, false},
  };
  for (const Case& c : cases) {
    bool changed = false;
    auto marks = vt::mcBookMe_38::reconcile(c.stored ? &*c.stored : nullptr, 65, changed);
    EXPECT_EQ(marks.size(), 65u) << c.what;
    EXPECT_EQ(changed, c.written) << c.what;
    EXPECT_EQ(marks[64], c.page64) << c.what;
    EXPECT_FALSE(marks[0]) << c.what;
  }
  // The length is already right here, so changed can only come from the string entry, which
  // becomes false while its neighbours keep their values.
  rt::StoredValue mixed(rt::StoredValue::Array{false, true, rt::StoredValue("x")});
  bool changed = false;
  auto marks = vt::mcBookMe_38::reconcile(&mixed, 3, changed);
  EXPECT_TRUE(changed) << "an entry that is not a boolean is repaired";
  EXPECT_EQ(marks, (std::vector<bool>{false, true, false}));
}

class Bookmarks : public AppFixture {
 protected:
  // The base set-up has to run first, because the symbols go into its library and mcCon_18 is
  // fetched from there.
  void SetUp() override {
    AppFixture::SetUp();
    rt::SharedStorage::setDataDirectory(dir_ / "data");
    std::filesystem::create_directories(dir_ / "data");
    // Storage is reached through static calls, so a record cached by an earlier test could
    // otherwise be served in place of this test's directory.
    rt::SharedStorage::resetCache();
    library_.addSymbol(clipSymbol("markArt", 2, {place("", "box", 1, 2)}, {{"gray", 1}, {"red", 2}}));
    library_.addSymbol(clipSymbol("rowsArt", 1));
    library_.addSymbol(clipSymbol(
        "windowArt", 1,
        {place("btnAddBookMark", "plainButton", 1, 1, 0, 0), place("btnRemoveBookmark", "plainButton", 1, 1, 0, 0),
         place("btnCloseBookMarkWin", "plainButton", 1, 1, 600, 0), place("mcCon", "rowsArt", 1, 1, 0, 200)}));
    library_.addSymbol(clipSymbol(
        "mcBookMe_38", 1,
        {place("mcBookMark", "markArt", 1, 1, 600, 150), place("btnBookmarks", "plainButton", 1, 1, 450, 150),
         place("mcWinBookList", "windowArt", 1, 1, 0, 300)}));
    library_.addSymbol(testing_support::shapeSymbol("rowBg", 700, 80));
    library_.addSymbol(clipSymbol(
        "BarBgBookRow", 1,
        {place("", "rowBg", 1, 1), place("txtPageNumber", "plainText", 1, 1, 20, 10),
         place("btnOpen", "plainButton", 1, 1, 300, 10), place("btnDeleteBook", "plainButton", 1, 1, 500, 10)}));
    // The book symbol is copied, given one more placement and added again under its own name,
    // which keeps the rest of the book as the base fixture made it. The panel spans frames 2 to
    // 63, so mark(), window() and rows() are usable on those pages but not on pages 1 and 64.
    rt::SymbolDef bookDef = *library_.symbol("mcCon_18");
    bookDef.placements.push_back(place("mcBookMe", "mcBookMe_38", 2, 63));
    library_.addSymbol(bookDef);
  }
  vt::mcBookMe_38* bookMe() { return book()->child<vt::mcBookMe_38>("mcBookMe"); }
  rt::Clip* mark() { return bookMe()->child<rt::Clip>("mcBookMark"); }
  rt::Container* window() { return bookMe()->child<rt::Container>("mcWinBookList"); }
  rt::Container* rows() { return window()->child<rt::Container>("mcCon"); }
  void goTo(int page) {
    turnTo(page);
    // Set-up after 50 ms, then the mark follows the page on the next frames.
    wait(200);
  }
  void click(rt::DisplayObject* o) {
    tap(o);
    wait(100);
  }
  // Reads the record through storage and not through the app's own arrBookMe, so a mark that was
  // set but not saved shows up as a failure. A missing key gives an empty vector.
  std::vector<bool> stored() {
    auto record = rt::SharedStorage::getLocal("Pelarix_");
    auto v = record->get("arrBookMe");
    return v ? arrayOf(*v) : std::vector<bool>{};
  }
};

TEST_F(Bookmarks, FirstStartWritesSixtyFiveUnmarkedPages) {
  openMainScreen();
  goTo(2);
  auto marks = stored();
  // The index is the page number, so 64 pages need 65 entries and entry 0 belongs to no page.
  ASSERT_EQ(marks.size(), 65u);
  EXPECT_EQ(std::count(marks.begin(), marks.end(), true), 0);
  EXPECT_FALSE(window()->visible);
}

TEST_F(Bookmarks, MarksSurviveARestartAndTheMarkFollowsThePage) {
  openMainScreen();
  goTo(63);
  click(mark());
  EXPECT_EQ(mark()->currentLabel(), "red");
  EXPECT_TRUE(stored()[63]);
  goTo(10);
  EXPECT_EQ(mark()->currentLabel(), "gray");
  // A new run reads the record back.
  runtime_.reset();
  // Without this the second run could be served the cached record, and the saved file would go
  // untested.
  rt::SharedStorage::resetCache();
  openMainScreen();
  goTo(63);
  EXPECT_TRUE(vt::VelmiTorvel::arrBookMe[63]);
  EXPECT_EQ(mark()->currentLabel(), "red");
}

// Page 12 is marked before page 3, yet page 3 has the first row, so the rows follow page order and
// not the order of marking. The second row starts where the first one ends, at 162 plus its
// height. The reader is on page 3, which is marked, so the window offers removal and hides the add
// button.
TEST_F(Bookmarks, RowsStackInPageOrderFrom162) {
  openMainScreen();
  goTo(12);
  click(mark());
  goTo(3);
  click(mark());
  click(bookMe()->getChildByName("btnBookmarks"));
  ASSERT_TRUE(window()->visible);
  ASSERT_EQ(rows()->numChildren(), 2);
  auto* first = dynamic_cast<vt::BarBgBookRow*>(rows()->getChildAt(0));
  auto* second = dynamic_cast<vt::BarBgBookRow*>(rows()->getChildAt(1));
  EXPECT_EQ(first->num, 3);
  EXPECT_EQ(first->child<rt::TextField>("txtPageNumber")->text(), "3");
  EXPECT_DOUBLE_EQ(first->y, 162);
  EXPECT_EQ(second->child<rt::TextField>("txtPageNumber")->text(), "12");
  EXPECT_DOUBLE_EQ(second->y, 162 + first->height());
  EXPECT_FALSE(window()->getChildByName("btnAddBookMark")->visible);
  EXPECT_TRUE(window()->getChildByName("btnRemoveBookmark")->visible);
}

TEST_F(Bookmarks, DeletingTheCurrentPagesRowTurnsTheMarkGray) {
  openMainScreen();
  goTo(12);
  click(mark());
  goTo(3);
  click(mark());
  click(bookMe()->getChildByName("btnBookmarks"));
  // Another page's row: the mark stays red.
  click(rows()->getChildAt(1)->parent() == rows()
            ? dynamic_cast<rt::Container*>(rows()->getChildAt(1))->getChildByName("btnDeleteBook")
            : nullptr);
  EXPECT_EQ(mark()->currentLabel(), "red");
  EXPECT_FALSE(stored()[12]);
  // Page 3 is still row 0, because the row removed before it was the one below.
  click(dynamic_cast<rt::Container*>(rows()->getChildAt(0))->getChildByName("btnDeleteBook"));
  EXPECT_EQ(mark()->currentLabel(), "gray");
  EXPECT_EQ(rows()->numChildren(), 0);
}

TEST_F(Bookmarks, OpeningARowHidesTheWindowAndMovesThePage) {
  openMainScreen();
  goTo(40);
  click(mark());
  // Page 5 stays unmarked, so the red mark at the end can only come from having reached page 40.
  goTo(5);
  click(bookMe()->getChildByName("btnBookmarks"));
  click(dynamic_cast<rt::Container*>(rows()->getChildAt(0))->getChildByName("btnOpen"));
  EXPECT_EQ(page(), 40);
  EXPECT_EQ(pageText(), "40");
  EXPECT_FALSE(window()->visible);
  EXPECT_EQ(mark()->currentLabel(), "red");
}

// The window stays open throughout, so the add and remove buttons have to swap on the tap itself
// and not on the next opening.
TEST_F(Bookmarks, AddAndRemoveButtonsActAsTheMark) {
  openMainScreen();
  goTo(7);
  click(bookMe()->getChildByName("btnBookmarks"));
  click(window()->getChildByName("btnAddBookMark"));
  EXPECT_TRUE(stored()[7]);
  EXPECT_TRUE(window()->getChildByName("btnRemoveBookmark")->visible);
  click(window()->getChildByName("btnRemoveBookmark"));
  EXPECT_FALSE(stored()[7]);
  EXPECT_TRUE(window()->getChildByName("btnAddBookMark")->visible);
}

TEST_F(Bookmarks, ACorruptRecordIsSetAsideAndRepaired) {
  {
    // The inner block closes the stream, which flushes the text to disk before the app looks for
    // it.
    std::ofstream broken(dir_ / "data" / "Pelarix_.json");
    broken << "{ not json";
  }
  openMainScreen();
  goTo(2);
  EXPECT_EQ(stored().size(), 65u);
  int asides = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_ / "data")) {
    asides += e.path().filename().string().find("corrupt") != std::string::npos;
  }
  EXPECT_EQ(asides, 1) << "the unreadable record is kept under another name";
}

TEST_F(Bookmarks, AValueTheMarksCannotUseCostsNoOtherMark) {
  {
    // Pages 3 and 12 marked, page 5 holding a keyed group, and an unrelated key with one.
    std::string marks = "false, false, false, true, false, {\"odd\": true}";
    // The text above covers indices 0 to 5 and the loop adds 59 entries for 6 to 64, 65 in all.
    // With the length right, the object at index 5 is the one thing in the array to repair.
    for (int page = 6; page <= 64; ++page) marks += page == 12 ? ", true" : ", false";
    std::ofstream(dir_ / "data" / "Pelarix_.json") << "{\"arrBookMe\": [" << marks << "], \"later\": {\"a\": 1}}";
  }
  openMainScreen();
  goTo(2);
  std::vector<bool> marks = stored();
  ASSERT_EQ(marks.size(), 65u);
  std::vector<int> marked;
  for (size_t page = 0; page < marks.size(); ++page)
    if (marks[page]) marked.push_back(int(page));
  EXPECT_EQ(marked, (std::vector<int>{3, 12})) << "the entry that is not a boolean reads as unmarked";
  for (const auto& e : std::filesystem::directory_iterator(dir_ / "data"))
    EXPECT_EQ(e.path().filename(), "Pelarix_.json") << "nothing is set aside";
  // With the cache dropped, the other key has to come from the file as the repair left it.
  rt::SharedStorage::resetCache();
  EXPECT_TRUE(rt::SharedStorage::getLocal("Pelarix_")->get("later").has_value()) << "the other key survives the write";
}

TEST_F(Bookmarks, ARecordNestedTooDeepIsSetAsideAndTheAppStarts) {
  // The bookmark array is well formed and marks page 3, but the 50,000 nested arrays after it make
  // the whole record unreadable, so that mark is lost as well and page 3 shows gray.
  const std::string bytes = "{\"arrBookMe\": [false, false, false, true], \"junk\": " + std::string(50'000, '[') +
                            std::string(50'000, ']') + "}";
  std::ofstream(dir_ / "data" / "Pelarix_.json") << bytes;
  openMainScreen();
  goTo(3);
  std::vector<bool> marks = stored();
  ASSERT_EQ(marks.size(), 65u);
  EXPECT_EQ(std::count(marks.begin(), marks.end(), true), 0) << "the marks were unreadable, so none are shown";
  EXPECT_EQ(mark()->currentLabel(), "gray");
  int asides = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_ / "data"))
    if (e.path().filename().string().find("corrupt") != std::string::npos) {
      ++asides;
      std::ifstream in(e.path());
      // Comparing inside EXPECT_TRUE keeps a failure from printing two strings of over 100,000
      // characters.
      EXPECT_TRUE(std::string((std::istreambuf_iterator<char>(in)), {}) == bytes) << "kept as it was";
    }
  EXPECT_EQ(asides, 1);
}

}  // namespace
