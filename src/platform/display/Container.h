#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/display/DisplayObject.h"

namespace rt {

/// A display object with ordered children; later children are drawn on top.
class Container : public DisplayObject {
 public:
  /// Children that outlive their container (held by a handler that is still
  /// running) are left without a parent rather than pointing at freed memory.
  ~Container() override;

  /// Whether children can be pointer targets; when false the container itself is the target.
  bool mouseChildren = true;

  int numChildren() const { return static_cast<int>(children_.size()); }
  DisplayObject* getChildAt(int index) const;
  const std::vector<DisplayObjectPtr>& children() const { return children_; }

  /// Adds on top (or moves an existing child to the top). Removes it from its old parent first.
  DisplayObject* addChild(DisplayObjectPtr child);
  // By value: the caller may pass a pointer this container holds, which the move erases.
  DisplayObject* addChildAt(DisplayObjectPtr child, int index);  // NOLINT(performance-unnecessary-value-param)
  /// Removes and returns the child; null when it is not a child of this container.
  DisplayObjectPtr removeChild(DisplayObject* child);
  void removeChildren();
  int getChildIndex(const DisplayObject* child) const;
  bool contains(const DisplayObject* descendant) const;

  /// The child with this instance name, or null. Quiet: the caller skips what is missing.
  DisplayObject* getChildByName(const std::string& name) const;
  /// Typed look-up: null when missing or of another type.
  template <class T>
  T* child(const std::string& name) const {
    return dynamic_cast<T*>(getChildByName(name));
  }
  /// Like child<T>() but walks a path of names joined by '/'.
  DisplayObject* findPath(const std::string& path) const;

  Rect localBounds() const override;
  bool isInteractive() const override { return true; }
  HitResult hitProbe(Point local) override;
  bool coversPoint(Point local) const override;
  Container* asContainer() override { return this; }
  const Container* asContainer() const override { return this; }

  /// The topmost visible interactive object under `local` (this container's
  /// space), honouring masks and mouseEnabled/mouseChildren; null for none.
  virtual DisplayObject* hitTest(Point local);

 protected:
  /// Called after a child was attached or detached; clips use it to track timeline children.
  virtual void childAdded(DisplayObject*) {}
  virtual void childRemoved(DisplayObject*) {}

 private:
  std::vector<DisplayObjectPtr> children_;
};

}  // namespace rt
