#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace rt {

/// How much a log line matters, least first. Debug is for notes on how a file
/// was read or a fallback taken that need nothing of whoever reads the log;
/// warnings and errors are what someone should act on.
enum class LogLevel { Debug, Info, Warning, Error };

/// The app's log, the one way every room and layer writes a line.
///
/// A line written on the app thread while an app runs goes to the app
/// (AppContext::appLog: the services' log, which the headless backend records
/// as a `log TEXT` effect and the desktop writes to the process's log). Any
/// other line, from a decoder or loader thread or with no app, goes to the
/// process's log. Debug lines always go to the process's log, never to the
/// app: what an app records must not depend on how much the log shows.
///
/// Any thread may call these.
void logAt(LogLevel level, const std::string& text);
inline void logDebug(const std::string& text) { logAt(LogLevel::Debug, text); }
inline void logInfo(const std::string& text) { logAt(LogLevel::Info, text); }
inline void logWarning(const std::string& text) { logAt(LogLevel::Warning, text); }
inline void logError(const std::string& text) { logAt(LogLevel::Error, text); }

/// Where the process's log lines end up: stderr unless a sink replaces it
/// (setLogSink). Lines reach a sink one at a time, under the log's one lock,
/// so a sink needs no locking of its own and no two lines ever mix.
class LogSink {
 public:
  virtual ~LogSink() = default;
  /// One whole line, without its newline; `level` is empty for a plain line
  /// (writeProcessLine), which is written as it is.
  virtual void write(std::optional<LogLevel> level, std::string_view text) = 0;
};

/// Writes a line to the process's log when its level is shown, never to the
/// app. The services that are the app's log write here. Thread-safe.
void writeProcessLog(LogLevel level, std::string_view text);
/// Writes `text` to the process's log as it is, with no level and whatever
/// the threshold (the traced effect lines, the scenario runner's reports).
/// Thread-safe.
void writeProcessLine(std::string_view text);

/// The least level the process's log shows. It starts at info, or at what the
/// environment variable VT_LOG names (debug, info, warning or error; anything
/// else is reported once and info kept).
LogLevel logThreshold();
void setLogThreshold(LogLevel level);
/// Whether a line at `level` would be shown: a caller can skip building a
/// costly debug line.
bool logShows(LogLevel level);

/// Replaces the process's sink (null: stderr again) and returns the one it
/// replaced (null for stderr). Not owned. Meant for tests' captures.
LogSink* setLogSink(LogSink* sink);

/// The level a word names (debug, info, warning or error, in any case), or
/// nullopt.
std::optional<LogLevel> parseLogLevel(std::string_view word);
/// How stderr marks a line of each level: "DEBUG", "INFO", "WARN", "ERROR".
const char* logLevelName(LogLevel level);

}  // namespace rt
