#pragma once
// A scratch folder of the test's own. Its name carries the process, the test
// and a count, so two suites, or two copies of one suite, running at once
// never share a folder, and neither do two folders of one test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>

namespace testing_support {

class TempDir {
 public:
  /// `tag` says in the name what the folder holds; it need not be unique.
  explicit TempDir(const std::string& tag = "scratch") {
    static std::atomic<int> made{0};
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "vt-" + tag + "-" + std::to_string(::getpid());
    if (test) name += std::string("-") + test->test_suite_name() + "." + test->name();
    name += "-" + std::to_string(made++);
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
  std::filesystem::path path_;
};

}  // namespace testing_support
