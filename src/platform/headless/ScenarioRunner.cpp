#include "platform/headless/ScenarioRunner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "platform/Art.h"
#include "platform/Button.h"
#include "platform/Clip.h"
#include "platform/Controls.h"
#include "platform/FrameLoop.h"
#include "platform/Runtime.h"
#include "platform/Snapshot.h"
#include "platform/Stage.h"
#include "platform/StaticsRegistry.h"
#include "platform/TextField.h"
#include "platform/sdl/Renderer.h"
#include "platform/sdl/SdlTextEngine.h"
#include "platform/sdl/SnapshotRenderer.h"

namespace rt {

namespace {

using Kind = ScenarioCommand::Kind;

// Steps of a wait are capped so offline audio is rendered in small buffers.
constexpr int64_t kMaxStepMs = 100;
constexpr int kMaxRenderChunk = 4800;
// A load that has not finished after this long has hung; the run goes on without it.
constexpr auto kLoadPatience = std::chrono::seconds(30);

std::string number(double value) {
  double rounded = std::round(value * 100) / 100;
  if (rounded == 0) rounded = 0;  // no "-0"
  std::ostringstream s;
  s.precision(2);
  s << std::fixed << rounded;
  std::string text = s.str();
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

std::string kindOf(const DisplayObject& o) {
  if (!o.className.empty()) return o.className;
  if (dynamic_cast<const Stage*>(&o)) return "Stage";
  if (dynamic_cast<const Clip*>(&o)) return "Clip";
  if (dynamic_cast<const Button*>(&o)) return "Button";
  if (dynamic_cast<const RadioButton*>(&o)) return "RadioButton";
  if (dynamic_cast<const ImageLoader*>(&o)) return "ImageLoader";
  if (dynamic_cast<const Container*>(&o)) return "Container";
  if (dynamic_cast<const TextField*>(&o)) return "TextField";
  if (dynamic_cast<const Shape*>(&o)) return "Shape";
  if (dynamic_cast<const Bitmap*>(&o)) return "Bitmap";
  return "DisplayObject";
}

std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

std::string displayPath(const DisplayObject* o) {
  std::string p = Runtime::pathOf(o);
  return p.empty() ? "/" : p;
}

/// The nearest object on the way up from `o` (itself included) that is hidden, or null.
const DisplayObject* hiddenAncestor(const DisplayObject* o) {
  for (; o; o = o->parent()) {
    if (!o->visible) return o;
  }
  return nullptr;
}

void dumpInto(std::ostringstream& out, const DisplayObject& o, int depth) {
  out << std::string(static_cast<size_t>(depth) * 2, ' ') << (o.name.empty() ? "-" : o.name) << ' ' << kindOf(o);
  if (auto* clip = dynamic_cast<const Clip*>(&o)) out << ' ' << clip->currentFrame() << '/' << clip->totalFrames();
  Rect b = o.boundsIn(nullptr);
  out << ' ' << (o.visible ? "yes" : "no") << ' ' << number(b.x) << ' ' << number(b.y) << ' ' << number(b.width)
      << ' ' << number(b.height);
  if (auto* text = dynamic_cast<const TextField*>(&o)) out << ' ' << inQuotes(text->text());
  out << '\n';
  if (auto* container = dynamic_cast<const Container*>(&o)) {
    for (const auto& child : container->children()) dumpInto(out, *child, depth + 1);
  }
}

}  // namespace

/// Draws the stage for `shot`, and serves the app's own snapshots (the share
/// picture) for as long as the runner lives, with the runner's text engine
/// when it has an SDL one, or one of its own.
class SnapshotMaker {
 public:
  explicit SnapshotMaker(TextEngine* engine) {
    SdlTextEngine* text = dynamic_cast<SdlTextEngine*>(engine);
    if (!text) {
      ownText_ = std::make_unique<SdlTextEngine>();
      text = ownText_.get();
    }
    snapshots_ = std::make_unique<SnapshotRenderer>(*text);
  }

 private:
  std::unique_ptr<SdlTextEngine> ownText_;
  std::unique_ptr<SnapshotRenderer> snapshots_;
};

ScenarioRunner::ScenarioRunner(ScenarioConfig config)
    : config_(std::move(config)),
      services_(config_.features),
      mixer_(config_.sampleRate),
      host_(config_.launch, services_, mixer_, config_.textEngine),
      snapshots_(std::make_unique<SnapshotMaker>(config_.textEngine)) {
  // Commands are the input and `shot` draws on demand: a frame here only
  // moves the clock, with the mixer rendered offline in step.
  frameHooks_.renderSoundTo = [this](int64_t time) { renderAudioTo(time); };
  host_.setRuntimeSetup([this](Runtime& runtime) {
    runtime.setEffectSink([this](const std::string& line) {
      effects_.push_back(line);
      if (config_.launch.trace) err() << line << '\n';
    });
  });
  if (!config_.launch.dataDir.empty()) services_.setDataDirectory(config_.launch.dataDir);
}

ScenarioRunner::~ScenarioRunner() { host_.shutdown(); }

std::ostream& ScenarioRunner::out() const { return config_.out ? *config_.out : std::cout; }
std::ostream& ScenarioRunner::err() const { return config_.err ? *config_.err : std::cerr; }

int ScenarioRunner::runFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    err() << file.string() << ": cannot read the scenario file\n";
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
    err() << fileName << ':' << error.line << ": " << error.message << '\n';
    return kUnreadable;
  }
  for (const ScenarioCommand& command : scenario->commands()) {
    settle();
    Outcome outcome = execute(command);
    if (outcome.unreadable) {
      err() << fileName << ':' << command.line << ": " << command.source << "\n  " << outcome.found << '\n';
      return kUnreadable;
    }
    if (!outcome.held) {
      err() << fileName << ':' << command.line << ": " << command.source << "\n  expected: " << outcome.expected
            << "\n  found:    " << outcome.found << '\n';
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
  clockOrigin_ = host_.runtime().now();
  framesRendered_ = 0;
  settle();
}

ScenarioRunner::Outcome ScenarioRunner::execute(const ScenarioCommand& c) {
  Outcome o;
  switch (c.kind) {
    case Kind::Launch:
    case Kind::Relaunch: {
      if (c.kind == Kind::Launch && host_.launched()) {
        o.held = false;
        o.expected = "an app that is not running yet";
        o.found = "the app is already running (use \"relaunch\" to start it again)";
        return o;
      }
      services_.clearExitRequest();
      bool ok;
      if (c.kind == Kind::Relaunch && host_.launched()) {
        // The schedule on disk is what the new run starts from, as after a restart.
        host_.shutdown();
        services_.closeDialog();
        services_.reloadSchedule();
        ok = host_.relaunch();
      } else {
        ok = host_.launch();
      }
      if (!ok) {
        o.unreadable = true;
        o.found = "the content pack " + config_.launch.contentDir.string() + " cannot be used (see the message above)";
        return o;
      }
      launched();
      return o;
    }
    case Kind::Wait:
      if (!requireApp(o)) return o;
      advance(c.ms);
      return o;
    case Kind::Tap:
    case Kind::Press:
    case Kind::Move:
    case Kind::Release:
    case Kind::Drag:
      if (!requireApp(o)) return o;
      return pointer(c);
    case Kind::Key:
      if (!requireApp(o)) return o;
      host_.runtime().keyDown(c.key);
      host_.runtime().flushCreated();
      return o;
    case Kind::Type: {
      if (!requireApp(o)) return o;
      Runtime& runtime = host_.runtime();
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
    case Kind::Answer: {
      if (!requireApp(o)) return o;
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
    case Kind::Mark:
      mark_ = effects_.size();
      return o;
    case Kind::Shot:
      if (!requireApp(o)) return o;
      return shot(c);
    case Kind::Dump: {
      if (!requireApp(o)) return o;
      std::string problem;
      DisplayObject* target = resolve(c.path, &problem);
      if (!target) {
        o.held = false;
        o.expected = "an object at " + c.path;
        o.found = problem;
        return o;
      }
      out() << dump(*target) << std::flush;
      return o;
    }
    default:
      return expect(c);
  }
}

bool ScenarioRunner::pointOf(const ScenarioCommand& c, Point& point, Outcome& o) const {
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
    o.found = hidden == target ? "it is not visible" : "it is inside " + displayPath(hidden) + ", which is not visible";
    return false;
  }
  Rect bounds = target->boundsIn(nullptr);
  if (bounds.empty()) {
    o.held = false;
    o.found = "it covers no area on the stage";
    return false;
  }
  point = {bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};
  return true;
}

void ScenarioRunner::noteIfCovered(const ScenarioCommand& c, Point p) {
  DisplayObject* meant = resolve(c.path);
  DisplayObject* hit = host_.runtime().pointerTarget(p);
  if (!meant || !hit) return;
  // The press reaches what was meant when it lands on the object, on something
  // inside it, or on the interactive object that holds it (a button's art).
  auto* meantContainer = dynamic_cast<Container*>(meant);
  auto* hitContainer = dynamic_cast<Container*>(hit);
  if (hit == meant || (meantContainer && meantContainer->contains(hit)) || (hitContainer && hitContainer->contains(meant))) {
    return;
  }
  // Not a failure: a line may mean to press where something else lies on top.
  err() << fileName_ << ':' << c.line << ": note: the centre of " << c.path << " is covered by "
        << (dynamic_cast<Stage*>(hit) ? std::string("nothing that takes input") : displayPath(hit)) << '\n';
}

ScenarioRunner::Outcome ScenarioRunner::pointer(const ScenarioCommand& c) {
  Outcome o;
  Point p;
  if (!pointOf(c, p, o)) return o;
  Runtime& runtime = host_.runtime();
  if (!c.atPoint && c.kind != Kind::Move && c.kind != Kind::Release) noteIfCovered(c, p);
  switch (c.kind) {
    case Kind::Tap:
      runtime.pointerDown(p);
      settle();
      runtime.pointerUp(p);
      break;
    case Kind::Press:
      runtime.pointerDown(p);
      break;
    case Kind::Move:
      runtime.pointerMove(p);
      break;
    case Kind::Release:
      runtime.pointerUp(p);
      break;
    case Kind::Drag: {
      runtime.pointerDown(p);
      for (int i = 1; i <= c.steps; ++i) {
        settle();
        runtime.pointerMove({p.x + c.dx * i / c.steps, p.y + c.dy * i / c.steps});
      }
      settle();
      runtime.pointerUp({p.x + c.dx, p.y + c.dy});
      break;
    }
    default:
      break;
  }
  runtime.flushCreated();
  return o;
}

ScenarioRunner::Outcome ScenarioRunner::expect(const ScenarioCommand& c) {
  Outcome o;
  if (c.kind == Kind::ExpectEffect) {
    o.expected = "an effect containing " + inQuotes(c.text) + " since the last mark";
    for (size_t i = mark_; i < effects_.size(); ++i) {
      if (effects_[i].find(c.text) != std::string::npos) return o;
    }
    o.held = false;
    if (mark_ >= effects_.size()) {
      o.found = "no effect since the last mark";
    } else {
      // The latest lines are the ones the author most likely meant.
      size_t from = effects_.size() - std::min<size_t>(effects_.size() - mark_, 12);
      o.found = std::to_string(effects_.size() - mark_) + " effect(s):";
      if (from > mark_) o.found += "\n    ...";
      for (size_t i = from; i < effects_.size(); ++i) o.found += "\n    " + effects_[i];
    }
    return o;
  }
  if (c.kind == Kind::ExpectStatic) {
    o.expected = c.name + " = " + inQuotes(c.text);
    auto value = StaticsRegistry::instance().value(c.name);
    if (!value) {
      o.held = false;
      o.found = "no static named " + c.name + " is published";
      auto names = StaticsRegistry::instance().names();
      if (!names.empty()) {
        o.found += " (published:";
        for (const auto& n : names) o.found += " " + n;
        o.found += ")";
      }
    } else if (*value != c.text) {
      o.held = false;
      o.found = c.name + " = " + inQuotes(*value);
    }
    return o;
  }
  if (!requireApp(o)) return o;

  if (c.kind == Kind::ExpectPlaying || c.kind == Kind::ExpectSilent) {
    std::vector<std::string> tags = mixer_.playingTags();
    std::string playing;
    for (const auto& t : tags) playing += (playing.empty() ? "" : ", ") + (t.empty() ? std::string("/") : t);
    if (c.kind == Kind::ExpectSilent) {
      o.expected = "nothing playing";
      if (mixer_.anyPlaying()) {
        o.held = false;
        o.found = "playing: " + playing;
      }
      return o;
    }
    // Strip voices are tagged with the clip's path without a leading "/"; the root's is "".
    std::string tag = c.text == "/" ? std::string() : c.text;
    if (!tag.empty() && tag.front() == '/') tag.erase(0, 1);
    o.expected = c.text + " playing";
    if (!mixer_.isTagPlaying(tag)) {
      o.held = false;
      o.found = tags.empty() ? "nothing is playing" : "playing: " + playing;
    }
    return o;
  }

  std::string problem;
  DisplayObject* target = resolve(c.path, &problem);
  if (c.kind == Kind::ExpectExists) {
    o.expected = c.path + (c.yes ? " exists" : " does not exist");
    if ((target != nullptr) != c.yes) {
      o.held = false;
      o.found = target ? "it exists (" + kindOf(*target) + ")" : problem;
    }
    return o;
  }
  if (!target) {
    o.held = false;
    o.expected = "an object at " + c.path;
    o.found = problem;
    return o;
  }
  switch (c.kind) {
    case Kind::ExpectFrame: {
      auto* clip = dynamic_cast<Clip*>(target);
      o.expected = c.frame ? "frame " + std::to_string(c.frame) : "frame labelled " + inQuotes(c.label);
      if (!clip) {
        o.held = false;
        o.found = "a " + kindOf(*target) + ", which has no timeline";
        return o;
      }
      int want = c.frame ? std::min(c.frame, clip->totalFrames()) : clip->frameOfLabel(c.label);
      if (c.frame > clip->totalFrames()) {
        o.held = false;
        o.found = "a clip of " + std::to_string(clip->totalFrames()) + " frames";
        return o;
      }
      if (!c.frame && want == 0) {
        o.held = false;
        o.found = "the clip carries no label " + inQuotes(c.label) + " (it stands on frame " +
                  std::to_string(clip->currentFrame()) + ")";
        return o;
      }
      if (clip->currentFrame() != want) {
        o.held = false;
        o.found = "frame " + std::to_string(clip->currentFrame());
        std::string label = clip->currentLabel();
        if (!label.empty()) o.found += " (label " + inQuotes(label) + ")";
      }
      return o;
    }
    case Kind::ExpectVisible: {
      const DisplayObject* hidden = hiddenAncestor(target);
      o.expected = c.path + (c.yes ? " visible" : " hidden");
      if ((hidden == nullptr) != c.yes) {
        o.held = false;
        if (!hidden) o.found = "it and every object above it are visible";
        else if (hidden == target) o.found = "it is not visible";
        else o.found = "it is inside " + displayPath(hidden) + ", which is not visible";
      }
      return o;
    }
    case Kind::ExpectText: {
      o.expected = "text " + inQuotes(c.text);
      auto* field = dynamic_cast<TextField*>(target);
      if (!field) {
        o.held = false;
        o.found = "a " + kindOf(*target) + ", not a text field";
      } else if (field->text() != c.text) {
        o.held = false;
        o.found = "text " + inQuotes(field->text());
      }
      return o;
    }
    default:
      return o;
  }
}

ScenarioRunner::Outcome ScenarioRunner::shot(const ScenarioCommand& c) {
  Outcome o;
  std::filesystem::path file = c.text;
  if (file.is_relative() && !config_.shotsDir.empty()) file = config_.shotsDir / file;
  Stage& stage = host_.runtime().stage();
  Image image = snapshotOf(stage, stage.stageWidth(), stage.stageHeight());
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (!Renderer::savePng(image, file.string())) {
    o.held = false;
    o.expected = "a picture of the stage in " + file.string();
    o.found = "it could not be written (see the log above)";
  }
  return o;
}

DisplayObject* ScenarioRunner::resolve(const std::string& path, std::string* problem) const {
  auto fail = [&](std::string why) -> DisplayObject* {
    if (problem) *problem = std::move(why);
    return nullptr;
  };
  DisplayObject* root = host_.root();
  if (!root) return fail("the app is not running");
  std::string rest = path;
  if (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  DisplayObject* current = root;
  std::string walked;
  size_t start = 0;
  while (start < rest.size()) {
    size_t slash = rest.find('/', start);
    std::string name = rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    start = slash == std::string::npos ? rest.size() : slash + 1;
    std::string where = walked.empty() ? "the root" : walked;
    if (name.empty()) return fail("an empty name after " + where);
    auto* container = dynamic_cast<Container*>(current);
    DisplayObject* child = container ? container->getChildByName(name) : nullptr;
    if (!child) {
      std::string found = "no " + inQuotes(name) + " in " + where;
      if (container) {
        std::string names;
        for (const auto& c : container->children()) {
          if (!c->name.empty()) names += (names.empty() ? "" : ", ") + c->name;
        }
        found += names.empty() ? " (it has no named children)" : " (it holds: " + names + ")";
      } else {
        found += " (a " + kindOf(*current) + " has no children)";
      }
      return fail(found);
    }
    walked += (walked.empty() ? "" : "/") + name;
    current = child;
  }
  return current;
}

std::string ScenarioRunner::dump(const DisplayObject& object) {
  std::ostringstream out;
  dumpInto(out, object, 0);
  return out.str();
}

void ScenarioRunner::settle() {
  if (!host_.launched()) return;
  Runtime& runtime = host_.runtime();
  auto deadline = std::chrono::steady_clock::now() + kLoadPatience;
  for (;;) {
    runtime.runPosted();
    runtime.flushCreated();
    if (!runtime.pendingLoads()) break;
    if (std::chrono::steady_clock::now() > deadline) {
      err() << "a load did not finish within " << kLoadPatience.count() << " s; going on without it\n";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // A completion may have been posted just as its load was counted off.
  runtime.runPosted();
  runtime.flushCreated();
}

void ScenarioRunner::renderAudioTo(int64_t appMs) {
  int64_t wanted = (appMs - clockOrigin_) * mixer_.sampleRate() / 1000;
  while (framesRendered_ < wanted) {
    int chunk = static_cast<int>(std::min<int64_t>(wanted - framesRendered_, kMaxRenderChunk));
    audioScratch_.resize(static_cast<size_t>(chunk));
    mixer_.render(audioScratch_.data(), chunk, 1);
    framesRendered_ += chunk;
  }
}

void ScenarioRunner::advance(int64_t ms) {
  Runtime& runtime = host_.runtime();
  const int64_t target = runtime.now() + ms;
  int sameInstant = 0;
  for (;;) {
    settle();
    int64_t now = runtime.now();
    if (now >= target) break;
    int64_t next = runtime.nextDueTime();
    // Work that keeps itself due at one instant must not hold the clock forever.
    if (next <= now && ++sameInstant < 1000) {
      // Something is due at this very instant: let it run before time moves.
      runFrame(runtime, frameHooks_, now);
      continue;
    }
    sameInstant = 0;
    runFrame(runtime, frameHooks_, std::min({std::max(next, now + 1), target, now + kMaxStepMs}));
  }
}

}  // namespace rt
