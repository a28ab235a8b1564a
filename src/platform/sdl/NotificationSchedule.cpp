/*
 * Keeps the pending notifications in memory and mirrors them to a JSON file. Each change rewrites
 * the whole list, so load() has to come before the first change, or the entries stored earlier are
 * replaced by what memory holds. Entries that lack a field or have one of the wrong type are
 * dropped one by one while the others are kept.
 */
#include "platform/sdl/NotificationSchedule.h"

#include <algorithm>

namespace rt {

namespace {
constexpr int kFormatVersion = 1;
}

std::string NotificationSchedule::load() {
  pending_.clear();
  std::string problem;
  nlohmann::json document = file_.read(&problem);
  // read() returns an object even for a missing or unreadable file, so find() is valid here and
  // `problem` may already hold its message.
  auto list = document.find("pending");
  if (list == document.end()) return problem;
  if (!list->is_array()) return file_.file().string() + ": \"pending\" is not a list; dropped it";
  int dropped = 0;
  for (const auto& entry : *list) {
    // is_object() must be tested first because value() throws on other types. A missing key yields
    // null, which fails its type test.
    bool sound = entry.is_object() && entry.value("id", nlohmann::json()).is_number_integer() &&
                 entry.value("due", nlohmann::json()).is_number_integer() &&
                 entry.value("title", nlohmann::json()).is_string() &&
                 entry.value("message", nlohmann::json()).is_string() &&
                 entry.value("action", nlohmann::json()).is_string();
    if (!sound) {
      ++dropped;
      continue;
    }
    pending_.push_back({entry["id"].get<int>(), entry["due"].get<int64_t>(), entry["title"].get<std::string>(),
                        entry["message"].get<std::string>(), entry["action"].get<std::string>()});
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
  // An id occurs at most once: scheduling it again removes the old entry and appends the new one
  // at the end.
  std::erase_if(pending_, [&](const PendingNotification& p) { return p.id == notification.id; });
  pending_.push_back(notification);
  return save(problem);
}

bool NotificationSchedule::save(std::string* problem) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& p : pending_)
    list.push_back({{"id", p.id}, {"due", p.dueEpochSeconds}, {"title", p.title}, {"message", p.message},
                    {"action", p.action}});
  return file_.write({{"version", kFormatVersion}, {"pending", list}}, problem);
}

}  // namespace rt
