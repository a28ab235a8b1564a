#include "platform/storage/RatePromptState.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>

#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

constexpr int64_t kNow = 1'800'000'000;
constexpr int64_t kDay = 86'400;

class RatePromptStateTest : public ::testing::Test {
 protected:
  rt::RatePromptState stateFrom(const std::string& json) {
    std::ofstream(folder / "rate-prompt.json") << json;
    rt::RatePromptState state(folder / "rate-prompt.json");
    problem = state.load();
    return state;
  }
  testing_support::TempDir scratch_{"rate-prompt-state"};
  fs::path folder = scratch_.path();
  std::string problem;
};

// Counters a damaged file carries at the integer limits: counting on from them,
// and every due-date sum, stays in range (the sanitize build would stop on an
// overflow) and the prompt still comes when it is due.
TEST_F(RatePromptStateTest, CountersAtTheIntegerLimitsAreBoundedWhenReadBack) {
  const std::string maxInt = std::to_string(std::numeric_limits<int>::max());
  const std::string minInt = std::to_string(std::numeric_limits<int>::min());
  const std::string maxLong = std::to_string(std::numeric_limits<int64_t>::max());
  const std::string minLong = std::to_string(std::numeric_limits<int64_t>::min());
  struct Case {
    std::string file;
    bool dueAfterALaunchAndASignal;
  };
  // 18446744073709551615 is 2^64 - 1, beyond even a signed 64-bit integer. The false cases put a
  // time at the far end of the range, so the one-day wait after it is not over at kNow.
  const Case cases[] = {
      {"{\"launches\": " + maxInt + ", \"signals\": " + maxInt + "}", true},
      {"{\"launches\": " + maxLong + ", \"signals\": 18446744073709551615}", true},
      {"{\"launches\": " + minInt + ", \"signals\": " + minInt + "}", true},
      {"{\"firstLaunch\": " + minLong + ", \"laterTime\": " + minLong + "}", true},
      {"{\"firstLaunch\": " + maxLong + "}", false},
      {"{\"laterTime\": " + maxLong + "}", false},
  };
  rt::RatePromptConfig config;
  config.daysUntilPrompt = 1;
  config.launchesUntilPrompt = 1;
  config.daysBeforeReminding = 1;
  config.significantEvents = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    rt::RatePromptState state = stateFrom(c.file);
    // A reference, so the checks below see the counts change.
    const rt::RatePromptState::Counters& n = state.counters();
    EXPECT_GE(n.launches, 0);
    EXPECT_GE(n.signals, 0);
    // Two days back, so the one-day wait is over at kNow.
    ASSERT_TRUE(state.countLaunch(kNow - 2 * kDay));
    ASSERT_TRUE(state.countSignal());
    EXPECT_GE(n.launches, 1) << "counting on from the limit does not wrap";
    EXPECT_GE(n.signals, 1);
    EXPECT_EQ(state.due(config, kNow), c.dueAfterALaunchAndASignal);
    EXPECT_FALSE(state.due(config, std::numeric_limits<int64_t>::min()));
    // The answer is not checked; the call is here for its date sums at the upper limit.
    state.due(config, std::numeric_limits<int64_t>::max());
  }
}

}  // namespace
