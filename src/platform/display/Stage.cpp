#include "platform/display/Stage.h"

#include "platform/display/TextField.h"

namespace rt {

TextField* Stage::focus() const {
  auto f = focus_.lock();
  auto* field = dynamic_cast<TextField*>(f.get());
  // A field that left the stage keeps no focus.
  if (!field || field->stage() != this) return nullptr;
  return field;
}

void Stage::setFocus(TextField* field) {
  std::weak_ptr<DisplayObject> next;
  if (field) next = field->weak_from_this();
  if (!next.owner_before(focus_) && !focus_.owner_before(next)) return;
  focus_ = next;
  markChanged();
}

void Stage::setColorScheme(ColorScheme scheme) {
  if (scheme == colorScheme_) return;
  colorScheme_ = scheme;
  markChanged();
}

DisplayObject* Stage::hitTest(Point p) {
  DisplayObject* hit = visible ? hitProbe(p).target : nullptr;
  return hit ? hit : this;
}

std::string Stage::pathOf(const DisplayObject* object) {
  std::vector<const std::string*> names;
  for (const DisplayObject* o = object; o; o = o->parent()) {
    const Container* p = o->parent();
    // The top of the tree, and the root child of the stage, stand for "".
    if (!p) break;
    if (!p->parent() && dynamic_cast<const Stage*>(p)) break;
    names.push_back(&o->name);
  }
  std::string path;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (!path.empty()) path += '/';
    path += **it;
  }
  return path;
}

}  // namespace rt
