#pragma once
// A scratch folder of its own. Its name carries the process, the running test
// and a count, so two suites, or two copies of one suite, running at once
// never share a folder, and neither do two folders of one test.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>

#ifdef VT_GOOGLETEST
#include <gtest/gtest.h>
#endif

namespace testing_support {

class TempDir {
 public:
  /// `tag` says in the name what the folder holds; it need not be unique.
  explicit TempDir(const std::string& tag = "scratch") {
    static std::atomic<int> made{0};
    std::string name = "vt-" + tag + "-" + std::to_string(::getpid()) + runningTest() + "-" + std::to_string(made++);
    // Parameterised tests have slashes in their names.
    for (char& c : name)
      if (c == '/' || c == '\\') c = '_';
    path_ = std::filesystem::temp_directory_path() / name;
    // Only a dead process with the same id can have left one behind.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  /// "-Suite.Test" in a test, "-Suite" for a folder a whole suite shares, and
  /// nothing outside GoogleTest (a benchmark).
  static std::string runningTest() {
#ifdef VT_GOOGLETEST
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    if (const ::testing::TestInfo* test = unit.current_test_info())
      return std::string("-") + test->test_suite_name() + "." + test->name();
    if (const ::testing::TestSuite* suite = unit.current_test_suite()) return std::string("-") + suite->name();
#endif
    return {};
  }

  std::filesystem::path path_;
};

}  // namespace testing_support
