// The one log: levels against the threshold, whole lines on stderr however
// many threads write at once, and where a line goes (the app's services from
// the app thread while an app runs, the process's sink from anywhere else).
#include "platform/base/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <latch>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/Runtime.h"
#include "support/FakeServices.h"
#include "support/Lines.h"
#include "support/ScopedLogCapture.h"

namespace {

using rt::LogLevel;
using testing_support::ScopedLogCapture;

constexpr LogLevel kLevels[] = {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error};

/// Puts the threshold back as it was.
struct KeepThreshold {
  LogLevel was = rt::logThreshold();
  ~KeepThreshold() { rt::setLogThreshold(was); }
};

TEST(Log, EachThresholdShowsItsOwnLevelAndThoseAboveAndPlainLinesAlways) {
  for (LogLevel least : kLevels) {
    ScopedLogCapture log(least);
    for (LogLevel level : kLevels) rt::writeProcessLog(level, rt::logLevelName(level));
    rt::writeProcessLine("plain");
    std::vector<std::string> expected;
    for (LogLevel level : kLevels) {
      EXPECT_EQ(rt::logShows(level), level >= least) << rt::logLevelName(level) << " at " << rt::logLevelName(least);
      if (level >= least) expected.push_back(rt::logLevelName(level));
    }
    expected.push_back("plain");
    EXPECT_EQ(log.texts(), expected) << "threshold " << rt::logLevelName(least);
    EXPECT_FALSE(log.lines().back().level) << "a plain line carries no level";
  }
}

TEST(Log, LevelsAreNamedInAnyCase) {
  const std::map<std::string, std::optional<LogLevel>> words = {
      {"debug", LogLevel::Debug},  {"INFO", LogLevel::Info},   {"Warning", LogLevel::Warning},
      {"warn", LogLevel::Warning}, {"error", LogLevel::Error}, {"", std::nullopt},
      {"verbose", std::nullopt},   {"infos", std::nullopt},    {"debug ", std::nullopt},
  };
  for (const auto& [word, level] : words) EXPECT_EQ(rt::parseLogLevel(word), level) << '"' << word << '"';
}

TEST(Log, StderrMarksEachLineWithItsLevelAndLeavesPlainLinesAsTheyAre) {
  KeepThreshold keep;
  rt::setLogThreshold(LogLevel::Info);
  ::testing::internal::CaptureStderr();
  rt::writeProcessLog(LogLevel::Debug, "not shown");
  rt::writeProcessLog(LogLevel::Info, "sound \"x\": a note");
  rt::writeProcessLog(LogLevel::Warning, "storage: kept a copy");
  rt::writeProcessLog(LogLevel::Error, "library.json: no root");
  rt::writeProcessLine("stop-all");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "INFO: sound \"x\": a note\nWARN: storage: kept a copy\nERROR: library.json: no root\nstop-all\n");
}

TEST(Log, LinesWrittenByManyThreadsAtOnceReachStderrWholeAndUnmixed) {
  // Long lines, all released at once, half of them plain as the trace writes
  // them: a line written in pieces, or beside another's, would show here.
  KeepThreshold keep;
  rt::setLogThreshold(LogLevel::Debug);
  constexpr int kThreads = 8, kLines = 200;
  constexpr size_t kLength = 3000;
  ::testing::internal::CaptureStderr();
  {
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([t, &start] {
        const std::string text(kLength, static_cast<char>('a' + t));
        start.arrive_and_wait();
        for (int i = 0; i < kLines; ++i) {
          if (i % 2)
            rt::writeProcessLine(text);
          else
            rt::logWarning(text);  // no app: to the process's log
        }
      });
    for (std::thread& thread : threads) thread.join();
  }
  const std::vector<std::string> lines = testing_support::splitLines(::testing::internal::GetCapturedStderr());
  ASSERT_EQ(lines.size(), size_t(kThreads * kLines));
  std::map<char, int> perThread;
  int broken = 0;
  std::string firstBroken;
  for (const std::string& line : lines) {
    const std::string body = line.rfind("WARN: ", 0) == 0 ? line.substr(6) : line;
    const bool whole = body.size() == kLength && body.find_first_not_of(body[0]) == std::string::npos;
    if (whole)
      ++perThread[body[0]];
    else if (broken++ == 0)
      firstBroken = line.substr(0, 80) + "...";
  }
  EXPECT_EQ(broken, 0) << "lines that are not one thread's whole line, the first: " << firstBroken;
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(perThread[static_cast<char>('a' + t)], kLines) << "thread " << t;
}

TEST(Log, TheAppThreadsLinesGoToTheAppAndEveryOtherLineToTheProcess) {
  ScopedLogCapture log;
  rt::logInfo("before any app");
  {
    rt::Runtime runtime;
    testing_support::FakeServices services;
    runtime.setServices(&services);
    rt::logInfo("to the app");
    rt::logWarning("a warning to the app");
    rt::logError("an error to the app");
    // Debug lines stay out of what the app records, so a transcript reads
    // the same however much the log shows.
    rt::logDebug("a note");
    std::thread([] { rt::logWarning("from a decoder thread"); }).join();
    {
      // Nor does the threshold change what the app records.
      ScopedLogCapture quiet(LogLevel::Error);
      rt::logInfo("recorded however little is shown");
      EXPECT_TRUE(quiet.lines().empty()) << quiet.all();
    }
    EXPECT_EQ(services.effects,
              (std::vector<std::string>{"log to the app", "log a warning to the app", "log an error to the app",
                                        "log recorded however little is shown"}));
    runtime.setServices(nullptr);
    rt::logWarning("an app without services");
  }
  rt::logInfo("after the app");
  const std::vector<ScopedLogCapture::Line> expected = {
      {LogLevel::Info, "before any app"},
      {LogLevel::Debug, "a note"},
      {LogLevel::Warning, "from a decoder thread"},
      {LogLevel::Warning, "an app without services"},
      {LogLevel::Info, "after the app"},
  };
  const std::vector<ScopedLogCapture::Line> caught = log.lines();
  ASSERT_EQ(caught.size(), expected.size()) << log.all();
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(caught[i].level, expected[i].level) << log.all();
    EXPECT_EQ(caught[i].text, expected[i].text) << log.all();
  }
}

TEST(LogDeathTest, VtLogSetsTheThresholdAndAWordThatIsNoLevelIsSaidOnce) {
  // The threshold is read from the environment at the log's first use, so
  // each setting gets a process of its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* setting;
    LogLevel threshold;
    const char* said;  // on stderr
  };
  const Case cases[] = {
      {"debug", LogLevel::Debug, "^DEBUG: a note\nINFO: a line\n$"},
      {"WARNING", LogLevel::Warning, "^$"},
      {"error", LogLevel::Error, "^$"},
      {"", LogLevel::Info, "^INFO: a line\n$"},
      {"loud", LogLevel::Info,
       "^WARN: VT_LOG=loud names no level \\(debug, info, warning or error\\); showing info and above\n"
       "INFO: a line\n$"},
  };
  for (const Case& c : cases) {
    setenv("VT_LOG", c.setting, 1);
    EXPECT_EXIT(
        {
          rt::logDebug("a note");
          rt::logInfo("a line");
          std::exit(static_cast<int>(rt::logThreshold()));
        },
        ::testing::ExitedWithCode(static_cast<int>(c.threshold)), c.said)
        << "VT_LOG=" << c.setting;
  }
  unsetenv("VT_LOG");
}

}  // namespace
