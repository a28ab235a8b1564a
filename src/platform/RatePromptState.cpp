/*
 * Keeps the counters that decide whether a rating prompt is due and stores them in a JSON file.
 * Call load before any counting or choice: those calls write the whole set back, so starting from
 * unset counters would replace the stored ones. They change the counters in memory first and
 * return whether the write succeeded, so after a failed write memory is ahead of the file.
 */
#include "RatePromptState.h"

namespace rt {

namespace {

constexpr int64_t kSecondsPerDay = 24 * 60 * 60;

template <typename T>
void readField(const nlohmann::json& document, const char* key, T& into, int& wrong) {
  auto it = document.find(key);
  if (it == document.end()) return;
  bool fits;
  // Nothing is converted: 3.0 or "3" is refused for a number and 1 for a flag. A refused field
  // keeps its default and is counted, while an absent one keeps it silently.
  if constexpr (std::is_same_v<T, bool>)
    fits = it->is_boolean();
  else
    fits = it->is_number_integer();
  if (fits)
    into = it->template get<T>();
  else
    ++wrong;
}

}  // namespace

std::string RatePromptState::load() {
  counters_ = {};
  std::string problem;
  nlohmann::json document = file_.read(&problem);
  int wrong = 0;
  readField(document, "launches", counters_.launches, wrong);
  readField(document, "firstLaunch", counters_.firstLaunch, wrong);
  readField(document, "signals", counters_.signals, wrong);
  readField(document, "laterTime", counters_.laterTime, wrong);
  readField(document, "never", counters_.never, wrong);
  readField(document, "rated", counters_.rated, wrong);
  // A problem reported by the file read takes precedence over the count of mistyped fields.
  if (wrong > 0 && problem.empty())
    problem = file_.file().string() + ": " + std::to_string(wrong) + " field(s) of the wrong type read as unset";
  return problem;
}

bool RatePromptState::countLaunch(int64_t now, std::string* problem) {
  ++counters_.launches;
  // Zero stands for "not set", so only the first counted launch fixes the time.
  if (counters_.firstLaunch == 0) counters_.firstLaunch = now;
  return save(problem);
}

bool RatePromptState::countSignal(std::string* problem) {
  ++counters_.signals;
  return save(problem);
}

bool RatePromptState::due(const RatePromptConfig& config, int64_t now) const {
  if (counters_.never || counters_.rated) return false;
  if (counters_.launches < config.launchesUntilPrompt) return false;
  // With daysUntilPrompt at 3 the wait is 259200 seconds: at 259199 the prompt is not due, at
  // 259200 this test passes.
  if (now - counters_.firstLaunch < int64_t(config.daysUntilPrompt) * kSecondsPerDay) return false;
  if (counters_.signals < config.significantEvents) return false;
  // A laterTime of 0 means the prompt was not postponed, so no reminder wait applies.
  if (counters_.laterTime != 0 && now - counters_.laterTime < int64_t(config.daysBeforeReminding) * kSecondsPerDay)
    return false;
  return true;
}

bool RatePromptState::choose(RateChoice choice, int64_t now, std::string* problem) {
  switch (choice) {
    case RateChoice::Rate: counters_.rated = true; break;
    case RateChoice::Never: counters_.never = true; break;
    case RateChoice::Later:
      counters_.laterTime = now;
      // After a postponement the signals must build up again as well as the days pass; launches
      // and firstLaunch keep their values.
      counters_.signals = 0;
      break;
  }
  return save(problem);
}

bool RatePromptState::save(std::string* problem) {
  nlohmann::json document = {{"version", 1},
                             {"launches", counters_.launches},
                             {"firstLaunch", counters_.firstLaunch},
                             {"signals", counters_.signals},
                             {"laterTime", counters_.laterTime},
                             {"never", counters_.never},
                             {"rated", counters_.rated}};
  return file_.write(document, problem);
}

}  // namespace rt
