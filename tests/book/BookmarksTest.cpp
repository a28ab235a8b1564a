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

TEST(BookmarkReconcile, FitsTheStoredArrayToThePageCount) {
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
    bool keptAside;  ///< the write loses something of what was stored
  };
  const Case cases[] = {
      {"missing", std::nullopt, true, false, false},     {"empty array", bools(0), true, false, false},
      {"64 entries", bools(64), true, false, false},     {"70 entries", bools(70, 64), true, true, true},
      {"exactly 65", bools(65, 64), false, true, false}, {"not an array", rt::StoredValue("junk"), true, false, true},
  };
  for (const Case& c : cases) {
    auto r = vt::mcBookMe_38::reconcile(c.stored ? &*c.stored : nullptr, 65);
    EXPECT_EQ(r.marks.size(), 65u) << c.what;
    EXPECT_EQ(r.write, c.written) << c.what;
    EXPECT_EQ(r.marks[64], c.page64) << c.what;
    EXPECT_FALSE(r.marks[0]) << c.what;
    EXPECT_EQ(!r.altered.empty(), c.keptAside) << c.what << ": " << r.altered;
  }
}

TEST(BookmarkReconcile, MarksInOtherFormsAreReadAndWhatIsNoMarkCostsOnlyItsPage) {
  struct Case {
    const char* what;
    rt::StoredValue entry;
    bool marked;
    bool asWritten;  ///< a boolean already: nothing to keep aside
  };
  const Case cases[] = {
      {"true", true, true, true},
      {"false", false, false, true},
      {"1", 1, true, false},
      {"0", 0, false, false},
      {"1.0", 1.0, true, false},
      {"\"true\"", "true", true, false},
      {"\"false\"", "false", false, false},
      {"2", 2, false, false},
      {"0.5", 0.5, false, false},
      {"-1", -1, false, false},
      {"\"yes\"", "yes", false, false},
      {"\"True\"", "True", false, false},
      {"null (an unreadable number)", rt::StoredValue(), false, false},
      {"a list", rt::StoredValue::Array{true}, false, false},
      {"a keyed group", rt::StoredValue::Object{{"on", true}}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rt::StoredValue::Array entries(4, rt::StoredValue(false));
    entries[1] = true;
    entries[2] = c.entry;
    rt::StoredValue stored(entries);
    auto r = vt::mcBookMe_38::reconcile(&stored, 4);
    EXPECT_EQ(r.marks, (std::vector<bool>{false, true, c.marked, false})) << "the other marks stay";
    EXPECT_EQ(r.write, !c.asWritten);
    if (c.asWritten) {
      EXPECT_EQ(r.altered, "");
    } else {
      EXPECT_NE(r.altered.find("entry 2 "), std::string::npos) << r.altered;
    }
  }
  // A mark on page 0 or past the last page has nowhere to go, and is named.
  rt::StoredValue edges(rt::StoredValue::Array{true, false, 1, "true", false});
  auto r = vt::mcBookMe_38::reconcile(&edges, 3);
  EXPECT_EQ(r.marks, (std::vector<bool>{false, false, true}));
  EXPECT_EQ(
      r.altered,
      "held arrBookMe entry 2 written as 1, 0 or text, read as marks, entries 0, 3, 4 outside the pages, dropped");
}

class Bookmarks : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    rt::SharedStorage::setDataDirectory(dir_ / "data");
    std::filesystem::create_directories(dir_ / "data");
    rt::SharedStorage::resetCache();
    library_.addSymbol(clipSymbol("markArt", 2, {place("", "box", 1, 2)}, {{"gray", 1}, {"red", 2}}));
    library_.addSymbol(clipSymbol("rowsArt", 1));
    // The shade reaches from the top of the stage, above the window, to the navigation bar.
    library_.addSymbol(testing_support::shapeSymbol("shadeBox", 750, 1196));
    library_.addSymbol(clipSymbol("shadeArt", 1, {place("", "shadeBox", 1, 1)}));
    library_.addSymbol(clipSymbol(
        "windowArt", 1,
        {place("mcListShade", "shadeArt", 1, 1, 0, -300), place("btnAddBookMark", "plainButton", 1, 1, 0, 0),
         place("btnRemoveBookmark", "plainButton", 1, 1, 0, 0),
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
  std::vector<bool> stored() {
    auto record = rt::SharedStorage::getLocal("Pelarix_");
    auto v = record->get("arrBookMe");
    return v ? arrayOf(*v) : std::vector<bool>{};
  }
  /// The marked pages of the record on disk, as a new run reads it.
  std::vector<int> markedPages() {
    rt::SharedStorage::resetCache();
    std::vector<bool> marks = stored();
    EXPECT_EQ(marks.size(), 65u);
    std::vector<int> pages;
    for (size_t page = 0; page < marks.size(); ++page)
      if (marks[page]) pages.push_back(int(page));
    return pages;
  }
  /// The contents of the records set aside in the data folder.
  std::vector<std::string> keptAside() const {
    std::vector<std::string> contents;
    for (const auto& e : std::filesystem::directory_iterator(dir_ / "data")) {
      if (e.path().filename().string().rfind("Pelarix_.corrupt-", 0) != 0) continue;
      std::ifstream in(e.path(), std::ios::binary);
      contents.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return contents;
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

TEST_F(Bookmarks, TheShadeUnderTheListDimsThePageAndATapOnItClosesTheList) {
  openMainScreen();
  goTo(7);
  auto* shade = window()->getChildByName("mcListShade");
  ASSERT_NE(shade, nullptr);
  click(bookMe()->getChildByName("btnBookmarks"));
  ASSERT_TRUE(window()->visible);
  EXPECT_TRUE(shade->visible);
  // The page mark lies under the shade: a tap there closes the list and marks nothing.
  tapAt(centre(mark()));
  wait(100);
  EXPECT_FALSE(window()->visible);
  EXPECT_FALSE(stored()[7]);
  EXPECT_EQ(page(), 7);
  // Over the list's own buttons the shade takes nothing.
  click(bookMe()->getChildByName("btnBookmarks"));
  click(window()->getChildByName("btnAddBookMark"));
  EXPECT_TRUE(window()->visible);
  EXPECT_TRUE(stored()[7]);
}

TEST_F(Bookmarks, TheBackKeyClosesTheTopmostDialogBeforeItTurnsTheBook) {
  openMainScreen();
  goTo(7);
  click(bookMe()->getChildByName("btnBookmarks"));
  ASSERT_TRUE(window()->visible);
  // The page jump dialog opens over the list.
  click(root_->getChildByName("btnPage"));
  auto* dialog = root_->getChildByName("mcPageDialog");
  ASSERT_TRUE(dialog->visible);
  runtime_->keyDown(rt::Key::Back);
  EXPECT_FALSE(dialog->visible);
  ASSERT_EQ(page(), 7) << "the back key turned the book behind the dialog";
  EXPECT_TRUE(window()->visible) << "one back closed two dialogs";
  runtime_->keyDown(rt::Key::Back);
  ASSERT_EQ(page(), 7) << "the back key turned the book behind the list";
  EXPECT_FALSE(window()->visible);
  runtime_->keyDown(rt::Key::Back);
  EXPECT_EQ(page(), 1);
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
  // Pages 3 and 12 marked, page 5 holding a keyed group, and an unrelated key with one.
  std::string marks = "false, false, false, true, false, {\"odd\": true}";
  for (int page = 6; page <= 64; ++page) marks += page == 12 ? ", true" : ", false";
  const std::string bytes = "{\"arrBookMe\": [" + marks + "], \"later\": {\"a\": 1}}";
  std::ofstream(dir_ / "data" / "Pelarix_.json") << bytes;
  openMainScreen();
  goTo(2);
  EXPECT_EQ(markedPages(), (std::vector<int>{3, 12})) << "the entry that is not a boolean reads as unmarked";
  EXPECT_EQ(keptAside(), std::vector<std::string>{bytes}) << "the record as it was, before the repair replaced it";
  rt::SharedStorage::resetCache();
  EXPECT_TRUE(rt::SharedStorage::getLocal("Pelarix_")->get("later").has_value()) << "the other key survives the write";
}

TEST_F(Bookmarks, MarksWrittenInOtherFormsAndAnUnreadableEntryKeepEveryOtherMark) {
  // Marks as 1 and "true", unmarked pages as 0 and "false", and one number
  // the JSON parser refuses the whole document for.
  std::string entries = "false";
  for (int page = 1; page <= 64; ++page) {
    const char* entry = page == 3    ? "1"
                        : page == 7  ? "\"true\""
                        : page == 9  ? "1e400"
                        : page == 12 ? "true"
                        : page == 20 ? "0"
                        : page == 21 ? "\"false\""
                                     : "false";
    entries += std::string(", ") + entry;
  }
  const std::string bytes = "{\"arrBookMe\": [" + entries + "]}";
  std::ofstream(dir_ / "data" / "Pelarix_.json") << bytes;
  openMainScreen();
  goTo(3);
  EXPECT_EQ(mark()->currentLabel(), "red");
  EXPECT_EQ(markedPages(), (std::vector<int>{3, 7, 12}));
  EXPECT_EQ(keptAside(), std::vector<std::string>{bytes}) << "kept as it was before the rewrite";
  std::vector<std::string> lines;
  for (const std::string& e : services_.effects)
    if (e.rfind("log ", 0) == 0) lines.push_back(e);
  ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(services_.effects);
  EXPECT_NE(lines[0].find("1e400"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("entries 3, 7, 20, 21 written as 1, 0 or text"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("entry 9 holding no mark, read as unmarked"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("kept a copy as " + (dir_ / "data").string() + "/Pelarix_.corrupt-"), std::string::npos)
      << lines[0];

  // The rewritten record holds plain marks: a new run reads it as it is and keeps nothing more aside.
  runtime_.reset();
  rt::SharedStorage::resetCache();
  services_.effects.clear();
  openMainScreen();
  goTo(7);
  EXPECT_EQ(mark()->currentLabel(), "red");
  EXPECT_EQ(markedPages(), (std::vector<int>{3, 7, 12}));
  EXPECT_EQ(keptAside().size(), 1u);
  EXPECT_EQ(services_.count("log "), 0) << ::testing::PrintToString(services_.effects);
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
