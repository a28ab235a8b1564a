#include "platform/storage/AtomicFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

class AtomicFileTest : public ::testing::Test {
 protected:
  void put(const std::string& name, const std::string& bytes) { std::ofstream(dir_ / name) << bytes; }
  std::string bytesOf(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(dir_)) out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  testing_support::TempDir scratch_{"atomic"};
  fs::path dir_ = scratch_.path();
};

TEST_F(AtomicFileTest, OnlyItsOwnTemporariesAreCleared) {
  struct Case {
    const char* name;
    // Stale means the record's full name plus .tmp, either bare or followed by a hyphen and
    // exactly six letters or digits. Seven characters, or a dot among the six, make it someone
    // else's file.
    bool stale;
  } cases[] = {
      {"rec.json.tmp-a1B2c3", true},
      {"rec.json.tmp", true},  // the name earlier versions wrote to
      {"rec.json", false},
      {"rec.json.tmp-abc.json", false},  // another record whose name begins the same
      {"rec.json.tmp-a1B2c3d", false},
      {"rec.json.tmp-a1.2c3", false},
      {"rec.json.tmpX", false},
      {"other.json.tmp-a1B2c3", false},
  };
  std::vector<std::string> kept;
  for (const Case& c : cases) {
    put(c.name, "x");
    if (!c.stale) kept.push_back(c.name);
  }
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(rt::AtomicFile(dir_ / "rec.json").clearStaleTemporaries(), 2);
  EXPECT_EQ(names(), kept);
}

TEST_F(AtomicFileTest, SetAsideKeepsTheExtensionAndNeverReplaces) {
  for (const char* file : {"rec.json", "counters"}) {
    SCOPED_TRACE(file);
    rt::AtomicFile atomic(dir_ / file);
    std::vector<fs::path> asides;
    for (int i = 0; i < 3; ++i) {
      // Written anew each round, because setting aside moves the file away.
      put(file, "copy " + std::to_string(i));
      std::optional<fs::path> aside = atomic.setAside();
      ASSERT_TRUE(aside);
      asides.push_back(*aside);
    }
    // Read back only after all three moves, so a later copy that replaced an earlier one would
    // show.
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(bytesOf(asides[i]), "copy " + std::to_string(i)) << asides[i];
      const std::string name = asides[i].filename().string(), extension = fs::path(file).extension().string();
      EXPECT_EQ(name.rfind(fs::path(file).stem().string() + ".corrupt-", 0), 0u) << name;
      // For "counters" the extension is empty, and the comparison is between two empty strings.
      EXPECT_EQ(name.substr(name.size() - extension.size()), extension) << name;
    }
    EXPECT_FALSE(fs::exists(dir_ / file));
  }
  std::string problem;
  EXPECT_FALSE(rt::AtomicFile(dir_ / "missing.json").setAside(&problem));
  EXPECT_FALSE(problem.empty());
}

TEST_F(AtomicFileTest, AWriteReplacesTheWholeFileAndLeavesNothingElse) {
  // Neither folder exists yet; the first write has to create them.
  rt::AtomicFile atomic(dir_ / "made" / "here" / "rec.json");
  ASSERT_TRUE(atomic.write("a long first version"));
  // Shorter than the first text, so bytes left over from it would show.
  ASSERT_TRUE(atomic.write("short"));
  EXPECT_EQ(bytesOf(atomic.file()), "short");
  rt::AtomicFile::Contents read = atomic.read();
  EXPECT_EQ(read.status, rt::AtomicFile::Contents::Status::Read);
  EXPECT_EQ(read.bytes, "short");
  // One entry in the folder means that no temporary stayed behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "made" / "here"), fs::directory_iterator()), 1);
  EXPECT_EQ(rt::AtomicFile(dir_ / "none.json").read().status, rt::AtomicFile::Contents::Status::Missing);
}

}  // namespace

// The path taken where the file system has no hard links: a taken name is
// refused with both files left as they were, a free one receives the file,
// and a rename that fails leaves no claim behind.
TEST_F(AtomicFileTest, ClaimedRenameNeverReplaces) {
  put("new", "fresh");
  put("taken", "earlier");
  EXPECT_FALSE(rt::renameIntoClaimedName(dir_ / "new", dir_ / "taken"));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(bytesOf(dir_ / "taken"), "earlier");
  EXPECT_EQ(bytesOf(dir_ / "new"), "fresh");

  EXPECT_TRUE(rt::renameIntoClaimedName(dir_ / "new", dir_ / "free"));
  EXPECT_EQ(bytesOf(dir_ / "free"), "fresh");
  EXPECT_EQ(names(), (std::vector<std::string>{"free", "taken"}));

  EXPECT_FALSE(rt::renameIntoClaimedName(dir_ / "gone", dir_ / "other"));
  EXPECT_EQ(names(), (std::vector<std::string>{"free", "taken"}));
}
