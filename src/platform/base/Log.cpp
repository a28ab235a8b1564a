#include "platform/base/Log.h"

#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "platform/base/AppContext.h"

namespace rt {

namespace {

/// Each line leaves in one write(2) of the whole line: whatever else writes to
/// the same descriptor (std::cerr, a library's own fprintf) cannot land in
/// the middle of it.
class StderrSink final : public LogSink {
 public:
  void write(std::optional<LogLevel> level, std::string_view text) override {
    std::string line;
    line.reserve(text.size() + 8);
    if (level) {
      line += logLevelName(*level);
      line += ": ";
    }
    line += text;
    line += '\n';
    const char* at = line.data();
    size_t left = line.size();
    while (left > 0) {
      const ssize_t wrote = ::write(STDERR_FILENO, at, left);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) return;  // nowhere left to say it
      at += wrote;
      left -= static_cast<size_t>(wrote);
    }
  }
};

struct ProcessLog {
  std::mutex lock;
  StderrSink standardError;
  LogSink* sink = nullptr;  // null: standardError
};

ProcessLog& processLog() {
  static ProcessLog* const log = new ProcessLog;  // never destroyed: threads may log while the process ends
  return *log;
}

void writeLocked(std::optional<LogLevel> level, std::string_view text) {
  ProcessLog& log = processLog();
  std::lock_guard lock(log.lock);
  (log.sink ? *log.sink : static_cast<LogSink&>(log.standardError)).write(level, text);
}

struct Threshold {
  std::atomic<int> level{static_cast<int>(LogLevel::Info)};
  std::string rejected;  // a VT_LOG that names no level, reported once
  std::atomic<bool> reported{false};
};

Threshold& threshold() {
  static Threshold* const state = [] {
    auto* made = new Threshold;  // never destroyed, as the log itself
    if (const char* setting = std::getenv("VT_LOG"); setting && *setting) {
      if (const std::optional<LogLevel> level = parseLogLevel(setting))
        made->level = static_cast<int>(*level);
      else
        made->rejected = setting;
    }
    return made;
  }();
  Threshold& t = *state;
  if (!t.rejected.empty() && !t.reported.exchange(true)) {
    writeLocked(LogLevel::Warning,
                "VT_LOG=" + t.rejected + " names no level (debug, info, warning or error); showing info and above");
  }
  return t;
}

}  // namespace

void logAt(LogLevel level, const std::string& text) {
  if (level != LogLevel::Debug) {
    if (AppContext* app = AppContext::onThisThread(); app && app->appLog(level, text)) return;
  }
  writeProcessLog(level, text);
}

void writeProcessLog(LogLevel level, std::string_view text) {
  if (logShows(level)) writeLocked(level, text);
}

void writeProcessLine(std::string_view text) { writeLocked(std::nullopt, text); }

LogLevel logThreshold() { return static_cast<LogLevel>(threshold().level.load()); }

void setLogThreshold(LogLevel level) { threshold().level = static_cast<int>(level); }

bool logShows(LogLevel level) { return static_cast<int>(level) >= threshold().level.load(); }

LogSink* setLogSink(LogSink* sink) {
  ProcessLog& log = processLog();
  std::lock_guard lock(log.lock);
  LogSink* previous = log.sink;
  log.sink = sink;
  return previous;
}

std::optional<LogLevel> parseLogLevel(std::string_view word) {
  std::string lowered;
  for (char c : word) lowered += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lowered == "debug") return LogLevel::Debug;
  if (lowered == "info") return LogLevel::Info;
  if (lowered == "warning" || lowered == "warn") return LogLevel::Warning;
  if (lowered == "error") return LogLevel::Error;
  return std::nullopt;
}

const char* logLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "DEBUG";
    case LogLevel::Info: return "INFO";
    case LogLevel::Warning: return "WARN";
    case LogLevel::Error: return "ERROR";
  }
  return "INFO";
}

}  // namespace rt
