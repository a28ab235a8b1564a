#include "platform/desktop/DataFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using rt::DataFolder;

class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root / "home");
    vars = {{"HOME", (root / "home").string()}};
  }

  DataFolder::Environment environment() {
    // The returned pointer points into the map's own string, so it holds until that variable is
    // changed or erased. A missing name gives null, as getenv does.
    return [this](const char* name) -> const char* {
      auto it = vars.find(name);
      return it == vars.end() ? nullptr : it->second.c_str();
    };
  }
  std::optional<DataFolder::Choice> choose() {
    return DataFolder::choose("velmi-torvel", "velmitorvel/part2", environment());
  }
  static std::string read(const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  testing_support::TempDir scratch_{"datafolder"};
  fs::path root = scratch_.path();
  std::map<std::string, std::string> vars;
};

TEST_F(DataFolderTest, FollowsTheXdgDataHome) {
  struct Case {
    const char* xdg;  // null: unset
    fs::path expected;
    const char* name;
  };
  const fs::path home = root / "home";
  const Case cases[] = {
      {nullptr, home / ".local/share/velmi-torvel", "unset: the home's .local/share"},
      {"", home / ".local/share/velmi-torvel", "empty counts as unset"},
      {"relative/data", home / ".local/share/velmi-torvel", "a relative path is ignored"},
      {"/srv/data", "/srv/data/velmi-torvel", "an absolute one is used"},
  };
  for (const Case& c : cases) {
    // Erased first so that the null case really runs with the variable unset and not with the
    // value of the case before.
    vars.erase("XDG_DATA_HOME");
    if (c.xdg) vars["XDG_DATA_HOME"] = c.xdg;
    auto choice = choose();
    ASSERT_TRUE(choice) << c.name;
    EXPECT_EQ(choice->folder, c.expected) << c.name;
    EXPECT_EQ(choice->note, "") << c.name;
  }
}

TEST_F(DataFolderTest, AnEarlierVersionsDataIsMovedOverOnceAndNeverReplacesNewerData) {
  const fs::path share = root / "home/.local/share";
  const fs::path old = share / "velmitorvel/part2";
  fs::create_directories(old);
  // The temporary stream closes at the end of the statement, so the bytes are on disk before
  // choose() looks for them.
  std::ofstream(old / "notifications.json") << "{\"kept\": true}";

  auto choice = choose();
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->folder, share / "velmi-torvel");
  EXPECT_EQ(read(choice->folder / "notifications.json"), "{\"kept\": true}");
  EXPECT_FALSE(fs::exists(share / "velmitorvel")) << "the emptied folder of the earlier version stayed";
  EXPECT_NE(choice->note.find("moved"), std::string::npos) << choice->note;

  // Old data turning up again later never replaces what the new folder holds.
  fs::create_directories(old);
  std::ofstream(old / "notifications.json") << "{\"stale\": true}";
  choice = choose();
  EXPECT_EQ(read(choice->folder / "notifications.json"), "{\"kept\": true}");
  EXPECT_EQ(read(old / "notifications.json"), "{\"stale\": true}") << "the old folder was touched";
  EXPECT_EQ(choice->note, "");
}

}  // namespace
