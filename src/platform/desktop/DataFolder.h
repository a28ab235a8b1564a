#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace rt {

/// The per-user folder the desktop keeps the app's data in, by the XDG base
/// directories: $XDG_DATA_HOME/NAME, or ~/.local/share/NAME when
/// XDG_DATA_HOME is unset, empty or not an absolute path, which the XDG
/// rules say to ignore.
class DataFolder {
 public:
  /// Reads an environment variable; null when unset. Tests pass their own.
  using Environment = std::function<const char*(const char*)>;
  static Environment processEnvironment();

  /// The XDG data home: XDG_DATA_HOME when absolute, else HOME (or the
  /// user's home from the password database) with .local/share. Nothing when
  /// no home can be found.
  static std::optional<std::filesystem::path> dataHome(const Environment& environment);

  /// What choose() settled on, and a line saying what it did (or "").
  struct Choice {
    std::filesystem::path folder;
    std::string note;
  };

  /// The folder NAME in the data home. Data kept by earlier versions in
  /// `legacy` (a path relative to the data home, where SDL_GetPrefPath put it)
  /// is moved there the first time, when the new folder does not exist yet;
  /// when it cannot be moved it stays where it is and is used from there, so
  /// nothing kept is ever lost or hidden. Nothing when there is no data home.
  static std::optional<Choice> choose(const std::string& name, const std::filesystem::path& legacy,
                                      const Environment& environment = processEnvironment());
};

}  // namespace rt
