/*
 * Turns slash-separated paths into display objects and back, and prints a display subtree as text.
 * Resolving walks down from the root by child name and stops at the first name that fails, with a
 * message built from the object reached so far. The text dump walks the tree depth first and names
 * types with the same helper as those messages. Nothing is remembered between calls.
 */
#include "platform/headless/ScenarioTree.h"

#include <cmath>
#include <sstream>

#include "platform/display/Art.h"
#include "platform/display/Button.h"
#include "platform/display/Clip.h"
#include "platform/display/Controls.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/runtime/Runtime.h"

namespace rt {

namespace {

// Rounds to two decimals, prints both, then strips trailing zeros and a bare point: 12.5 goes
// through "12.50" to "12.5", and 100 through "100.00" and "100." to "100". The printed point is
// what stops the stripping before the zeros of 100 itself.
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

// Writes the object's own line before those of its children, so the indent alone shows the
// nesting. Hidden objects and what they hold are listed too.
void dumpInto(std::ostringstream& out, const DisplayObject& o, int depth) {
  out << std::string(static_cast<size_t>(depth) * 2, ' ') << (o.name.empty() ? "-" : o.name) << ' ' << kindOf(o);
  if (auto* clip = dynamic_cast<const Clip*>(&o)) out << ' ' << clip->currentFrame() << '/' << clip->totalFrames();
  Rect b = o.boundsIn(nullptr);
  out << ' ' << (o.visible ? "yes" : "no") << ' ' << number(b.x) << ' ' << number(b.y) << ' ' << number(b.width) << ' '
      << number(b.height);
  if (auto* text = dynamic_cast<const TextField*>(&o)) out << " \"" << text->text() << '"';
  out << '\n';
  if (auto* container = dynamic_cast<const Container*>(&o)) {
    for (const auto& child : container->children()) dumpInto(out, *child, depth + 1);
  }
}

/// Why `name` is not a child of `current`, with what it holds instead.
std::string missingChild(const DisplayObject& current, const std::string& name, const std::string& where) {
  std::string found = "no \"" + name + "\" in " + where;
  auto* container = dynamic_cast<const Container*>(&current);
  if (!container) return found + " (a " + kindOf(current) + " has no children)";
  std::string names;
  for (const auto& c : container->children()) {
    // Unnamed children are left out, since the resolver refuses an empty name and no path could
    // reach them.
    if (!c->name.empty()) names += (names.empty() ? "" : ", ") + c->name;
  }
  return found + (names.empty() ? " (it has no named children)" : " (it holds: " + names + ")");
}

}  // namespace

DisplayObject* resolveScenarioPath(DisplayObject* root, const std::string& path, std::string* problem) {
  auto fail = [&](std::string why) -> DisplayObject* {
    // The caller's string is written on failure alone; a successful walk leaves its old content in
    // place.
    if (problem) *problem = std::move(why);
    return nullptr;
  };
  if (!root) return fail("the app is not running");
  std::string rest = path;
  // One slash is dropped at either end, so "/" becomes empty, the loop below does not run and the
  // root is returned.
  if (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  DisplayObject* current = root;
  std::string walked;
  size_t start = 0;
  while (start < rest.size()) {
    size_t slash = rest.find('/', start);
    std::string name = rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // Steps past the slash, or to the end to finish the loop. In "a//b" the second name starts on
    // a slash, comes out empty and is refused.
    start = slash == std::string::npos ? rest.size() : slash + 1;
    std::string where = walked.empty() ? "the root" : walked;
    if (name.empty()) return fail("an empty name after " + where);
    auto* container = dynamic_cast<Container*>(current);
    DisplayObject* child = container ? container->getChildByName(name) : nullptr;
    if (!child) return fail(missingChild(*current, name, where));
    walked += (walked.empty() ? "" : "/") + name;
    current = child;
  }
  return current;
}

std::string scenarioPathOf(const DisplayObject* object) {
  std::string p = Runtime::pathOf(object);
  return p.empty() ? "/" : p;
}

std::string kindOf(const DisplayObject& o) {
  // A class name wins over the runtime type. Below, the first match is returned and a cast to a
  // base also succeeds, so a derived type must be tested before its base.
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

const DisplayObject* hiddenAncestor(const DisplayObject* o) {
  for (; o; o = o->parent()) {
    if (!o->visible) return o;
  }
  return nullptr;
}

std::string dumpTree(const DisplayObject& object) {
  std::ostringstream out;
  dumpInto(out, object, 0);
  return out.str();
}

}  // namespace rt
