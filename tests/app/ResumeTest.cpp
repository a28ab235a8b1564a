#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "book/ChapterMarks.h"
#include "book/ReadingProgress.h"
#include "support/AppFixture.h"

using testing_support::AppFixture;

namespace {

class Resume : public AppFixture {
 protected:
  void keep(const std::string& json) {
    std::ofstream(dir_ / "data" / "progress.json") << json;
    rt::SharedStorage::resetCache();
  }
  /// Files of the data folder set aside as unreadable.
  int asides() const {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_ / "data"))
      count += entry.path().filename().string().find("progress") != std::string::npos &&
               entry.path().filename().string().find("corrupt") != std::string::npos;
    return count;
  }
  void relaunch() {
    runtime_.reset();
    rt::SharedStorage::resetCache();
    openMainScreen();
  }
};

TEST_F(Resume, ThePlayButtonOpensTheKeptPageOrTheContents) {
  struct Case {
    const char* record;
    int page;
  };
  const Case cases[] = {
      {"", 1},  // the first time
      {R"({"place": {"page": 5, "scroll": 0}})", 5},
      {R"({"place": {"page": 99, "scroll": 0}})", 1},  // no page of this book
      {R"({"place": {"page": 0}})", 1},
      {R"({"place": {"page": 2.5}})", 1},
      {R"({"place": "page 5"})", 1},
      {R"({"place": {"page": 5}, "pages": {"x": 1, "3": {"heard": "yes"}}})", 5},  // the rest costs only itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    std::filesystem::remove(dir_ / "data" / "progress.json");
    if (*c.record) keep(c.record);
    relaunch();
    EXPECT_EQ(page(), c.page);
    EXPECT_EQ(pageText(), c.page < 10 ? "0" + std::to_string(c.page) : std::to_string(c.page));
  }
}

TEST_F(Resume, ADamagedRecordIsSetAsideAndTheAppStartsOnTheContents) {
  keep("{\"place\": {\"page\": 5");
  openMainScreen();
  EXPECT_EQ(page(), 1);
  EXPECT_EQ(asides(), 1) << "the unreadable record is kept under another name";
  // Reading on writes a whole record again, which the next start reads.
  turnTo(3);
  wait(100);
  relaunch();
  EXPECT_EQ(page(), 3);
  EXPECT_EQ(asides(), 1);
}

TEST_F(Resume, ARecordWithEntriesOfTheWrongFormIsKeptAsideBeforeItIsRewritten) {
  keep(R"({"place": {"page": 4}, "pages": {"3": {"heard": "yes", "best": 12, "asked": 10}}})");
  openMainScreen();
  EXPECT_EQ(page(), 4);
  EXPECT_FALSE(vt::ReadingProgress::heard(3));
  EXPECT_FALSE(vt::ReadingProgress::best(3));
  vt::ReadingProgress::markHeard(6);
  vt::ReadingProgress::keepNoted();
  int copies = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_ / "data"))
    copies += entry.path().filename().string().rfind("progress", 0) == 0;
  EXPECT_EQ(copies, 2) << "the record as it was, beside the one rewritten";
  relaunch();
  EXPECT_TRUE(vt::ReadingProgress::heard(6));
}

TEST_F(Resume, TheBestScoreIsKept) {
  openMainScreen();
  EXPECT_TRUE(vt::ReadingProgress::keepScore(3, {6, 10}));
  EXPECT_FALSE(vt::ReadingProgress::keepScore(3, {5, 10}));
  EXPECT_FALSE(vt::ReadingProgress::keepScore(3, {3, 5})) << "the same share of a shorter round";
  EXPECT_TRUE(vt::ReadingProgress::keepScore(3, {9, 10}));
  relaunch();
  ASSERT_TRUE(vt::ReadingProgress::best(3));
  EXPECT_EQ(vt::ReadingProgress::best(3)->right, 9);
  EXPECT_EQ(vt::ReadingProgress::best(3)->asked, 10);
}

}  // namespace

namespace {

TEST_F(Resume, AChapterIsMarkedHeardOnceEveryWordOfAPageIsTappedAndTestedWithItsScores) {
  openMainScreen();
  EXPECT_EQ(vt::chapterMarkText(2, 4), "अभी शुरू नहीं");
  vt::ReadingProgress::noteTapped(4, "0/btn1", 2);
  vt::ReadingProgress::noteTapped(4, "0/btn1", 2);
  EXPECT_FALSE(vt::ReadingProgress::heard(4)) << "one word tapped twice is not the page heard";
  vt::ReadingProgress::noteTapped(4, "0/btn2", 2);
  EXPECT_TRUE(vt::ReadingProgress::heard(4));
  EXPECT_EQ(vt::chapterMarkText(2, 4), "सुना हुआ");
  EXPECT_EQ(vt::chapterMarkText(5, 7), "अभी शुरू नहीं");
  vt::ReadingProgress::keepScore(3, {9, 10});
  vt::ReadingProgress::keepScore(2, {3, 5});
  EXPECT_EQ(vt::chapterMarkText(2, 4), "परखा: 15 में से 12 सही");
  // What was noted is written when the page turns, and read again at the next start.
  turnTo(5);
  relaunch();
  EXPECT_TRUE(vt::ReadingProgress::heard(4));
  EXPECT_EQ(vt::chapterMarkText(2, 4), "परखा: 15 में से 12 सही");
}

}  // namespace
