#include "platform/display/Container.h"

#include <algorithm>

namespace rt {

Container::~Container() {
  for (const DisplayObjectPtr& child : children_) child->parent_ = nullptr;
}

DisplayObject* Container::getChildAt(int index) const {
  if (index < 0 || index >= numChildren()) return nullptr;
  return children_[index].get();
}

DisplayObject* Container::addChild(DisplayObjectPtr child) { return addChildAt(std::move(child), numChildren()); }

// By value: the caller may pass a pointer this container holds, which the move erases.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
DisplayObject* Container::addChildAt(DisplayObjectPtr child, int index) {
  if (!child || child.get() == this) return nullptr;
  // A container cannot become its own descendant.
  if (auto* asContainer = dynamic_cast<Container*>(child.get()); asContainer && asContainer->contains(this)) {
    return nullptr;
  }
  // A move inside the same parent fires no hooks. The index counts positions after the child was
  // taken out: with A, B, C, addChild(A) passes 3, which is clamped to 2 and gives B, C, A.
  if (child->parent_ == this) {
    auto it = std::find(children_.begin(), children_.end(), child);
    children_.erase(it);
    index = std::clamp(index, 0, numChildren());
    children_.insert(children_.begin() + index, child);
    markChanged();
    return child.get();
  }
  // The by-value pointer keeps the child alive while its old parent drops it. That parent's
  // childRemoved runs before childAdded here.
  if (child->parent_) child->parent_->removeChild(child.get());
  index = std::clamp(index, 0, numChildren());
  children_.insert(children_.begin() + index, child);
  child->parent_ = this;
  childAdded(child.get());
  markChanged();
  return child.get();
}

DisplayObjectPtr Container::removeChild(DisplayObject* child) {
  auto it =
      std::find_if(children_.begin(), children_.end(), [&](const DisplayObjectPtr& c) { return c.get() == child; });
  if (it == children_.end()) return nullptr;
  // Holds a reference across the erase, which may drop the last other one; the hook and the caller
  // still need the object.
  DisplayObjectPtr kept = *it;
  children_.erase(it);
  kept->parent_ = nullptr;
  childRemoved(kept.get());
  markChanged();
  return kept;
}

void Container::removeChildren() {
  while (!children_.empty()) removeChild(children_.back().get());
}

int Container::getChildIndex(const DisplayObject* child) const {
  for (size_t i = 0; i < children_.size(); ++i) {
    if (children_[i].get() == child) return static_cast<int>(i);
  }
  return -1;
}

// Starts at the object itself, so a container contains itself; null gives false.
bool Container::contains(const DisplayObject* descendant) const {
  for (const DisplayObject* o = descendant; o; o = o->parent()) {
    if (o == this) return true;
  }
  return false;
}

// Searches from the bottom up, direct children only: of two with the same name, the lower one is
// returned.
DisplayObject* Container::getChildByName(const std::string& name) const {
  for (const DisplayObjectPtr& c : children_) {
    if (c->name == name) return c.get();
  }
  return nullptr;
}

// Empty parts are skipped, so "/a//b/" finds the same object as "a/b", and an empty path returns
// this container.
DisplayObject* Container::findPath(const std::string& path) const {
  const DisplayObject* at = this;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (!part.empty()) {
      auto* c = dynamic_cast<const Container*>(at);
      if (!c) return nullptr;
      at = c->getChildByName(part);
      if (!at) return nullptr;
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<DisplayObject*>(at);
}

Rect Container::localBounds() const {
  Rect r = DisplayObject::localBounds();
  for (const DisplayObjectPtr& c : children_) {
    if (!c->visible || c->isMask()) continue;
    Rect b = c->transform().apply(c->localBounds());
    if (c->viewClip) b = b.intersected(*c->viewClip);
    if (DisplayObject* m = c->mask()) {
      if (m->parent() == this) {
        b = b.intersected(m->transform().apply(m->localBounds()));
      } else {
        b = b.intersected(m->boundsIn(this));
      }
    }
    r = r.united(b);
  }
  return r;
}

bool Container::coversPoint(Point local) const {
  if (hitTestArt(local)) return true;
  for (const DisplayObjectPtr& c : children_) {
    if (c->viewClip && !c->viewClip->contains(local)) continue;
    if (c->coversPoint(c->transform().invert(local))) return true;
  }
  return false;
}

namespace {

// Whether the mask of `child` (a child of `parent`) covers the parent-space point.
bool maskAllows(const Container* parent, const DisplayObject* child, Point parentLocal) {
  DisplayObject* m = child->mask();
  if (!m) return true;
  if (m->parent() == parent) return m->coversPoint(m->transform().invert(parentLocal));
  return m->coversPoint(m->globalToLocal(parent->localToGlobal(parentLocal)));
}

}  // namespace

DisplayObject::HitResult Container::hitProbe(Point local) {
  // Walk a snapshot from the top down so nothing a listener does can disturb it
  // (hit-testing runs no code, but a subclass's probe might).
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    DisplayObject* c = it->get();
    if (!c->visible || c->isMask()) continue;
    if (c->viewClip && !c->viewClip->contains(local)) continue;
    Point childLocal = c->transform().invert(local);
    if (!maskAllows(this, c, local)) continue;
    HitResult h = c->hitProbe(childLocal);
    if (!h.covered) continue;
    if (!mouseChildren) {
      if (!mouseEnabled) return {};
      return {true, this};
    }
    if (h.target) return h;
    if (!mouseEnabled) return {};
    return {true, this};
  }
  if (hitTestArt(local)) {
    if (!mouseEnabled) return {};
    return {true, this};
  }
  return {};
}

DisplayObject* Container::hitTest(Point local) {
  // hitProbe checks the visibility of children but not of the object it starts on.
  if (!visible) return nullptr;
  return hitProbe(local).target;
}

}  // namespace rt
