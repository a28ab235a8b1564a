#include "platform/storage/FreshDataFolder.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

// A sandbox standing in for a user's disk: a home folder with a working
// folder, a pack and a data folder inside, each with a file to lose.
class FreshDataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"home/work/content", "home/data/nested", "elsewhere"}) {
      fs::create_directories(root / folder);
    }
    for (const char* file : {"home/.profile", "home/work/notes.txt", "home/work/content/library.json",
                             "home/data/bookmarks.json", "home/data/nested/x", "elsewhere/keep"}) {
      std::ofstream(root / file) << "x";
    }
    savedCwd = fs::current_path();
    fs::current_path(root / "home/work");
    const char* home = std::getenv("HOME");
    savedHome = home ? std::optional<std::string>(home) : std::nullopt;
    ::setenv("HOME", (root / "home").c_str(), 1);
  }
  void TearDown() override {
    fs::current_path(savedCwd);
    if (savedHome) {
      ::setenv("HOME", savedHome->c_str(), 1);
    } else {
      ::unsetenv("HOME");
    }
  }

  testing_support::TempDir scratch{"fresh-data"};
  fs::path root = scratch.path();
  fs::path savedCwd;
  std::optional<std::string> savedHome;
};

TEST_F(FreshDataFolderTest, RefusesEveryFolderThatHoldsMoreThanAppData) {
  const fs::path pack = root / "home/work/content";
  struct Case {
    fs::path dir;
    const char* problem;
  } cases[] = {
      {"/", "will not empty /: it holds more than app data"},
      {root / "home", "will not empty"},
      {root / "home/", "will not empty"},
      {root / "home/work", "will not empty"},
      {".", "will not empty"},
      {"..", "will not empty"},
      {root, "will not empty"},
      {pack, "will not empty"},
      {pack / ".." / "content", "will not empty"},
      {root / "home/work/content/../..", "will not empty"},
      {root / "home/data/bookmarks.json", "is not a folder"},
  };
  for (const Case& c : cases) {
    std::string problem;
    EXPECT_FALSE(rt::emptyDataFolder(c.dir, pack, &problem)) << c.dir;
    EXPECT_NE(problem.find(c.problem), std::string::npos) << c.dir << ": " << problem;
  }
  // Nothing was touched by any refusal.
  for (const char* file : {"home/.profile", "home/work/notes.txt", "home/work/content/library.json",
                           "home/data/bookmarks.json", "home/data/nested/x", "elsewhere/keep"}) {
    EXPECT_TRUE(fs::exists(root / file)) << file;
  }
}

TEST_F(FreshDataFolderTest, EmptiesAFolderOfItsOwnAndLeavesWhatItsLinksPointTo) {
  const fs::path data = root / "home/data";
  fs::create_directory_symlink(root / "elsewhere", data / "link");
  std::string problem;
  ASSERT_TRUE(rt::emptyDataFolder(data, root / "home/work/content", &problem)) << problem;
  EXPECT_TRUE(fs::is_directory(data));
  EXPECT_TRUE(fs::is_empty(data));
  EXPECT_TRUE(fs::exists(root / "elsewhere/keep"));

  // A folder that is missing is made, parents and all.
  ASSERT_TRUE(rt::emptyDataFolder(root / "new/data", root / "home/work/content", &problem)) << problem;
  EXPECT_TRUE(fs::is_directory(root / "new/data"));
}

}  // namespace
