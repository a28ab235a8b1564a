// Links vt_app: the demo pack is built from the app's classes, which register
// themselves when linked.
#include "platform/headless/ScenarioRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/display/Clip.h"
#include "platform/runtime/Runtime.h"
#include "support/ScopedLogCapture.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// A pack with no code of its own: a five-frame root at 10 fps (a tick every
// 100 ms) holding shapes, a one-frame panel clip, a hidden box, an input field
// a second panel lying over the box, and a box laid out below the stage.
const char* const kTinyPack = R"({
  "format": 1,
  "frameRate": 10,
  "root": "Root",
  "symbols": {
    "Root": { "kind": "clip", "frames": 5, "labels": { "two": 2 },
      "children": [
        { "name": "box", "symbol": "box", "x": 10, "y": 20 },
        { "name": "panel", "symbol": "Panel", "x": 100, "y": 200 },
        { "name": "hidden", "symbol": "box", "x": 300, "y": 300, "visible": false },
        { "name": "field", "symbol": "field", "x": 50, "y": 600 },
        { "name": "lid", "symbol": "Panel", "x": -5, "y": 15 },
        { "name": "below", "symbol": "box", "x": 10, "y": 1400 }
      ] },
    "Panel": { "kind": "clip", "children": [ { "name": "inner", "symbol": "box", "x": 5, "y": 5 } ] },
    "box": { "kind": "shape", "items": [ { "type": "rect", "x": 0, "y": 0, "width": 100, "height": 50, "fill": "#336699" } ] },
    "field": { "kind": "text", "width": 200, "height": 40, "text": "hi", "input": true, "restrict": "0-9" }
  }
})";

class ScenarioRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(folder / "pack");
    std::ofstream(folder / "pack/library.json") << kTinyPack;
  }

  rt::ScenarioConfig config(const fs::path& pack) {
    rt::ScenarioConfig c;
    c.launch.contentDir = pack;
    c.launch.dataDir = folder / "data";
    c.shotsDir = folder / "shots";
    // The runner is given the addresses of the fixture's streams, so the streams have to outlive
    // it.
    c.out = &out;
    c.err = &err;
    return c;
  }
  /// Runs `text` as "t.scn" on the tiny pack (or `pack`).
  int run(const std::string& text, fs::path pack = {}) {
    // Each call makes a new runner, so no app or effects carry over from the last run. The data
    // folder stays the same within a test.
    runner = std::make_unique<rt::ScenarioRunner>(config(pack.empty() ? folder / "pack" : pack));
    return runner->runText(text, "t.scn");
  }
  fs::path demoPack() const { return fs::path(VT_SOURCE_DIR) / "tests/fixtures/demo"; }

  testing_support::TempDir scratch_{"scenario-runner"};
  fs::path folder = scratch_.path();
  std::ostringstream out, err;
  std::unique_ptr<rt::ScenarioRunner> runner;
};

TEST_F(ScenarioRunnerTest, LinesThatAreNotCommandsMakeTheScenarioUnreadable) {
  struct Case {
    const char* text;
    const char* problem;
  } cases[] = {
      {"launch\nfly away\n", "t.scn:2: unknown command \"fly\""},
      {"# comment\n\nwait soon\n", "t.scn:3: expected \"wait MS"},
      {"wait -5\n", "t.scn:1: expected \"wait MS"},
      {"key end\n", "t.scn:1: expected \"key back|menu|search|left|right|pageup|pagedown|home|space\""},
      {"expect text field \"open\n", "t.scn:1: a quoted argument is not closed"},
      {"expect visible box maybe\n", "t.scn:1: expected \"expect visible PATH yes|no\""},
      {"expect colour box red\n", "t.scn:1: unknown expectation \"colour\""},
      {"tap 10\n", "t.scn:1: expected \"tap PATH | tap X Y\""},
      {"drag box 10\n", "t.scn:1: expected \"drag PATH DX DY [STEPS]"},
      {"shot picture.jpg\n", "t.scn:1: expected \"shot FILE.png\""},
      {"launch now\n", "t.scn:1: expected \"launch\""},
      {"launch\nexpect frame / 4294967297\n", "t.scn:2: expected \"expect frame PATH N|LABEL\" (N from 1 to"},
      {"launch\nwait 1\ntap 5 nan\n", "t.scn:3: nan is not a finite number"},
  };
  for (const Case& c : cases) {
    err.str("");
    EXPECT_EQ(run(c.text), rt::ScenarioRunner::kUnreadable) << c.text;
    // Only a part of the message is compared; some cases stop in the middle of the usage text.
    EXPECT_NE(err.str().find(c.problem), std::string::npos) << "for " << c.text << "got: " << err.str();
  }
}

TEST_F(ScenarioRunnerTest, NothingRunsWhenALaterLineIsBad) {
  EXPECT_EQ(run("launch\ndump\nbogus\n"), rt::ScenarioRunner::kUnreadable);
  // Empty output shows that the whole text is parsed before anything runs.
  EXPECT_EQ(out.str(), "") << "the dump on line 2 ran before line 3 was read";
}

TEST_F(ScenarioRunnerTest, AMissingFileOrPackIsUnreadable) {
  runner = std::make_unique<rt::ScenarioRunner>(config(folder / "pack"));
  EXPECT_EQ(runner->runFile(folder / "nope.scn"), rt::ScenarioRunner::kUnreadable);
  EXPECT_NE(err.str().find("nope.scn: cannot read the scenario file"), std::string::npos) << err.str();

  err.str("");
  // The scenario itself is readable here. The launch fails for want of a pack, and the message
  // still points to the line that asked for it.
  EXPECT_EQ(run("launch\n", folder / "no-pack-here"), rt::ScenarioRunner::kUnreadable);
  EXPECT_NE(err.str().find("t.scn:1: launch"), std::string::npos) << err.str();

  fs::create_directories(folder / "rootless");
  // The library file is valid, but the root it names is not among its symbols.
  std::ofstream(folder / "rootless/library.json") << R"({"format": 1, "root": "Missing", "symbols": {}})";
  err.str("");
  EXPECT_EQ(run("launch\n", folder / "rootless"), rt::ScenarioRunner::kUnreadable);
}

TEST_F(ScenarioRunnerTest, AFailingLineStopsTheRunWithWhatWasExpectedAndFound) {
  // The line is repeated in the message without its trailing note, and the dump after it would
  // print to `out` if the run went on.
  EXPECT_EQ(run("launch\n# a comment\nexpect frame / 3   # trailing note\ndump\n"), rt::ScenarioRunner::kFailed);
  EXPECT_EQ(err.str(), "t.scn:3: expect frame / 3\n  expected: frame 3\n  found:    frame 1\n");
  EXPECT_EQ(out.str(), "") << "nothing after the failed line runs";
}

TEST_F(ScenarioRunnerTest, ExpectationsHoldOnTheTinyPack) {
  // The clip ticks every 100 ms. The first wait gives one tick and frame 2, which carries the
  // label "two"; with the second, 350 ms have passed, three ticks, so frame 4. The leftover 50 ms
  // must not round up to another frame. Slashes before and after a path make no difference.
  const char* scenario = R"(
launch
expect frame / 1
expect exists panel/inner yes
expect exists /panel/inner/ yes
expect exists panel/nothing no
expect visible box yes
expect visible hidden no
expect text field "hi"
expect silent
wait 100
expect frame / two
wait 250
expect frame / 4
)";
  EXPECT_EQ(run(scenario), rt::ScenarioRunner::kHeld) << err.str();
}

TEST_F(ScenarioRunnerTest, ExpectationsThatDoNotHoldSayWhatWasThere) {
  struct Case {
    const char* line;
    const char* found;
  } cases[] = {
      {"expect frame / two", "found:    frame 1\n"},
      {"expect frame / nolabel", "the clip carries no label \"nolabel\""},
      {"expect frame / 9", "a clip of 5 frames"},
      {"expect frame box 1", "a box, which has no timeline"},
      {"expect visible hidden yes", "it is not visible"},
      {"expect visible box no", "it and every object above it are visible"},
      {"expect exists box no", "it exists (box)"},
      {"expect text field \"bye\"", "found:    text \"hi\""},
      {"expect text box \"bye\"", "a box, not a text field"},
      {"expect playing someAsset", "nothing is playing"},
      {"expect static NO_SUCH_STATIC \"1\"", "no static named NO_SUCH_STATIC is published"},
      {"type 42", "no text field has focus"},
      {"answer OK", "no dialog is open"},
      {"tap hidden", "it is not visible"},
      {"launch", "the app is already running"},
  };
  for (const Case& c : cases) {
    err.str("");
    // These lines parse correctly and fail only when they run, so the status is kFailed and not
    // kUnreadable.
    EXPECT_EQ(run(std::string("launch\n") + c.line + "\n"), rt::ScenarioRunner::kFailed) << c.line;
    EXPECT_NE(err.str().find(c.found), std::string::npos) << c.line << "\ngot: " << err.str();
  }
}

TEST_F(ScenarioRunnerTest, CommandsBeforeLaunchFail) {
  // The missing launch is noticed when the command runs, not while the text is read.
  EXPECT_EQ(run("tap box\n"), rt::ScenarioRunner::kFailed);
  EXPECT_NE(err.str().find("the app has not been launched"), std::string::npos) << err.str();
}

TEST_F(ScenarioRunnerTest, PathsStartAtTheRootAndNameWhatIsMissing) {
  run("launch\n");
  std::string problem;
  rt::DisplayObject* root = runner->resolve("/");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root, runner->host().root());
  EXPECT_EQ(runner->resolve("panel/inner"), runner->resolve("/panel/inner"));
  EXPECT_EQ(runner->resolve("panel/inner")->name, "inner");

  EXPECT_EQ(runner->resolve("panel/ghost", &problem), nullptr);
  EXPECT_EQ(problem, "no \"ghost\" in panel (it holds: inner)");
  EXPECT_EQ(runner->resolve("ghost/inner", &problem), nullptr);
  EXPECT_EQ(problem, "no \"ghost\" in the root (it holds: box, panel, hidden, field, lid, below)");
  EXPECT_EQ(runner->resolve("box/x", &problem), nullptr);
  EXPECT_EQ(problem, "no \"x\" in box (a box has no children)");
  EXPECT_EQ(runner->resolve("panel//inner", &problem), nullptr);
}

TEST_F(ScenarioRunnerTest, DumpPrintsOneObjectALineIndentedByDepth) {
  ASSERT_EQ(run("launch\ndump\ndump panel\n"), rt::ScenarioRunner::kHeld) << err.str();
  const char* whole =
      "- Root 1/5 yes 0 20 250 1430\n"
      "  box box yes 10 20 100 50\n"
      "  panel Panel 1/1 yes 105 205 100 50\n"
      "    inner box yes 105 205 100 50\n"
      "  hidden box no 300 300 100 50\n"
      "  field field yes 50 600 200 40 \"hi\"\n"
      "  lid Panel 1/1 yes 0 20 100 50\n"
      "    inner box yes 0 20 100 50\n"
      "  below box yes 10 1400 100 50\n";
  const char* panel =
      "panel Panel 1/1 yes 105 205 100 50\n"
      "  inner box yes 105 205 100 50\n";
  EXPECT_EQ(out.str(), std::string(whole) + panel);
}

TEST_F(ScenarioRunnerTest, ATappedFieldTakesTypedText) {
  // The field accepts only the digits 0 to 9, so "12ab3" adds "123", and the text already there is
  // kept in front of it.
  EXPECT_EQ(run("launch\ntap field\ntype 12ab3\nexpect text field \"hi123\"\n"), rt::ScenarioRunner::kHeld)
      << err.str();
}

TEST_F(ScenarioRunnerTest, APointerThatCannotReachWhatTheLineNamesFailsTheLine) {
  // A line that presses something a finger could not reach would pass while
  // testing nothing it names; each says what lies there instead.
  struct Case {
    const char* line;
    const char* found;
  } cases[] = {
      {"tap box", "found:    the point is taken by lid"},
      {"press box", "found:    the point is taken by lid"},
      {"drag box 50 0", "found:    the point is taken by lid"},
      {"wheel box -3", "found:    the point is taken by lid"},
      {"tap below", "found:    its centre 60,1425 lies outside the stage (scroll it into view first)"},
      {"tap 760 20", "found:    the point 760,20 lies outside the stage"},
      {"press 10 -1", "found:    the point 10,-1 lies outside the stage"},
  };
  for (const Case& c : cases) {
    err.str("");
    EXPECT_EQ(run(std::string("launch\n") + c.line + "\n"), rt::ScenarioRunner::kFailed) << c.line;
    EXPECT_NE(err.str().find(c.found), std::string::npos) << c.line << "\ngot: " << err.str();
  }
  // What lies on top can still be pressed, by its own path or by a stage point.
  EXPECT_EQ(run("launch\ntap lid\ntap 20 30\ntap panel/inner\n"), rt::ScenarioRunner::kHeld) << err.str();
}

TEST_F(ScenarioRunnerTest, EffectsAreLookedForSinceTheLastMark) {
  // With nothing to suppress it, the back key's default action ends the app.
  EXPECT_EQ(run("launch\nkey back\nexpect effect \"exit\"\nexpect effect \"xi\"\n"), rt::ScenarioRunner::kHeld)
      << err.str();
  EXPECT_EQ(runner->effects(), std::vector<std::string>{"exit"});

  // The mark comes after the key, so the exit no longer counts for what follows.
  EXPECT_EQ(run("launch\nkey back\nmark\nexpect effect \"exit\"\n"), rt::ScenarioRunner::kFailed);
  EXPECT_NE(err.str().find("found:    no effect since the last mark"), std::string::npos) << err.str();

  err.str("");
  EXPECT_EQ(run("launch\nkey back\nkey back\nexpect effect \"dialog\"\n"), rt::ScenarioRunner::kFailed);
  EXPECT_NE(err.str().find("found:    2 effect(s):\n    exit\n    exit\n"), std::string::npos) << err.str();
}

TEST_F(ScenarioRunnerTest, ExpectEffectsHoldsOnlyForTheWholeTranscriptSinceTheMark) {
  // Each back key ends the app once: one "exit" line a press.
  struct Case {
    const char* scenario;
    int status;
    const char* found;  // for a failure, part of what was found
  } cases[] = {
      {"launch\nexpect effects\n", rt::ScenarioRunner::kHeld, ""},
      {"launch\nkey back\nexpect effects exit\n", rt::ScenarioRunner::kHeld, ""},
      {"launch\nkey back\nmark\nkey back\nkey back\nexpect effects exit exit\n", rt::ScenarioRunner::kHeld, ""},
      {"launch\nkey back\nkey back\nexpect effects exit\n", rt::ScenarioRunner::kFailed,
       "found:    2 effect(s):\n    exit\n    exit\n  (from effect 2 on they differ)"},
      {"launch\nkey back\nexpect effects ex\n", rt::ScenarioRunner::kFailed, "(from effect 1 on they differ)"},
      {"launch\nkey back\nexpect effects exit exit\n", rt::ScenarioRunner::kFailed, "(from effect 2 on they differ)"},
      {"launch\nkey back\nmark\nexpect effects exit\n", rt::ScenarioRunner::kFailed,
       "found:    no effect since the last mark"},
      {"launch\nkey back\nexpect effects\n", rt::ScenarioRunner::kFailed, "expected: no effect since the last mark"},
  };
  for (const Case& c : cases) {
    err.str("");
    EXPECT_EQ(run(c.scenario), c.status) << c.scenario << err.str();
    EXPECT_NE(err.str().find(c.found), std::string::npos) << c.scenario << "got: " << err.str();
  }
}

TEST_F(ScenarioRunnerTest, TraceCopiesEveryEffectToTheErrorStream) {
  auto c = config(folder / "pack");
  c.launch.trace = true;
  runner = std::make_unique<rt::ScenarioRunner>(c);
  EXPECT_EQ(runner->runText("launch\nkey back\n", "t.scn"), rt::ScenarioRunner::kHeld);
  // The whole stream is compared, so the trace must hold one line for the effect and nothing else.
  EXPECT_EQ(err.str(), "exit\n");
}

TEST_F(ScenarioRunnerTest, WithoutAnErrorStreamTracedEffectsAndFailuresGoToTheProcessLogEachInOnePiece) {
  // The terminal's stderr, where decoder threads log too: every traced line
  // and every report takes its turn in the one log.
  auto c = config(folder / "pack");
  c.err = nullptr;
  c.launch.trace = true;
  runner = std::make_unique<rt::ScenarioRunner>(c);
  testing_support::ScopedLogCapture log;
  EXPECT_EQ(runner->runText("launch\nkey back\nexpect frame / 9\n", "t.scn"), rt::ScenarioRunner::kFailed);
  const std::vector<testing_support::ScopedLogCapture::Line> lines = log.lines();
  ASSERT_EQ(lines.size(), 2u) << log.all();
  EXPECT_FALSE(lines[0].level);
  EXPECT_EQ(lines[0].text, "exit");
  EXPECT_FALSE(lines[1].level);
  EXPECT_EQ(lines[1].text.rfind("t.scn:3: expect frame / 9\n  expected: frame 9\n  found:    ", 0), 0u)
      << lines[1].text;
}

TEST_F(ScenarioRunnerTest, AudioIsRenderedInStepWithTheClockWithoutDrift) {
  // 7 ms is 336 frames at 48 kHz; 1 ms is 48. Odd steps must add up exactly.
  ASSERT_EQ(run("launch\nwait 7\nwait 1\nwait 333\nwait 333\nwait 333\n"), rt::ScenarioRunner::kHeld) << err.str();
  // 7 + 1 + 3 * 333 = 1007 ms.
  EXPECT_EQ(runner->host().runtime().now(), 1007);
  // At 48 frames a millisecond this is 48336 frames. The exact match would show a single frame
  // lost in any of the steps.
  EXPECT_EQ(runner->mixer().renderedFrames(), 1007 * 48);

  // A relaunch starts a new clock: the audio clock follows it from there.
  ASSERT_EQ(run("launch\nwait 250\nrelaunch\nwait 10\n"), rt::ScenarioRunner::kHeld) << err.str();
  EXPECT_EQ(runner->host().runtime().now(), 10);
  // The app's clock restarts at the relaunch, but the mixer's count goes on: 250 ms before it and
  // 10 ms after make 260 ms, or 12480 frames.
  EXPECT_EQ(runner->mixer().renderedFrames(), 260 * 48);
}

TEST_F(ScenarioRunnerTest, RelaunchStartsTheAppAgainFromItsFirstFrame) {
  // 250 ms bring two ticks and so frame 3. After the relaunch one tick leads to frame 2, where a
  // clip that had kept its place would be further on.
  EXPECT_EQ(run("launch\nwait 250\nexpect frame / 3\nrelaunch\nexpect frame / 1\nwait 100\nexpect frame / 2\n"),
            rt::ScenarioRunner::kHeld)
      << err.str();
}

TEST_F(ScenarioRunnerTest, ShotsGoUnderTheShotsFolder) {
  // The second shot names a folder that does not exist yet, so the runner has to create it.
  ASSERT_EQ(run("launch\nshot first.png\nshot sub/second.png\n"), rt::ScenarioRunner::kHeld) << err.str();
  for (const char* name : {"first.png", "sub/second.png"}) {
    fs::path file = folder / "shots" / name;
    ASSERT_TRUE(fs::exists(file)) << file;
    std::ifstream in(file, std::ios::binary);
    char signature[8] = {};
    in.read(signature, 8);
    // A PNG file starts with a byte that is not a letter, followed by "PNG". The buffer is zeroed,
    // so a file that is too short fails the comparison instead of comparing leftover bytes.
    EXPECT_EQ(std::string(signature + 1, 3), "PNG") << file;
  }
}

// The demo pack runs the app's own layout and strip classes: a tap on a word
// starts its segment of the page's strip, and the strip's end frame stops it.
TEST_F(ScenarioRunnerTest, ATapOnADemoWordIsHeardUntilItsSegmentEnds) {
  // The segment has to end between 1200 and 1300 ms after the tap. The playing strip can be named
  // with or without the leading slash.
  const char* scenario = R"(
launch
tap mcCon/layout/btnCon1/btn1
expect playing mcCon/mcSound1
expect playing /mcCon/mcSound1
wait 1200
expect playing mcCon/mcSound1
wait 100
expect silent
)";
  EXPECT_EQ(run(scenario, demoPack()), rt::ScenarioRunner::kHeld) << err.str();
  auto* strip = dynamic_cast<rt::Clip*>(runner->resolve("mcCon/mcSound1"));
  ASSERT_NE(strip, nullptr);
  // The strip must have stopped on the end frame of its segment instead of playing on into the
  // next one.
  EXPECT_EQ(strip->currentFrame(), 31);

  err.str("");
  // The same tap without a wait shows that the silence above came from the end of the segment, and
  // not from a tap that started nothing.
  EXPECT_EQ(run("launch\ntap mcCon/layout/btnCon1/btn1\nexpect silent\n", demoPack()), rt::ScenarioRunner::kFailed);
  EXPECT_NE(err.str().find("found:    playing: mcCon/mcSound1"), std::string::npos) << err.str();
}

// The switches reach the app: on a device without native services the shipped
// pack starts without a reminder, and back on the start screen asks nothing.
TEST_F(ScenarioRunnerTest, TheAppLeavesSwitchedOffFacilitiesAlone) {
  fs::path pack = fs::path(VT_SOURCE_DIR) / "content";
  // Without the pack the test is skipped, so a source tree that lacks it does not count as a
  // failure.
  if (!fs::exists(pack / "library.json")) GTEST_SKIP() << "no sample pack in " << pack;
  const char* scenario = "launch\nwait 250\nkey back\nexpect effect \"notify\"\nexpect effect \"dialog\"\n";
  // This first run, with the default switches, shows that the pack does send a reminder and open a
  // dialog. Without it, their absence below would prove nothing.
  EXPECT_EQ(run(scenario, pack), rt::ScenarioRunner::kHeld) << err.str();

  auto c = config(pack);
  // `run` cannot change switches, so this runner is built by hand from an altered configuration.
  c.features.native = false;
  runner = std::make_unique<rt::ScenarioRunner>(c);
  err.str("");
  EXPECT_EQ(runner->runText("launch\nwait 250\nkey back\nwait 50\n", "t.scn"), rt::ScenarioRunner::kHeld) << err.str();
  for (const std::string& effect : runner->effects()) {
    // With a start of 0, `rfind` can match only at the beginning, so this tests whether the effect
    // starts with the word; "notify" further along in a line would be accepted.
    EXPECT_NE(effect.rfind("notify", 0), 0u) << effect;
    EXPECT_NE(effect.rfind("dialog", 0), 0u) << effect;
  }
  // The effects are only a record of what was asked for, so the service itself is asked as well
  // whether a dialog is open.
  EXPECT_EQ(runner->services().openDialog(), nullptr);
}

}  // namespace
