#include "platform/storage/RatePromptState.h"

#include <limits>

namespace rt {

namespace {

constexpr int64_t kSecondsPerDay = int64_t{24} * 60 * 60;

/// Reads a whole number under `key` into `into`, bounded to [0, the most
/// `into` holds]: the file is outside input, and a count or a time that went
/// negative or past the type's range is nothing the app wrote. Counts how
/// many fields were of the wrong type or out of range.
template <typename T>
void readCount(const nlohmann::json& document, const char* key, T& into, int& wrong, int& bounded) {
  auto it = document.find(key);
  if (it == document.end()) return;
  if (!it->is_number_integer()) {
    ++wrong;
    return;
  }
  constexpr T most = std::numeric_limits<T>::max();
  if (it->is_number_unsigned()) {
    uint64_t n = it->template get<uint64_t>();
    into = n > uint64_t(most) ? most : T(n);
    bounded += n > uint64_t(most);
    return;
  }
  int64_t n = it->template get<int64_t>();
  into = n < 0 ? 0 : n > int64_t(most) ? most : T(n);
  bounded += n < 0 || n > int64_t(most);
}

void readFlag(const nlohmann::json& document, const char* key, bool& into, int& wrong) {
  auto it = document.find(key);
  if (it == document.end()) return;
  if (it->is_boolean())
    into = it->get<bool>();
  else
    ++wrong;
}

/// Seconds from `from` to `to`, held at the ends of the range rather than
/// overflowing (a clock passed in by a test, or a time that went wild, can
/// lie anywhere in it).
int64_t secondsSince(int64_t from, int64_t to) {
  int64_t elapsed;
  if (__builtin_sub_overflow(to, from, &elapsed))
    return to > from ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  return elapsed;
}

template <typename T>
void countOne(T& counter) {
  if (counter < std::numeric_limits<T>::max()) ++counter;
}

}  // namespace

std::string RatePromptState::load() {
  counters_ = {};
  std::string problem;
  nlohmann::json document = file_.read(&problem);
  int wrong = 0, bounded = 0;
  readCount(document, "launches", counters_.launches, wrong, bounded);
  readCount(document, "firstLaunch", counters_.firstLaunch, wrong, bounded);
  readCount(document, "signals", counters_.signals, wrong, bounded);
  readCount(document, "laterTime", counters_.laterTime, wrong, bounded);
  readFlag(document, "never", counters_.never, wrong);
  readFlag(document, "rated", counters_.rated, wrong);
  if (!problem.empty()) return problem;
  if (wrong > 0) problem = std::to_string(wrong) + " field(s) of the wrong type read as unset";
  if (bounded > 0)
    problem +=
        (problem.empty() ? "" : ", ") + std::to_string(bounded) + " number(s) out of range read as the nearest bound";
  return problem.empty() ? problem : file_.file().string() + ": " + problem;
}

bool RatePromptState::countLaunch(int64_t now, std::string* problem) {
  countOne(counters_.launches);
  if (counters_.firstLaunch == 0) counters_.firstLaunch = now;
  return save(problem);
}

bool RatePromptState::countSignal(std::string* problem) {
  countOne(counters_.signals);
  return save(problem);
}

bool RatePromptState::due(const RatePromptConfig& config, int64_t now) const {
  if (counters_.never || counters_.rated) return false;
  if (counters_.launches < config.launchesUntilPrompt) return false;
  if (secondsSince(counters_.firstLaunch, now) < int64_t(config.daysUntilPrompt) * kSecondsPerDay) return false;
  if (counters_.signals < config.significantEvents) return false;
  if (counters_.laterTime != 0 &&
      secondsSince(counters_.laterTime, now) < int64_t(config.daysBeforeReminding) * kSecondsPerDay)
    return false;
  return true;
}

bool RatePromptState::choose(RateChoice choice, int64_t now, std::string* problem) {
  switch (choice) {
    case RateChoice::Rate: counters_.rated = true; break;
    case RateChoice::Never: counters_.never = true; break;
    case RateChoice::Later:
      counters_.laterTime = now;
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
