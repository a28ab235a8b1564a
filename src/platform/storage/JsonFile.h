#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/storage/AtomicFile.h"

namespace rt {

/// A JSON document kept in one file of the data folder (a storage record,
/// the pending notifications, the rate prompt's counters), read tolerantly
/// and written whole through AtomicFile.
class JsonFile {
 public:
  /// The deepest nesting a kept document may have (the outer object counts
  /// as 1). Our files go three levels deep; anything far deeper is damage,
  /// and following it would only cost stack.
  static constexpr int kMaxDepth = 64;

  explicit JsonFile(std::filesystem::path file) : file_(std::move(file)) {}

  const std::filesystem::path& file() const { return file_.file(); }

  /// Reads the document, clearing stale temporaries first. A missing file
  /// reads as an empty object. A file that cannot be read, does not parse,
  /// nests deeper than kMaxDepth or holds something other than an object is
  /// set aside (AtomicFile::setAside) so nothing is lost; the problem and
  /// where the file went are described in `problem`, and an empty object is
  /// returned. Never throws.
  ///
  /// Given `outOfRange`, a number too large for a double (1e400), for which
  /// the parser would refuse the whole document, reads as null instead and
  /// its text is added there: the one value is lost, not the rest. Only for
  /// owners that look at every value and keep the file aside before writing
  /// it back (AtomicFile::copyAside), since the write loses what was there.
  nlohmann::json read(std::string* problem = nullptr, std::vector<std::string>* outOfRange = nullptr) const;

  /// Writes the whole document atomically (see AtomicFile), two-space
  /// indented; text that is not valid UTF-8 is written with replacement
  /// characters rather than failing. Returns false, describing why in
  /// `problem`, when the write failed; the old file is then left as it was.
  bool write(const nlohmann::json& document, std::string* problem = nullptr) const;

  /// Parses `text` as one JSON value nesting at most kMaxDepth deep. Returns
  /// nothing, with the reason in `problem`, for anything else. Never throws.
  static std::optional<nlohmann::json> parse(const std::string& text, std::string* problem = nullptr);

 private:
  AtomicFile file_;
};

}  // namespace rt
