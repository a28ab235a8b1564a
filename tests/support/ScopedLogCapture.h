#pragma once
// The process's log caught for a test: while one of these lives, the lines
// that would go to stderr (platform/base/Log.h) are kept here instead, with
// their levels. Lines the app thread writes while an app runs go to the app's
// services as before (a FakeServices keeps them as `log TEXT` effects).
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Log.h"

namespace testing_support {

class ScopedLogCapture final : public rt::LogSink {
 public:
  struct Line {
    std::optional<rt::LogLevel> level;  ///< empty for a plain line
    std::string text;
  };

  /// Shows every level from `least` up while it lives (debug unless told, so
  /// a test sees the notes a learner's terminal does not).
  explicit ScopedLogCapture(rt::LogLevel least = rt::LogLevel::Debug)
      : threshold_(rt::logThreshold()), previous_(rt::setLogSink(this)) {
    rt::setLogThreshold(least);
  }
  ~ScopedLogCapture() override {
    rt::setLogSink(previous_);
    rt::setLogThreshold(threshold_);
  }
  ScopedLogCapture(const ScopedLogCapture&) = delete;
  ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

  void write(std::optional<rt::LogLevel> level, std::string_view text) override {
    std::lock_guard lock(mutex_);
    lines_.push_back({level, std::string(text)});
  }

  /// What was caught so far, in order. Any thread may still be writing.
  std::vector<Line> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  /// The texts caught, every level.
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const Line& line : lines()) out.push_back(line.text);
    return out;
  }
  /// The texts caught at `level`.
  std::vector<std::string> texts(rt::LogLevel level) const {
    std::vector<std::string> out;
    for (const Line& line : lines())
      if (line.level == level) out.push_back(line.text);
    return out;
  }
  /// Every line as stderr would show it, one a line: for a failure message.
  std::string all() const {
    std::string text;
    for (const Line& line : lines())
      text += (line.level ? std::string(rt::logLevelName(*line.level)) + ": " : std::string()) + line.text + "\n";
    return text;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
  rt::LogLevel threshold_;
  rt::LogSink* previous_;
};

}  // namespace testing_support
