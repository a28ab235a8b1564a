#include "platform/display/DisplayObject.h"

#include <atomic>

#include "platform/display/Container.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"

namespace rt {

namespace {
std::atomic<uint64_t> gChangeCounter{1};
}

DisplayObject::DisplayObject() { markChanged(); }

DisplayObject::~DisplayObject() {
  if (auto m = mask_.lock()) m->maskedCount_--;
}

uint64_t DisplayObject::changeCounter() { return gChangeCounter.load(std::memory_order_relaxed); }

void DisplayObject::markChanged() { gChangeCounter.fetch_add(1, std::memory_order_relaxed); }

Stage* DisplayObject::stage() const {
  const DisplayObject* top = this;
  while (top->parent_) top = top->parent_;
  return dynamic_cast<Stage*>(const_cast<DisplayObject*>(top));
}

DisplayObject* DisplayObject::rootAncestor() {
  DisplayObject* top = this;
  while (top->parent_) top = top->parent_;
  return top;
}

void DisplayObject::setMask(const std::shared_ptr<DisplayObject>& mask) {
  if (mask.get() == this) return;
  auto old = mask_.lock();
  if (old == mask) return;
  if (old) old->maskedCount_--;
  mask_ = mask;
  if (mask) mask->maskedCount_++;
  markChanged();
}

Transform DisplayObject::concatenatedTransform() const {
  // The stage's own transform is the backend's business (window scaling), so
  // stage units end at the stage; a tree that is not on a stage keeps its top's.
  if (!parent_ && dynamic_cast<const Stage*>(this)) return {};
  Transform t = transform();
  for (const Container* p = parent_; p; p = p->parent_) {
    if (!p->parent_ && dynamic_cast<const Stage*>(p)) break;
    t = p->transform().compose(t);
  }
  return t;
}

Point DisplayObject::localToGlobal(Point local) const { return concatenatedTransform().apply(local); }

Point DisplayObject::globalToLocal(Point global) const { return concatenatedTransform().invert(global); }

Rect DisplayObject::localBounds() const { return {}; }

Rect DisplayObject::boundsIn(const DisplayObject* space) const {
  Rect r = concatenatedTransform().apply(localBounds());
  // An enlarged part (this object or one it lies in) shows only in its area.
  for (const DisplayObject* o = this; o; o = o->parent()) {
    if (!o->viewClip) continue;
    const DisplayObject* p = o->parent();
    r = r.intersected(p ? p->concatenatedTransform().apply(*o->viewClip) : *o->viewClip);
  }
  if (!space) return r;
  Transform s = space->concatenatedTransform();
  Point a = s.invert(Point{r.x, r.y});
  Point b = s.invert(Point{r.right(), r.bottom()});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

double DisplayObject::width() const { return transform().apply(localBounds()).width; }

double DisplayObject::height() const { return transform().apply(localBounds()).height; }

void DisplayObject::setWidth(double w) {
  if (auto* field = dynamic_cast<TextField*>(this)) {
    field->boxWidth = w / (scaleX != 0 ? std::abs(scaleX) : 1);
    markChanged();
    return;
  }
  double lw = localBounds().width;
  if (lw <= 0) return;
  scaleX = (scaleX < 0 ? -1 : 1) * w / lw;
  markChanged();
}

DisplayObject::HitResult DisplayObject::hitProbe(Point local) {
  if (!hitTestArt(local)) return {};
  // Shapes, bitmaps and static text are never targets: the caller hands the
  // hit to the nearest interactive ancestor.
  if (!isInteractive()) return {true, nullptr};
  if (!mouseEnabled) return {};
  return {true, this};
}

bool DisplayObject::dispatchEvent(Event& event) {
  setTarget(event, this);
  // Hold every object on the path so a listener that removes one from the tree
  // (and drops the last reference) does not pull the path away under us.
  std::vector<std::shared_ptr<DisplayObject>> keep;
  std::vector<DisplayObject*> path;
  path.push_back(this);
  if (event.bubbles()) {
    for (Container* p = parent_; p; p = p->parent_) path.push_back(p);
  }
  keep.reserve(path.size());
  for (DisplayObject* o : path) {
    if (auto s = o->weak_from_this().lock()) keep.push_back(std::move(s));
  }
  for (DisplayObject* o : path) {
    o->invokeListeners(event);
    if (event.isPropagationStopped()) break;
  }
  setCurrentTarget(event, nullptr);
  return !event.isDefaultPrevented();
}

}  // namespace rt
