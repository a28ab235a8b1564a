#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace rt {

/// Result of an asynchronous text load.
struct TextLoadResult {
  enum class Status { Ok, IoError, SecurityError };
  Status status = Status::Ok;
  std::string text;
  std::string error;
};

/// The read-only application directory (the content pack) and loads from it.
class Files {
 public:
  static void setAppDirectory(std::filesystem::path dir);
  static const std::filesystem::path& appDirectory();

  /// Resolves a relative path inside the app directory. Refuses absolute paths,
  /// any ".." component and anything that would land outside: returns nullopt.
  static std::optional<std::filesystem::path> resolve(const std::string& relative);
  /// The same inside `base` instead of the app directory (a pack not yet launched).
  static std::optional<std::filesystem::path> resolveIn(const std::filesystem::path& base, const std::string& relative);

  /// Loads a text file asynchronously; `done` runs later on the app thread
  /// (posted to the runtime), never inside this call.
  static void loadText(const std::string& relative, std::function<void(TextLoadResult)> done);

  /// Blocks until every load started so far has read its file and posted its
  /// completion to the runtime (the completions still run only on the app
  /// thread, from runPosted or advanceTo). The runtime a load was started on
  /// must stay alive until then: hosts and tests call this before destroying it.
  static void waitForLoads();
};

}  // namespace rt
