/*
 * Keeps a list of notifications in memory and mirrors it to a JSON file. Loading rebuilds the list
 * entry by entry, dropping unfit ones and reporting how many; each change alters memory first and
 * then rewrites the whole document. Load before the first change, since a save replaces whatever
 * the file held with the list in memory.
 */
#include "platform/storage/NotificationSchedule.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace rt {

namespace {

constexpr int kFormatVersion = 1;

/// The whole number `value` holds, when it holds one that fits 64 bits.
std::optional<int64_t> int64Of(const nlohmann::json& value) {
  // Tested first because is_number_integer is true for unsigned values too, and
  // 9223372036854775808, one past the int64 maximum, must be refused rather than converted.
  if (value.is_number_unsigned()) {
    uint64_t n = value.get<uint64_t>();
    if (n > uint64_t(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return int64_t(n);
  }
  if (value.is_number_integer()) return value.get<int64_t>();
  return std::nullopt;
}

/// The entry as a notification, or nothing when a field is missing or unfit.
std::optional<PendingNotification> entryOf(const nlohmann::json& entry) {
  if (!entry.is_object()) return std::nullopt;
  // A missing key yields null, which fails the number and string checks alike, so absent and
  // mistyped fields need no separate handling.
  auto field = [&](const char* key) { return entry.contains(key) ? entry[key] : nlohmann::json(); };
  std::optional<int64_t> id = int64Of(field("id"));
  std::optional<int64_t> due = int64Of(field("due"));
  if (!id || *id < std::numeric_limits<int>::min() || *id > std::numeric_limits<int>::max() || !due)
    return std::nullopt;
  for (const char* text : {"title", "message", "action"})
    if (!field(text).is_string()) return std::nullopt;
  return PendingNotification{int(*id), *due, entry["title"].get<std::string>(), entry["message"].get<std::string>(),
                             entry["action"].get<std::string>()};
}

}  // namespace

std::string NotificationSchedule::load() {
  // Cleared before reading, so the early returns below leave an empty list rather than entries
  // from a previous load.
  pending_.clear();
  std::string problem;
  nlohmann::json document = file_.read(&problem);
  auto list = document.find("pending");
  if (list == document.end()) return problem;
  if (!list->is_array()) return file_.file().string() + ": \"pending\" is not a list; dropped it";
  int dropped = 0;
  for (const auto& entry : *list) {
    if (std::optional<PendingNotification> notification = entryOf(entry))
      pending_.push_back(std::move(*notification));
    else
      ++dropped;
  }
  if (dropped > 0 && problem.empty())
    problem = file_.file().string() + ": dropped " + std::to_string(dropped) +
              " pending notification(s) without id, due, title, message and action";
  return problem;
}

bool NotificationSchedule::cancelAll(std::string* problem) {
  pending_.clear();
  return save(problem);
}

bool NotificationSchedule::schedule(const PendingNotification& notification, std::string* problem) {
  // Erasing before appending keeps ids unique and moves a replaced notification to the end of the
  // list.
  std::erase_if(pending_, [&](const PendingNotification& p) { return p.id == notification.id; });
  pending_.push_back(notification);
  return save(problem);
}

bool NotificationSchedule::save(std::string* problem) {
  // Made an array explicitly so that an empty schedule is written as [] and not null, which load
  // would reject as not a list.
  nlohmann::json list = nlohmann::json::array();
  for (const auto& p : pending_)
    list.push_back({{"id", p.id}, {"due", p.due}, {"title", p.title}, {"message", p.message}, {"action", p.action}});
  return file_.write({{"version", kFormatVersion}, {"pending", list}}, problem);
}

}  // namespace rt
