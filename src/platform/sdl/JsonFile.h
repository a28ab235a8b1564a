#pragma once
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace rt {

/// A small JSON document kept in one file of the data folder, for the desktop
/// services' own state (pending notifications, rate prompt counters).
class JsonFile {
 public:
  explicit JsonFile(std::filesystem::path file) : file_(std::move(file)) {}

  const std::filesystem::path& file() const { return file_; }

  /// Reads the document. A missing file reads as an empty object. A file that
  /// does not parse as a JSON object is renamed aside (".bad-<time>" appended)
  /// so nothing is lost, the problem is described in `problem`, and an empty
  /// object is returned. Never throws.
  nlohmann::json read(std::string* problem = nullptr) const;

  /// Writes the whole document atomically: a temporary file beside it, flushed
  /// to disk, renamed over the old one, then the folder flushed. Creates the
  /// folder when missing. Returns false (describing why in `problem`) when any
  /// step failed; the old file is then left as it was. Never throws.
  bool write(const nlohmann::json& document, std::string* problem = nullptr) const;

 private:
  std::filesystem::path file_;
};

}  // namespace rt
