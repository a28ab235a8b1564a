// The scenario runner's expectations: one handler per `expect` kind.
#include <algorithm>
#include <cmath>

#include "platform/base/StaticsRegistry.h"
#include "platform/display/Clip.h"
#include "platform/display/TextField.h"
#include "platform/headless/ScenarioRunner.h"
#include "platform/headless/ScenarioTree.h"
#include "platform/runtime/Runtime.h"

namespace rt {

namespace {

// A failure lists at most this many of the latest effects.
constexpr size_t kEffectsShown = 12;

std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

/// The mixer's voices by tag, the root's strip as "/".
std::string playingList(const std::vector<std::string>& tags) {
  // The separator goes before every entry but the first, so the tags "" and "menu/intro" give
  // "playing: /, menu/intro".
  std::string list = "playing: ";
  for (size_t i = 0; i < tags.size(); ++i) list += (i ? ", " : "") + (tags[i].empty() ? std::string("/") : tags[i]);
  return list;
}

}  // namespace

// Null means the failure is already written into `o`, so a handler only has to return it. When the
// object is found `o` is left alone, and the handler fills in what it expected afterwards.
DisplayObject* ScenarioRunner::targetOf(const ScenarioCommand& c, Outcome& o) const {
  std::string problem;
  DisplayObject* target = resolve(c.path, &problem);
  if (!target) {
    o.held = false;
    o.expected = "an object at " + c.path;
    o.found = problem;
  }
  return target;
}

std::string ScenarioRunner::effectsSinceMark() const {
  // This test also guards the unsigned subtractions below, which would wrap if the mark lay past
  // the end.
  if (mark_ >= effects_.size()) return "no effect since the last mark";
  // The latest lines are the ones the author most likely meant.
  size_t from = effects_.size() - std::min(effects_.size() - mark_, kEffectsShown);
  // The count covers everything since the mark, even when the list is cut. With 20 effects and the
  // mark at 3, the heading says 17, `from` is 20 - 12 = 8, and a "..." line stands for the effects
  // at index 3 to 7.
  std::string found = std::to_string(effects_.size() - mark_) + " effect(s):";
  if (from > mark_) found += "\n    ...";
  for (size_t i = from; i < effects_.size(); ++i) found += "\n    " + effects_[i];
  return found;
}

ScenarioRunner::Outcome ScenarioRunner::expectFrame(const ScenarioCommand& c) {
  Outcome o;
  DisplayObject* target = targetOf(c, o);
  if (!target) return o;
  auto* clip = dynamic_cast<Clip*>(target);
  // A frame of 0 means that the command names a label instead of a number.
  o.expected = c.frame ? "frame " + std::to_string(c.frame) : "frame labelled " + inQuotes(c.label);
  if (!clip) {
    o.held = false;
    o.found = "a " + kindOf(*target) + ", which has no timeline";
    return o;
  }
  // A number past the end gets its own message, since the clip could never stand there. A label
  // command has frame 0 here and passes through.
  if (c.frame > clip->totalFrames()) {
    o.held = false;
    o.found = "a clip of " + std::to_string(clip->totalFrames()) + " frames";
    return o;
  }
  int want = c.frame ? c.frame : clip->frameOfLabel(c.label);
  if (want == 0) {
    o.held = false;
    o.found = "the clip carries no label " + inQuotes(c.label) + " (it stands on frame " +
              std::to_string(clip->currentFrame()) + ")";
    return o;
  }
  if (clip->currentFrame() != want) {
    o.held = false;
    o.found = "frame " + std::to_string(clip->currentFrame());
    // The label is added only to help find the place in the timeline; the comparison above goes by
    // frame number alone, even when the command gave a label.
    std::string label = clip->currentLabel();
    if (!label.empty()) o.found += " (label " + inQuotes(label) + ")";
  }
  return o;
}

ScenarioRunner::Outcome ScenarioRunner::expectVisible(const ScenarioCommand& c) {
  Outcome o;
  DisplayObject* target = targetOf(c, o);
  if (!target) return o;
  // This is null when nothing from the object upwards is hidden; otherwise it is the object itself
  // or one that holds it.
  const DisplayObject* hidden = hiddenAncestor(target);
  o.expected = c.path + (c.yes ? " visible" : " hidden");
  // "Hidden" therefore also holds for an object whose own flag is visible but which sits inside a
  // hidden one. If the test fails with no hidden object, the line must have asked for hidden.
  if ((hidden == nullptr) != c.yes) {
    o.held = false;
    if (!hidden)
      o.found = "it and every object above it are visible";
    else if (hidden == target)
      o.found = "it is not visible";
    else
      o.found = "it is inside " + scenarioPathOf(hidden) + ", which is not visible";
  }
  return o;
}

ScenarioRunner::Outcome ScenarioRunner::expectExists(const ScenarioCommand& c) {
  Outcome o;
  std::string problem;
  // It resolves the path directly rather than through targetOf, because a missing object is a
  // failure there but is just what "does not exist" asks for.
  DisplayObject* target = resolve(c.path, &problem);
  o.expected = c.path + (c.yes ? " exists" : " does not exist");
  if ((target != nullptr) != c.yes) {
    o.held = false;
    o.found = target ? "it exists (" + kindOf(*target) + ")" : problem;
  }
  return o;
}

ScenarioRunner::Outcome ScenarioRunner::expectText(const ScenarioCommand& c) {
  Outcome o;
  DisplayObject* target = targetOf(c, o);
  if (!target) return o;
  o.expected = "text " + inQuotes(c.text);
  // The type is checked before the text, so an object of another kind fails with its kind named.
  // The text must match whole, including case and spaces.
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

ScenarioRunner::Outcome ScenarioRunner::expectZoom(const ScenarioCommand& c) {
  Outcome o;
  const ZoomView& zoom = host_.runtime().zoomView();
  auto describe = [](long percent, Point corner) {
    return "zoom " + std::to_string(percent) + " % showing from " + std::to_string(std::lround(corner.x)) + "," +
           std::to_string(std::lround(corner.y));
  };
  const long percent = std::lround(zoom.factor() * 100);
  o.expected = c.atPoint ? describe(long(c.percent100), c.point) : "zoom " + std::to_string(c.percent100) + " %";
  o.found = describe(percent, zoom.origin());
  bool corner = !c.atPoint || (std::lround(zoom.origin().x) == std::lround(c.point.x) &&
                               std::lround(zoom.origin().y) == std::lround(c.point.y));
  o.held = percent == c.percent100 && corner;
  if (o.held) o.found.clear();
  return o;
}

ScenarioRunner::Outcome ScenarioRunner::expectStatic(const ScenarioCommand& c) {
  Outcome o;
  o.expected = c.name + " = " + inQuotes(c.text);
  auto value = StaticsRegistry::instance().value(c.name);
  if (!value) {
    o.held = false;
    o.found = "no static named " + c.name + " is published";
    // The names that do exist are listed so that a misspelt one in the script can be spotted from
    // the message.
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

ScenarioRunner::Outcome ScenarioRunner::expectPlaying(const ScenarioCommand& c) {
  Outcome o;
  // Strip voices are tagged with the clip's path without a leading "/"; the root's is "".
  std::string tag = c.text == "/" ? std::string() : c.text;
  // Both spellings lead to one tag: "/menu/intro" and "menu/intro" become "menu/intro", while "/"
  // has already become the empty tag of the root.
  if (!tag.empty() && tag.front() == '/') tag.erase(0, 1);
  o.expected = c.text + " playing";
  if (mixer_.isTagPlaying(tag)) return o;
  o.held = false;
  std::vector<std::string> tags = mixer_.playingTags();
  if (tags.empty()) {
    o.found = "nothing is playing";
    return o;
  }
  o.found = playingList(tags);
  return o;
}

ScenarioRunner::Outcome ScenarioRunner::expectSilent(const ScenarioCommand&) {
  Outcome o;
  o.expected = "nothing playing";
  if (!mixer_.anyPlaying()) return o;
  o.held = false;
  o.found = playingList(mixer_.playingTags());
  return o;
}

ScenarioRunner::Outcome ScenarioRunner::expectEffect(const ScenarioCommand& c) {
  Outcome o;
  o.expected = "an effect containing " + inQuotes(c.text) + " since the last mark";
  // Effects before the mark are never looked at. An empty text is found in any line, so it holds
  // as soon as one effect has been recorded since the mark.
  for (size_t i = mark_; i < effects_.size(); ++i) {
    if (effects_[i].find(c.text) != std::string::npos) return o;
  }
  o.held = false;
  o.found = effectsSinceMark();
  return o;
}

ScenarioRunner::Outcome ScenarioRunner::expectEffects(const ScenarioCommand& c) {
  Outcome o;
  auto since = effects_.begin() + static_cast<long>(std::min(mark_, effects_.size()));
  // Given both ends, std::equal compares the lengths as well, so recorded A, B against the single
  // line A fails. Two empty ranges are equal, which is how the form without lines holds.
  if (std::equal(since, effects_.end(), c.lines.begin(), c.lines.end())) return o;
  o.held = false;
  if (c.lines.empty()) {
    o.expected = "no effect since the last mark";
  } else {
    o.expected = "exactly " + std::to_string(c.lines.size()) + " effect(s) since the last mark:";
    for (const std::string& line : c.lines) o.expected += "\n    " + line;
  }
  if (since == effects_.end()) {
    o.found = "no effect since the last mark";
    return o;
  }
  // Every line: a stray one may stand anywhere, and this form is for short windows.
  auto differs = std::mismatch(since, effects_.end(), c.lines.begin(), c.lines.end()).first;
  o.found = std::to_string(effects_.end() - since) + " effect(s):";
  for (auto line = since; line != effects_.end(); ++line) o.found += "\n    " + *line;
  // The position counts from 1 within the window: A, B, C against A, X, C differs from effect 2
  // on. When the recorded lines are only the beginning of the given ones, it is one past the last
  // recorded line.
  o.found += "\n  (from effect " + std::to_string(differs - since + 1) + " on they differ)";
  return o;
}

}  // namespace rt
