#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/storage/JsonFile.h"

namespace rt {

/// One local notification waiting for its time.
struct PendingNotification {
  int id = 0;
  /// When it falls due, on the clock of whoever keeps the schedule: the
  /// desktop keeps wall-clock seconds since 1970, a headless run milliseconds
  /// of its app clock.
  int64_t due = 0;
  std::string title, message, action;
  bool operator==(const PendingNotification&) const = default;
};

/// The pending local notifications of the app, kept in one JSON file so that
/// cancelling and replacing hold across restarts. A desktop has no system
/// notification centre we can rely on, so the schedule is the notification;
/// a headless run keeps one too, so a relaunch finds what the last run left.
class NotificationSchedule {
 public:
  explicit NotificationSchedule(std::filesystem::path file) : file_(std::move(file)) {}

  /// Reads the file. Entries that lack a field, carry the wrong type or an id
  /// out of range are dropped; a file that does not parse is set aside (see
  /// JsonFile). Returns
  /// a description of what was repaired, or "" when the file was sound.
  std::string load();

  const std::vector<PendingNotification>& pending() const { return pending_; }

  /// Drops every pending notification and writes the file. Returns false
  /// (with the reason in `problem`) when the write failed; memory is updated anyway.
  bool cancelAll(std::string* problem = nullptr);
  /// Adds `notification`, replacing a pending one with the same id, and writes the file.
  bool schedule(const PendingNotification& notification, std::string* problem = nullptr);

  const std::filesystem::path& file() const { return file_.file(); }

 private:
  bool save(std::string* problem);
  JsonFile file_;
  std::vector<PendingNotification> pending_;
};

}  // namespace rt
