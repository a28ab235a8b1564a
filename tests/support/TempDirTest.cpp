#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

TEST(TempDir, IsThereAtOnceAndGoesWithEverythingInIt) {
  fs::path was;
  {
    TempDir dir("kept");
    was = dir.path();
    ASSERT_TRUE(fs::is_directory(was));
    fs::create_directories(dir / "a/b");
    std::ofstream(dir / "a/b/file.txt") << "x";
    EXPECT_TRUE(fs::exists(was / "a/b/file.txt"));
  }
  EXPECT_FALSE(fs::exists(was));
}

TEST(TempDir, TwoFoldersOfOneTestAndTheFoldersOfTwoCopiesOfItAreApart) {
  TempDir first, second;
  EXPECT_NE(first.path(), second.path());

  // Another process running this very test, as when two suites run at once:
  // it counts on from where this one stands, so only the process tells the
  // folders apart.
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t copy = ::fork();
  ASSERT_NE(copy, -1);
  if (copy == 0) {
    ::close(out[0]);
    std::string made;
    {
      TempDir dir;
      made = dir.path().string();
    }
    const bool written = ::write(out[1], made.data(), made.size()) == static_cast<ssize_t>(made.size());
    ::_exit(written ? 0 : 1);
  }
  ::close(out[1]);
  std::string theirs;
  char buffer[512];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) theirs.append(buffer, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(copy, &status, 0), copy);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  TempDir third;  // the count the copy had
  ASSERT_FALSE(theirs.empty());
  EXPECT_NE(fs::path(theirs), third.path());
  EXPECT_TRUE(fs::is_directory(third.path())) << "the copy removed only its own folder";
  EXPECT_FALSE(fs::exists(theirs));
}

class TempDirNames : public ::testing::TestWithParam<int> {};

TEST_P(TempDirNames, AreOneFolderForAnyTestName) {
  TempDir dir;  // this test's name holds slashes
  EXPECT_EQ(dir.path().parent_path(), fs::temp_directory_path());
  EXPECT_TRUE(fs::is_directory(dir.path()));
}

INSTANTIATE_TEST_SUITE_P(Given, TempDirNames, ::testing::Values(1));

}  // namespace
