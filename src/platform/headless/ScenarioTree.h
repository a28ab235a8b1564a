#pragma once
#include <string>

namespace rt {

class DisplayObject;

/// How scenarios name and show the display tree.

/// The object a scenario path names under `root`: "/" is the root itself,
/// "a/b" the child "b" of the root's child "a"; a leading or trailing "/" is
/// allowed. Null, with the reason in `problem` (what was missing and what the
/// last object found holds), when the path names nothing or `root` is null.
DisplayObject* resolveScenarioPath(DisplayObject* root, const std::string& path, std::string* problem = nullptr);

/// The object's path as a scenario writes it ("/" for the root).
std::string scenarioPathOf(const DisplayObject* object);

/// What kind of object it is: its class name, or the runtime type it was made as.
std::string kindOf(const DisplayObject& object);

/// The nearest object on the way up from `object` (itself included) that is hidden, or null.
const DisplayObject* hiddenAncestor(const DisplayObject* object);

/// The display tree under `object`, one object a line, two spaces of indent
/// per level: name ("-" for none), class, frame/frames for clips, visible
/// yes/no (the object's own flag), and its bounds on the stage: x y width
/// height, in stage units with at most two decimals; text fields end with
/// their text in quotes.
std::string dumpTree(const DisplayObject& object);

}  // namespace rt
