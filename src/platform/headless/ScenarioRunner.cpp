#include "platform/headless/ScenarioRunner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "platform/base/Log.h"
#include "platform/base/StaticsRegistry.h"
#include "platform/display/Container.h"
#include "platform/display/Stage.h"
#include "platform/headless/CaptureFile.h"
#include "platform/headless/ScenarioTree.h"
#include "platform/render/ImageCompare.h"
#include "platform/render/Renderer.h"
#include "platform/render/SdlTextEngine.h"
#include "platform/render/SnapshotRenderer.h"
#include "platform/runtime/Runtime.h"
#include "platform/services/Snapshot.h"

namespace rt {

namespace {

using Kind = ScenarioCommand::Kind;

std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

/// Draws the stage for `shot`, and serves the app's own snapshots (the share
/// picture) for as long as the runner lives, with the runner's text engine
/// when it has an SDL one, or one of its own.
class SnapshotMaker {
 public:
  // The engine may be null: the cast then gives null too, and the maker creates its own. A
  // borrowed engine is not owned and is left to the caller.
  explicit SnapshotMaker(TextEngine* engine) {
    SdlTextEngine* text = dynamic_cast<SdlTextEngine*>(engine);
    if (!text) {
      ownText_ = std::make_unique<SdlTextEngine>();
      text = ownText_.get();
    }
    snapshots_ = std::make_unique<SnapshotRenderer>(*text);
  }

 private:
  // Declared before snapshots_ so that it is destroyed after the renderer built on it. It stays
  // null when the runner's engine is used.
  std::unique_ptr<SdlTextEngine> ownText_;
  std::unique_ptr<SnapshotRenderer> snapshots_;
};

ScenarioRunner::ScenarioRunner(ScenarioConfig config)
    : config_(std::move(config)),
      services_(config_.features),
      mixer_(config_.sampleRate),
      host_(config_.launch, services_, mixer_, config_.textEngine),
      // Commands are the input and `shot` draws on demand: a frame here only
      // moves the clock, with the mixer rendered offline in step.
      clock_(mixer_, [this](const std::string& what) { report(what); }),
      snapshots_(std::make_unique<SnapshotMaker>(config_.textEngine)) {
  host_.setRuntimeSetup([this](Runtime& runtime) {
    runtime.setEffectSink([this](const std::string& line) {
      effects_.push_back(line);
      if (config_.launch.trace) report(line);
    });
  });
  if (!config_.launch.dataDir.empty()) services_.setDataDirectory(config_.launch.dataDir);
}

// effects_ and the hooks are declared after host_ and so are destroyed before it. Shutting down
// here means that an effect reported while the app closes still has a list to go into.
ScenarioRunner::~ScenarioRunner() { host_.shutdown(); }

std::ostream& ScenarioRunner::out() const { return config_.out ? *config_.out : std::cout; }
void ScenarioRunner::report(const std::string& text) const {
  if (config_.err)
    *config_.err << text << '\n';
  else
    writeProcessLine(text);  // one piece, beside the lines other threads log
}

int ScenarioRunner::runFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    report(file.string() + ": cannot read the scenario file");
    return kUnreadable;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return runText(text.str(), file.string());
}

int ScenarioRunner::runText(const std::string& text, const std::string& fileName) {
  fileName_ = fileName;
  ScenarioParseError error;
  auto scenario = Scenario::parse(text, &error);
  if (!scenario) {
    report(fileName + ':' + std::to_string(error.line) + ": " + error.message);
    return kUnreadable;
  }
  for (const ScenarioCommand& command : scenario->commands()) {
    settle();
    Outcome outcome = execute(command);
    if (outcome.unreadable) {
      report(fileName + ':' + std::to_string(command.line) + ": " + command.source + "\n  " + outcome.found);
      return kUnreadable;
    }
    if (!outcome.held) {
      report(fileName + ':' + std::to_string(command.line) + ": " + command.source +
             "\n  expected: " + outcome.expected + "\n  found:    " + outcome.found);
      return kFailed;
    }
  }
  return kHeld;
}

bool ScenarioRunner::requireApp(Outcome& outcome) const {
  if (host_.launched()) return true;
  outcome.held = false;
  outcome.expected = "a running app";
  outcome.found = "the app has not been launched (start the scenario with \"launch\")";
  return false;
}

void ScenarioRunner::launched() {
  clock_.start(host_.runtime());
  settle();
}

ScenarioRunner::Outcome ScenarioRunner::execute(const ScenarioCommand& c) {
  struct Entry {
    bool needsApp;
    Handler handler;
  };
  static const std::map<Kind, Entry> handlers = {
      {Kind::Launch, {false, &ScenarioRunner::launch}},
      {Kind::Relaunch, {false, &ScenarioRunner::relaunch}},
      {Kind::Wait, {true, &ScenarioRunner::wait}},
      {Kind::Speed, {true, &ScenarioRunner::speed}},
      // What the microphone will hear is set before or after a launch alike.
      {Kind::Capture, {false, &ScenarioRunner::capture}},
      {Kind::Set, {true, &ScenarioRunner::set}},
      {Kind::Tap, {true, &ScenarioRunner::tap}},
      {Kind::Press, {true, &ScenarioRunner::press}},
      {Kind::Move, {true, &ScenarioRunner::move}},
      {Kind::Release, {true, &ScenarioRunner::release}},
      {Kind::Drag, {true, &ScenarioRunner::drag}},
      {Kind::Wheel, {true, &ScenarioRunner::wheel}},
      {Kind::Zoom, {true, &ScenarioRunner::zoom}},
      {Kind::Pan, {true, &ScenarioRunner::pan}},
      {Kind::Key, {true, &ScenarioRunner::key}},
      {Kind::Type, {true, &ScenarioRunner::type}},
      {Kind::Answer, {true, &ScenarioRunner::answer}},
      {Kind::Mark, {false, &ScenarioRunner::mark}},
      {Kind::Shot, {true, &ScenarioRunner::shot}},
      {Kind::Dump, {true, &ScenarioRunner::dump}},
      {Kind::ExpectFrame, {true, &ScenarioRunner::expectFrame}},
      {Kind::ExpectVisible, {true, &ScenarioRunner::expectVisible}},
      {Kind::ExpectExists, {true, &ScenarioRunner::expectExists}},
      {Kind::ExpectText, {true, &ScenarioRunner::expectText}},
      // Statics and effects outlive a launch, so they can be asked about before one.
      {Kind::ExpectStatic, {false, &ScenarioRunner::expectStatic}},
      {Kind::ExpectPlaying, {true, &ScenarioRunner::expectPlaying}},
      {Kind::ExpectSilent, {true, &ScenarioRunner::expectSilent}},
      {Kind::ExpectEffect, {false, &ScenarioRunner::expectEffect}},
      {Kind::ExpectEffects, {false, &ScenarioRunner::expectEffects}},
      {Kind::ExpectShot, {true, &ScenarioRunner::expectShot}},
      {Kind::ExpectZoom, {true, &ScenarioRunner::expectZoom}},
  };
  Outcome o;
  auto entry = handlers.find(c.kind);
  if (entry == handlers.end()) {
    o.unreadable = true;
    o.found = "the runner has no handler for this command";
    return o;
  }
  if (entry->second.needsApp && !requireApp(o)) return o;
  return (this->*entry->second.handler)(c);
}

// The last step of both launch and relaunch. A content pack that cannot be used ends the run with
// kUnreadable, not kFailed, since it says nothing about whether the app behaves as expected.
ScenarioRunner::Outcome ScenarioRunner::started(bool ok) {
  Outcome o;
  if (!ok) {
    o.unreadable = true;
    o.found = "the content pack " + config_.launch.contentDir.string() + " cannot be used (see the message above)";
    return o;
  }
  launched();
  return o;
}

ScenarioRunner::Outcome ScenarioRunner::launch(const ScenarioCommand&) {
  if (host_.launched()) {
    Outcome o;
    o.held = false;
    o.expected = "an app that is not running yet";
    o.found = "the app is already running (use \"relaunch\" to start it again)";
    return o;
  }
  // services_ outlives a single run of the app, so an exit asked for earlier is cleared before the
  // new one begins.
  services_.clearExitRequest();
  return started(host_.launch());
}

ScenarioRunner::Outcome ScenarioRunner::relaunch(const ScenarioCommand&) {
  services_.clearExitRequest();
  // With no app running there is nothing to close or read back, so the command acts as a plain
  // launch.
  if (!host_.launched()) return started(host_.launch());
  // The schedule on disk is what the new run starts from, as after a restart.
  host_.shutdown();
  // The services are kept across the restart, so a dialog left open by the old run has to be
  // closed here. This and the reload come after the shutdown, when the old run can no longer
  // change either.
  services_.closeDialog();
  services_.reloadSchedule();
  return started(host_.relaunch());
}

ScenarioRunner::Outcome ScenarioRunner::wait(const ScenarioCommand& c) {
  advance(c.ms);
  return {};
}

ScenarioRunner::Outcome ScenarioRunner::capture(const ScenarioCommand& c) {
  using Source = HeadlessServices::CaptureSource;
  Source source;
  if (c.capture == "none") {
    services_.setCaptureSource(source);
    return {};
  }
  if (c.capture == "fails" || c.capture == "noise") {
    source.kind = c.capture == "fails" ? Source::Kind::Fails : Source::Kind::Noise;
    services_.setCaptureSource(source);
    return {};
  }
  Outcome o;
  std::filesystem::path file = c.text;
  if (file.is_relative()) file = std::filesystem::path(fileName_).parent_path() / file;
  std::string problem;
  std::optional<std::vector<float>> samples = readCaptureFile(file, source.sampleRate, problem);
  if (!samples) {
    o.unreadable = true;
    o.found = "cannot use " + file.string() + " as a capture: " + problem;
    return o;
  }
  const int64_t from = c.ms * source.sampleRate / 1000;
  const int64_t to = c.toMs > 0 ? c.toMs * source.sampleRate / 1000 : static_cast<int64_t>(samples->size());
  if (from >= static_cast<int64_t>(samples->size())) {
    o.unreadable = true;
    o.found = file.string() + " ends before " + std::to_string(c.ms) + " ms";
    return o;
  }
  source.samples.assign(samples->begin() + from,
                        samples->begin() + std::min<int64_t>(to, static_cast<int64_t>(samples->size())));
  if (c.slower != 1) source.samples = slowedDown(source.samples, source.sampleRate, c.slower);
  source.kind = Source::Kind::Samples;
  services_.setCaptureSource(std::move(source));
  return o;
}

ScenarioRunner::Outcome ScenarioRunner::set(const ScenarioCommand& c) {
  Outcome o;
  std::string refused = StaticsRegistry::instance().set(c.name, c.text);
  if (!refused.empty()) {
    o.held = false;
    o.expected = c.name + " set to " + c.text;
    o.found = refused;
  }
  host_.runtime().flushCreated();
  return o;
}

ScenarioRunner::Outcome ScenarioRunner::speed(const ScenarioCommand& c) {
  host_.runtime().setPlaybackSpeed(c.speed);
  host_.runtime().flushCreated();
  return {};
}

ScenarioRunner::Outcome ScenarioRunner::key(const ScenarioCommand& c) {
  host_.runtime().keyDown(c.key);
  host_.runtime().flushCreated();
  return {};
}

ScenarioRunner::Outcome ScenarioRunner::type(const ScenarioCommand& c) {
  Outcome o;
  Runtime& runtime = host_.runtime();
  // Checked here so that text with nowhere to go fails the line. The key command makes no such
  // check, as a key press needs no focused field here.
  if (!runtime.stage().focus()) {
    o.held = false;
    o.expected = "a text field with focus to type " + inQuotes(c.text) + " into";
    o.found = "no text field has focus (tap one first)";
    return o;
  }
  runtime.textInput(c.text);
  runtime.flushCreated();
  return o;
}

ScenarioRunner::Outcome ScenarioRunner::answer(const ScenarioCommand& c) {
  Outcome o;
  std::string problem;
  if (!services_.answer(c.text, &problem)) {
    o.held = false;
    o.expected = "an open dialog with the button " + inQuotes(c.text);
    o.found = problem;
    return o;
  }
  host_.runtime().flushCreated();
  return o;
}

ScenarioRunner::Outcome ScenarioRunner::mark(const ScenarioCommand&) {
  // The mark is a count that serves as the index of the next effect: with 7 recorded it becomes 7,
  // and a later expectation starts at effects_[7].
  mark_ = effects_.size();
  return {};
}

ScenarioRunner::Outcome ScenarioRunner::dump(const ScenarioCommand& c) {
  Outcome o;
  DisplayObject* target = targetOf(c, o);
  if (target) out() << dumpTree(*target) << std::flush;
  return o;
}

bool ScenarioRunner::pointOf(const ScenarioCommand& c, Point& point, Outcome& o) {
  if (c.atPoint) {
    point = c.point;
    return true;
  }
  std::string problem;
  DisplayObject* target = resolve(c.path, &problem);
  o.expected = "a visible object at " + c.path + " to put the pointer on";
  if (!target) {
    o.held = false;
    o.found = problem;
    return false;
  }
  // A hidden object cannot be touched; a tap there would land on whatever is
  // below it, which is rarely what the line means. Stage points can do that.
  if (const DisplayObject* hidden = hiddenAncestor(target)) {
    o.held = false;
    o.found =
        hidden == target ? "it is not visible" : "it is inside " + scenarioPathOf(hidden) + ", which is not visible";
    return false;
  }
  Rect bounds = target->boundsIn(nullptr);
  if (bounds.empty()) {
    o.held = false;
    o.found = "it covers no area on the stage";
    return false;
  }
  // A finger can only touch the part that is on the stage: a panel taller
  // than the stage is pressed at the middle of what shows of it.
  const Stage& stage = host_.runtime().stage();
  Rect onStage = bounds;
  onStage.x = std::max(bounds.x, 0.0);
  onStage.y = std::max(bounds.y, 0.0);
  onStage.width = std::min(bounds.x + bounds.width, double(stage.stageWidth())) - onStage.x;
  onStage.height = std::min(bounds.y + bounds.height, double(stage.stageHeight())) - onStage.y;
  if (onStage.width > 0 && onStage.height > 0) bounds = onStage;
  point = {bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};
  return true;
}

bool ScenarioRunner::reachableAt(const ScenarioCommand& c, Point p, Outcome& o) {
  Stage& stage = host_.runtime().stage();
  char where[64];
  std::snprintf(where, sizeof where, "%g,%g", p.x, p.y);
  // The window never delivers a touch outside the stage, so a line that puts
  // one there tests nothing a learner can do; most often its object has been
  // laid out further down a page that must be scrolled first.
  if (p.x < 0 || p.y < 0 || p.x >= stage.stageWidth() || p.y >= stage.stageHeight()) {
    o.held = false;
    o.expected = c.atPoint ? "a point on the " + std::to_string(stage.stageWidth()) + " x " +
                                 std::to_string(stage.stageHeight()) + " stage"
                           : "the centre of " + c.path + " on the stage";
    o.found = std::string(c.atPoint ? "the point " : "its centre ") + where + " lies outside the stage" +
              (c.atPoint ? "" : " (scroll it into view first)");
    return false;
  }
  if (c.atPoint) return true;
  DisplayObject* meant = resolve(c.path);
  DisplayObject* hit = host_.runtime().pointerTarget(p);
  if (!meant || !hit) return true;
  // The press reaches what was meant when it lands on the object, on something
  // inside it, or on the interactive object that holds it (a button's art).
  auto* meantContainer = dynamic_cast<Container*>(meant);
  auto* hitContainer = dynamic_cast<Container*>(hit);
  if (hit == meant || (meantContainer && meantContainer->contains(hit)) ||
      (hitContainer && hitContainer->contains(meant))) {
    return true;
  }
  // Covered, masked or scrolled out of its mask: the press would go to
  // something else, so the line would pass while testing nothing it names.
  o.held = false;
  o.expected = "the pointer on " + c.path + " at " + where;
  o.found = "the point is taken by " +
            (dynamic_cast<Stage*>(hit) ? std::string("nothing that takes input") : scenarioPathOf(hit)) +
            " (a stage point \"X Y\" presses whatever lies there)";
  return false;
}

ScenarioRunner::Outcome ScenarioRunner::tap(const ScenarioCommand& c) {
  Outcome o;
  Point p;
  if (!pointOf(c, p, o) || !reachableAt(c, p, o)) return o;
  Runtime& runtime = host_.runtime();
  runtime.pointerDown(p);
  settle();
  runtime.pointerUp(p);
  runtime.flushCreated();
  return o;
}

ScenarioRunner::Outcome ScenarioRunner::pointerEvent(const ScenarioCommand& c, void (Runtime::*event)(Point)) {
  Outcome o;
  Point p;
  if (!pointOf(c, p, o)) return o;
  if (event == &Runtime::pointerDown && !reachableAt(c, p, o)) return o;
  (host_.runtime().*event)(p);
  host_.runtime().flushCreated();
  return o;
}

ScenarioRunner::Outcome ScenarioRunner::press(const ScenarioCommand& c) {
  return pointerEvent(c, &Runtime::pointerDown);
}
ScenarioRunner::Outcome ScenarioRunner::move(const ScenarioCommand& c) {
  return pointerEvent(c, &Runtime::pointerMove);
}
ScenarioRunner::Outcome ScenarioRunner::release(const ScenarioCommand& c) {
  return pointerEvent(c, &Runtime::pointerUp);
}

ScenarioRunner::Outcome ScenarioRunner::drag(const ScenarioCommand& c) {
  Outcome o;
  Point p;
  if (!pointOf(c, p, o) || !reachableAt(c, p, o)) return o;
  Runtime& runtime = host_.runtime();
  runtime.pointerDown(p);
  for (int i = 1; i <= c.steps; ++i) {
    settle();
    runtime.pointerMove({p.x + c.dx * i / c.steps, p.y + c.dy * i / c.steps});
  }
  settle();
  runtime.pointerUp({p.x + c.dx, p.y + c.dy});
  runtime.flushCreated();
  return o;
}

ScenarioRunner::Outcome ScenarioRunner::wheel(const ScenarioCommand& c) {
  Outcome o;
  Point p;
  if (!pointOf(c, p, o) || !reachableAt(c, p, o)) return o;
  // A wheel at an end of what it scrolls moves nothing, and that is no failure.
  host_.runtime().wheel(p, 0, c.dy);
  host_.runtime().flushCreated();
  return o;
}

ScenarioRunner::Outcome ScenarioRunner::zoom(const ScenarioCommand& c) {
  Outcome o;
  Runtime& runtime = host_.runtime();
  const Rect& area = runtime.zoomView().viewport();
  Point at = c.atPoint ? c.point : Point{area.x + area.width / 2, area.y + area.height / 2};
  const Stage& stage = runtime.stage();
  if (at.x < 0 || at.y < 0 || at.x >= stage.stageWidth() || at.y >= stage.stageHeight()) {
    o.held = false;
    o.expected = "a pointer on the stage";
    o.found = "the point lies outside the stage";
    return o;
  }
  // As the desktop's keys and Ctrl+wheel do; where nothing enlarges, nothing happens.
  if (c.zoom == "in")
    runtime.zoomStep(1, at);
  else if (c.zoom == "out")
    runtime.zoomStep(-1, at);
  else if (c.zoom == "reset")
    runtime.zoomReset();
  else
    runtime.zoomBy(std::pow(ZoomView::kWheelNotchRatio, c.dy), at);
  runtime.flushCreated();
  return o;
}

ScenarioRunner::Outcome ScenarioRunner::pan(const ScenarioCommand& c) {
  Outcome o;
  host_.runtime().zoomPan(c.dx, c.dy);
  host_.runtime().flushCreated();
  return o;
}

ScenarioRunner::Outcome ScenarioRunner::shot(const ScenarioCommand& c) {
  Outcome o;
  std::filesystem::path file = c.text;
  // An absolute path is used as given. With a shots folder "out", the relative "menu/open.png" is
  // written to "out/menu/open.png".
  if (file.is_relative() && !config_.shotsDir.empty()) file = config_.shotsDir / file;
  Stage& stage = host_.runtime().stage();
  Image image = snapshotOf(stage, stage.stageWidth(), stage.stageHeight());
  std::error_code ec;
  // The error code is ignored on purpose: if the folder could not be made, the save below fails
  // and reports it.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (!Renderer::savePng(image, file.string())) {
    o.held = false;
    o.expected = "a picture of the stage in " + file.string();
    o.found = "it could not be written (see the log above)";
  }
  return o;
}

ScenarioRunner::Outcome ScenarioRunner::expectShot(const ScenarioCommand& c) {
  namespace fs = std::filesystem;
  // Channels this close count as the same: the anti-aliasing of two machines'
  // rasterisers differs by a few steps at edges, a changed picture by far more.
  constexpr int kChannelTolerance = 48;
  Outcome o;
  fs::path reference = c.text;
  // References are found from the scenario's own folder, not from shotsDir or the working
  // directory: "tests/menu.txt" naming "ref/menu.png" reads "tests/ref/menu.png".
  if (reference.is_relative()) reference = fs::path(fileName_).parent_path() / reference;
  Stage& stage = host_.runtime().stage();
  Image actual = snapshotOf(stage, stage.stageWidth(), stage.stageHeight());
  const char* update = std::getenv("VT_UPDATE_REFERENCES");
  // Unset, empty and "0" all mean compare. Any other value overwrites the reference with the
  // current picture, and the line then holds without a comparison.
  if (update && *update && std::string(update) != "0") {
    std::error_code ec;
    fs::create_directories(reference.parent_path(), ec);
    if (Renderer::savePng(actual, reference.string())) return o;
    o.held = false;
    o.expected = "the reference " + reference.string() + " written";
    o.found = "it could not be written (see the log above)";
    return o;
  }
  std::string problem;
  auto expected = loadPng(reference.string(), &problem);
  if (!expected) {
    o.held = false;
    o.expected = "a reference picture " + reference.string();
    o.found = "none could be read (" + problem + "); run with VT_UPDATE_REFERENCES=1 to write it";
    return o;
  }
  ImageDifference d = compareImages(actual, *expected, kChannelTolerance);
  // The size is tested first, since a share of differing pixels means something only for pictures
  // of one size. The limit itself still passes: at 0.5 percent, an 800x600 picture may differ in
  // 2400 of its 480000 pixels.
  if (d.sameSize && d.differingPercent() <= c.percent) return o;
  o.held = false;
  fs::path out = config_.shotsDir.empty() ? fs::path(".") : config_.shotsDir;
  const std::string stem = reference.stem().string();
  std::error_code ec;
  fs::create_directories(out, ec);
  // For the reference "ref/menu.png" this writes "menu-actual.png", and "menu-diff.png" when the
  // sizes agree. The results of saving are not checked, because the line has failed either way.
  Renderer::savePng(actual, (out / (stem + "-actual.png")).string());
  if (d.sameSize) Renderer::savePng(d.diff, (out / (stem + "-diff.png")).string());
  char figure[64], allowed[64];
  // Three decimals let a narrow miss show, as in 0.504 % against an allowed 0.5 %.
  std::snprintf(figure, sizeof figure, "%.3f %%", d.differingPercent());
  std::snprintf(allowed, sizeof allowed, "%g %%", c.percent);
  o.expected = "the stage as " + reference.string() + ", at most " + allowed + " of pixels apart";
  o.found = d.sameSize
                ? std::string(figure) + " apart; the picture and the difference are in " + out.string()
                : "a picture of another size (" + std::to_string(actual.width) + "x" + std::to_string(actual.height) +
                      " against " + std::to_string(expected->width) + "x" + std::to_string(expected->height) + ")";
  return o;
}

DisplayObject* ScenarioRunner::resolve(const std::string& path, std::string* problem) const {
  return resolveScenarioPath(host_.root(), path, problem);
}

void ScenarioRunner::settle() {
  if (host_.launched()) clock_.settle(host_.runtime());
}

void ScenarioRunner::advance(int64_t ms) { clock_.advance(host_.runtime(), ms); }

}  // namespace rt
