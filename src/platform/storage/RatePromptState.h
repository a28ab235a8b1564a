#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/services/Services.h"
#include "platform/storage/JsonFile.h"

namespace rt {

/// What the user chose in the rate prompt.
enum class RateChoice { Rate, Later, Never };

/// The rate prompt's memory, kept in one JSON file of the data folder: how
/// often and since when the app has been launched, how many launch signals it
/// has had, and what the user answered. It decides when the prompt is due.
class RatePromptState {
 public:
  struct Counters {
    int launches = 0;
    int64_t firstLaunch = 0;  ///< wall-clock seconds of the first counted launch, 0 for none
    int signals = 0;          ///< launch signals since the last "later" (or ever)
    int64_t laterTime = 0;    ///< when "later" was last chosen, 0 for never
    bool never = false;       ///< "don't ask again"
    bool rated = false;
    bool operator==(const Counters&) const = default;
  };

  explicit RatePromptState(std::filesystem::path file) : file_(std::move(file)) {}

  /// Reads the counters; fields of the wrong type read as their defaults,
  /// and numbers are held within [0, the most their counter holds], so
  /// counting on and the due-date sums stay in range whatever the file says.
  /// Returns a description of what was repaired, or "".
  std::string load();
  const Counters& counters() const { return counters_; }

  /// Counts one launch of the app at `now` (wall-clock seconds) and writes
  /// the file. Counters stop at their largest value rather than wrap.
  bool countLaunch(int64_t now, std::string* problem = nullptr);
  /// Counts one launch signal and writes the file.
  bool countSignal(std::string* problem = nullptr);
  /// Whether the prompt should show now under `config`: never after "rated"
  /// or "never"; otherwise when the launches, the days since the first launch,
  /// the signals and the days since "later" all reach the configured numbers.
  bool due(const RatePromptConfig& config, int64_t now) const;
  /// Records the answer and writes the file. "Later" starts counting signals
  /// again, so the prompt waits for as many signals as it did the first time.
  bool choose(RateChoice choice, int64_t now, std::string* problem = nullptr);

 private:
  bool save(std::string* problem);
  JsonFile file_;
  Counters counters_;
};

}  // namespace rt
