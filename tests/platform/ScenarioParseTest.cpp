#include "platform/headless/Scenario.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using Kind = rt::ScenarioCommand::Kind;

/// Parses `line` as the third line of a scenario, after a command and a comment.
std::optional<rt::Scenario> parseThirdLine(const std::string& line, rt::ScenarioParseError& error) {
  return rt::Scenario::parse("launch\n# the line under test:\n" + line + "\n", &error);
}

TEST(ScenarioParseTest, LinesItCannotHonourAreRejectedWithTheirLineNumber) {
  struct Case {
    const char* line;
    const char* problem;
  } cases[] = {
      // Numbers past what the command can hold are not cut down to fit.
      {"expect frame / 4294967297", "from 1 to 2147483647"},
      {"expect frame / 2147483648", "from 1 to 2147483647"},
      {"expect frame / 99999999999999999999", "from 1 to 2147483647"},
      {"drag box 10 10 4294967297", "STEPS from 1 to 10000"},
      {"drag box 10 10 10001", "STEPS from 1 to 10000"},
      {"wait 9223372036854775807", "from 0 to 86400000"},
      {"wait 9223372036854775808", "from 0 to 86400000"},
      {"wait 86400001", "from 0 to 86400000"},
      // Coordinates must be finite numbers of a size the stage can use.
      {"tap nan 5", "finite"},
      {"press 5 inf", "finite"},
      {"move -nan 5", "finite"},
      {"release 1e7 5", "within 1000000"},
      {"drag nan 5 10 10", "finite"},
      {"drag box 10 nan", "finite"},
      {"drag 5 5 1e300 0 2", "within 1000000"},
      // Empty names name nothing.
      {"expect frame / \"\"", "a label cannot be empty"},
      {"expect visible \"\" yes", "a path cannot be empty"},
      {"dump \"\"", "a path cannot be empty"},
      {"drag \"\" 10 10", "a path cannot be empty"},
      {"expect playing \"\"", "a name cannot be empty"},
      {"expect static \"\" \"1\"", "a name cannot be empty"},
      {"expect effects \"exit\" \"\"", "an effect line cannot be empty"},
      {"expect shot", "expect shot FILE.png [PERCENT]"},
      {"expect shot a.png 101", "PERCENT from 0 to 100"},
      {"expect shot a.png nan", "PERCENT from 0 to 100"},
      {"expect shot a.png -1", "PERCENT from 0 to 100"},
      // A playback speed the mixer cannot play is refused, not held to its range.
      {"speed 0.2", "from 0.25 to 2"},
      {"speed 2.5", "from 0.25 to 2"},
      {"speed 0", "from 0.25 to 2"},
      {"speed nan", "from 0.25 to 2"},
      {"speed half", "speed FACTOR"},
      {"speed", "speed FACTOR"},
      {"speed 0.5 0.5", "speed FACTOR"},
      {"zoom", "zoom in|out [X Y]"},
      {"zoom wider", "zoom in|out [X Y]"},
      {"zoom in 5", "zoom in|out [X Y]"},
      {"zoom reset 5 5", "zoom in|out [X Y]"},
      {"zoom wheel 5 5", "zoom in|out [X Y]"},
      {"zoom wheel 5 5 nan", "NOTCHES from -100 to 100"},
      {"zoom wheel 5 5 101", "NOTCHES from -100 to 100"},
      {"zoom in nan 5", "finite"},
      {"pan 5", "pan DX DY"},
      {"pan 1e7 0", "within 1000000"},
      {"expect zoom 99", "PERCENT a whole number from 100 to 250"},
      {"expect zoom 251", "PERCENT a whole number from 100 to 250"},
      {"expect zoom 150 5", "PERCENT a whole number from 100 to 250"},
      // A capture is cut from a time to a later one and slowed within what the stretcher can do.
      {"capture", "capture none|fails|noise|FILE"},
      {"capture none please", "capture none|fails|noise|FILE"},
      {"capture a.ogg from 100", "capture none|fails|noise|FILE"},
      {"capture a.ogg from 500 to 500", "from a time to a later one"},
      {"capture a.ogg from -1 to 500", "from a time to a later one"},
      {"capture a.ogg from 0 til 500", "from a time to a later one"},
      {"capture a.ogg slower 5", "from 0.5 to 4"},
      {"capture a.ogg slower nan", "from 0.5 to 4"},
      {"capture a.ogg slower", "from 0.5 to 4"},
      {"capture a.ogg slower 2 from 0 to 10", "capture none|fails|noise|FILE"},
      {"set repeatCount", "set NAME VALUE"},
      {"set repeatCount 3 5", "set NAME VALUE"},
      {"set repeatCount \"\"", "not empty"},
  };
  for (const Case& c : cases) {
    rt::ScenarioParseError error;
    EXPECT_FALSE(parseThirdLine(c.line, error)) << c.line;
    EXPECT_EQ(error.line, 3) << c.line;
    EXPECT_NE(error.message.find(c.problem), std::string::npos) << c.line << "\ngot: " << error.message;
  }
}

TEST(ScenarioParseTest, TheLimitsThemselvesAreAccepted) {
  rt::ScenarioParseError error;
  // Each line holds one command, so line n of the text is `commands[n - 1]` below.
  auto scenario = rt::Scenario::parse(
      "expect frame / 2147483647\n"
      "wait 86400000\n"
      "wait 0\n"
      "tap -1000000 1e6\n"
      "drag box 10 -10 10000\n"
      "expect text field \"\"\n"
      "expect static LOOPING \"\"\n"
      "speed 0.25\n"
      "speed 2\n"
      "speed 0.75\n",
      &error);
  // This must stop the test on failure, because the next line reads through `scenario`.
  ASSERT_TRUE(scenario) << error.line << ": " << error.message;
  const auto& commands = scenario->commands();
  ASSERT_EQ(commands.size(), 10u);
  EXPECT_EQ(commands[0].frame, INT_MAX);
  EXPECT_EQ(commands[1].ms, 86400000);
  // Two numbers make the tap aim at a point of the stage instead of an object's path.
  EXPECT_TRUE(commands[3].atPoint);
  EXPECT_DOUBLE_EQ(commands[3].point.x, -1000000);
  EXPECT_DOUBLE_EQ(commands[3].point.y, 1000000);
  EXPECT_EQ(commands[4].steps, 10000);
  // An empty string is a fair thing to expect of a text field, unlike an empty path or label.
  EXPECT_EQ(commands[5].text, "");
  EXPECT_EQ(commands[7].kind, Kind::Speed);
  // These speeds are exact in binary, so plain equality is enough and would reveal any rounding.
  EXPECT_EQ(commands[7].speed, 0.25);
  EXPECT_EQ(commands[8].speed, 2.0);
  EXPECT_EQ(commands[9].speed, 0.75);
}

TEST(ScenarioParseTest, SetNamesAValueToGive) {
  rt::ScenarioParseError error;
  auto scenario = rt::Scenario::parse("set testSeed 7\nset repeatGap \"twice\"\n", &error);
  ASSERT_TRUE(scenario) << error.line << ": " << error.message;
  const auto& commands = scenario->commands();
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].kind, Kind::Set);
  EXPECT_EQ(commands[0].name, "testSeed");
  EXPECT_EQ(commands[0].text, "7");
  EXPECT_EQ(commands[1].text, "twice");
}

TEST(ScenarioParseTest, ExpectEffectsTakesEveryLineAsOneWholeEffect) {
  rt::ScenarioParseError error;
  // Quotes keep a line with spaces together as one argument and are not part of it; a single word
  // such as exit needs none. Without arguments the command is still valid and holds an empty list.
  auto scenario = rt::Scenario::parse("expect effects\nexpect effects \"stop-all\" \"strip a/b _1\" exit\n", &error);
  ASSERT_TRUE(scenario) << error.line << ": " << error.message;
  const auto& commands = scenario->commands();
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].kind, Kind::ExpectEffects);
  EXPECT_TRUE(commands[0].lines.empty());
  EXPECT_EQ(commands[1].lines, (std::vector<std::string>{"stop-all", "strip a/b _1", "exit"}));
}

TEST(ScenarioParseTest, ExpectShotNamesItsReferenceAndTolerance) {
  rt::ScenarioParseError error;
  auto scenario = rt::Scenario::parse("expect shot ref/a.png\nexpect shot b.png 2.5\n", &error);
  ASSERT_TRUE(scenario) << error.line << ": " << error.message;
  const auto& commands = scenario->commands();
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].kind, Kind::ExpectShot);
  EXPECT_EQ(commands[0].text, "ref/a.png");
  // Leaving the percentage out gives the shared default, so the test does not repeat its value.
  EXPECT_DOUBLE_EQ(commands[0].percent, rt::ScenarioCommand::kDefaultShotPercent);
  EXPECT_DOUBLE_EQ(commands[1].percent, 2.5);
}

TEST(ScenarioParseTest, ACaptureNamesWhatTheMicrophoneHears) {
  rt::ScenarioParseError error;
  auto s = rt::Scenario::parse(
      "capture none\ncapture noise\ncapture in.raw\ncapture a.ogg from 2791 to 4125 slower 1.5\n", &error);
  ASSERT_TRUE(s) << error.message;
  const auto& c = s->commands();
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[0].kind, Kind::Capture);
  EXPECT_EQ(c[0].capture, "none");
  EXPECT_EQ(c[1].capture, "noise");
  EXPECT_EQ(c[2].capture, "file");
  EXPECT_EQ(c[2].text, "in.raw");
  EXPECT_EQ(c[2].ms, 0);
  EXPECT_EQ(c[2].toMs, 0);
  EXPECT_EQ(c[2].slower, 1);
  EXPECT_EQ(c[3].ms, 2791);
  EXPECT_EQ(c[3].toMs, 4125);
  EXPECT_EQ(c[3].slower, 1.5);
}

}  // namespace
