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

DisplayObject* Stage::hitTest(Point p) {
  DisplayObject* hit = visible ? hitProbe(p).target : nullptr;
  return hit ? hit : this;
}

}  // namespace rt
