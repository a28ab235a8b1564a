#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/runtime/Runtime.h"
#include "platform/storage/Files.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using rt::Files;
using rt::TextLoadResult;

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = base_ / "app";
    fs::create_directories(app_ / "self_advert" / "logo");
    fs::create_directories(base_ / "outside");
    write(app_ / "self_advert" / "app_list.xml", "\xEF\xBB\xBF<root><app title=\"x\"/></root>");
    write(base_ / "outside" / "secret.txt", "secret");
    fs::create_directory_symlink(base_ / "outside", app_ / "linkOut");
    fs::create_directory_symlink(app_ / "self_advert", app_ / "linkIn");
    fs::create_symlink(base_ / "outside" / "secret.txt", app_ / "secretLink.txt");
    fs::create_symlink(base_ / "outside" / "later.txt", app_ / "dangling.txt");
    previous_ = Files::appDirectory();
    Files::setAppDirectory(app_);
  }
  void TearDown() override {
    Files::waitForLoads();
    Files::setAppDirectory(previous_);
  }
  static void write(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

  /// Starts a load and returns the slot its completion fills.
  std::shared_ptr<std::optional<TextLoadResult>> load(const std::string& relative) {
    // The completion holds its own share of the slot, so it can write there even if the test has
    // let go of it. An empty optional means that the completion has not run yet.
    auto slot = std::make_shared<std::optional<TextLoadResult>>();
    Files::loadText(relative, [slot](TextLoadResult r) { *slot = std::move(r); });
    return slot;
  }

  testing_support::TempDir scratch_{"files"};
  fs::path base_ = scratch_.path(), app_, previous_;
};

TEST_F(FilesTest, ResolvesOnlyPathsThatStayInsideTheAppDirectory) {
  struct Case {
    const char* path;
    bool allowed;
  } cases[] = {
      {"self_advert/app_list.xml", true},
      {"self_advert/logo/not-yet-there.png", true},
      {"./self_advert//app_list.xml", true},
      {"linkIn/app_list.xml", true},  // a link that stays inside is fine
      {"", false},
      {"/etc/passwd", false},
      {"../outside/secret.txt", false},
      {"self_advert/../self_advert/app_list.xml", false},  // ".." is refused even when it would stay inside
      {"self_advert/..", false},
      {"linkOut/secret.txt", false},  // a folder link pointing out
      {"secretLink.txt", false},      // a file link pointing out
      {"dangling.txt", false},        // a link to nowhere yet
  };
  // The temporary folder may itself be reached through a link, so the comparison needs the
  // canonical form that resolve returns.
  const fs::path canonicalApp = fs::canonical(app_);
  for (const Case& c : cases) {
    std::optional<fs::path> resolved = Files::resolve(c.path);
    EXPECT_EQ(resolved.has_value(), c.allowed)
        << "[" << c.path << "] resolved to " << (resolved ? resolved->string() : "nothing");
    if (resolved) {
      // The added slash matters: without it a sibling such as "app-other" would also pass as a
      // path starting with "app".
      EXPECT_EQ(resolved->string().rfind(canonicalApp.string() + "/", 0), 0u) << *resolved;
    }
  }
  EXPECT_EQ(*Files::resolve("self_advert/app_list.xml"), canonicalApp / "self_advert" / "app_list.xml");
  // The result names the real folder and not the link, so callers get the same path whichever way
  // the file was reached.
  EXPECT_EQ(*Files::resolve("linkIn/app_list.xml"), canonicalApp / "self_advert" / "app_list.xml");
}

TEST_F(FilesTest, TextArrivesAsReadOnlyWhenTheAppThreadRunsPostedWork) {
  rt::Runtime runtime;
  auto done = load("self_advert/app_list.xml");
  EXPECT_FALSE(done->has_value()) << "the completion never runs inside loadText";
  EXPECT_TRUE(runtime.pendingLoads());
  // Waits for the reading alone. The completion is queued by then, but it takes runPosted or a
  // clock step to run it.
  Files::waitForLoads();
  EXPECT_FALSE(done->has_value()) << "read, but not yet handed over on the app thread";

  runtime.runPosted();
  ASSERT_TRUE(done->has_value());
  EXPECT_EQ((*done)->status, TextLoadResult::Status::Ok);
  EXPECT_EQ((*done)->text, "\xEF\xBB\xBF<root><app title=\"x\"/></root>") << "the byte-order mark is the caller's";
  EXPECT_FALSE(runtime.pendingLoads());
}

TEST_F(FilesTest, CompletionsAlsoRunFromTheClock) {
  rt::Runtime runtime;
  auto done = load("self_advert/app_list.xml");
  Files::waitForLoads();
  // One millisecond is enough: moving the clock runs posted work too, so a program that just
  // advances time still gets its loads.
  runtime.advanceBy(1);
  ASSERT_TRUE(done->has_value());
  EXPECT_EQ((*done)->status, TextLoadResult::Status::Ok);
}

TEST_F(FilesTest, FailuresAreReportedThroughTheSameCompletion) {
  rt::Runtime runtime;
  // Keeps the two kinds of failure apart: IoError for a path that is allowed but cannot be read as
  // text, SecurityError for one that leaves the app folder.
  struct Case {
    const char* path;
    TextLoadResult::Status status;
  } cases[] = {
      {"self_advert/missing.xml", TextLoadResult::Status::IoError},
      {"self_advert", TextLoadResult::Status::IoError},  // a folder is not a text
      {"../outside/secret.txt", TextLoadResult::Status::SecurityError},
      {"/etc/hostname", TextLoadResult::Status::SecurityError},
      {"linkOut/secret.txt", TextLoadResult::Status::SecurityError},
  };
  for (const Case& c : cases) {
    auto done = load(c.path);
    EXPECT_FALSE(done->has_value()) << c.path << ": even a refusal is delivered later";
    Files::waitForLoads();
    runtime.runPosted();
    ASSERT_TRUE(done->has_value()) << c.path;
    EXPECT_EQ((*done)->status, c.status) << c.path;
    EXPECT_TRUE((*done)->text.empty()) << c.path;
    EXPECT_FALSE((*done)->error.empty()) << c.path;
  }
  EXPECT_FALSE(runtime.pendingLoads());
}

}  // namespace
