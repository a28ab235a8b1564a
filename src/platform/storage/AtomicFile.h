#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace rt {

/// One file of the data folder that is only ever replaced whole, so a write
/// cut short by a crash or a power cut leaves the old contents or the new,
/// never a mix. Every file the app keeps goes through here and follows one
/// policy:
/// - a write goes to a temporary file beside the target (the same folder, so
///   the rename cannot cross file systems), is flushed to disk, renamed over
///   the target, and then the folder is flushed so the rename itself lasts;
/// - contents that cannot be used are set aside under a name of their own,
///   never over an earlier set-aside file, so every damaged copy survives for
///   inspection;
/// - temporaries that interrupted writes left behind are removed when the
///   file is read, which every owner does once at start.
class AtomicFile {
 public:
  explicit AtomicFile(std::filesystem::path file) : file_(std::move(file)) {}

  const std::filesystem::path& file() const { return file_; }

  /// What a read found.
  struct Contents {
    enum class Status {
      Missing,     ///< no file (first start, or cleared data)
      Read,        ///< `bytes` hold the whole file
      Unreadable,  ///< it exists but cannot be read now; `problem` says why
    };
    Status status = Status::Missing;
    std::string bytes;
    std::string problem;
  };

  /// Clears stale temporaries (see clearStaleTemporaries), then reads the
  /// whole file. Never throws.
  Contents read() const;

  /// Replaces the file with `bytes` as described above, creating the folder
  /// when missing. Returns false, with the reason in `problem`, when any step
  /// failed; the old file is then left as it was and no temporary remains.
  bool write(const std::string& bytes, std::string* problem = nullptr) const;

  /// Renames the file to STEM.corrupt-YYYYMMDDTHHMMSSZ[-N]EXTENSION in its
  /// folder (time in UTC), taking the next free N rather than replacing a file
  /// set aside before. Returns where it went, or nothing with the reason in
  /// `problem`.
  std::optional<std::filesystem::path> setAside(std::string* problem = nullptr) const;

  /// Copies the file to a set-aside name as setAside would give it, leaving
  /// the file itself in place: for contents that were read, but not all as
  /// they stood, before a write replaces them. Returns where the copy went, or
  /// nothing with the reason in `problem` (no partial copy remains).
  std::optional<std::filesystem::path> copyAside(std::string* problem = nullptr) const;

  /// Removes the temporaries of this file (NAME.tmp-XXXXXX, and NAME.tmp as
  /// earlier versions named them) that writes which never reached their
  /// rename left behind. No other file is touched. Returns how many were removed.
  int clearStaleTemporaries() const;

 private:
  std::filesystem::path folder() const;
  /// Tries the set-aside names in turn with `place` (which must fail with
  /// EEXIST for a name already taken) until one is free.
  std::optional<std::filesystem::path> placeAside(bool (*place)(const std::filesystem::path& from,
                                                                const std::filesystem::path& to),
                                                  std::string* problem) const;
  std::filesystem::path file_;
};

/// Renames `from` to `to` only while `to` does not exist, where the file
/// system has neither a no-replace rename nor hard links (the browser's): the
/// name is claimed by creating it exclusively, and the rename then replaces
/// only that claim, which nothing else in the app writes. Returns false with
/// errno set, and both names as they were, when `to` is taken or the rename
/// fails.
bool renameIntoClaimedName(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace rt
