#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Geometry.h"
#include "platform/display/EventDispatcher.h"

namespace rt {

class Clip;
class Container;
class Stage;

/// A node of the display tree: name, transform, opacity, visibility, an
/// optional mask and its art. Owned through shared_ptr by its parent; the
/// parent link is a plain pointer.
class DisplayObject : public EventDispatcher, public std::enable_shared_from_this<DisplayObject> {
 public:
  DisplayObject();
  ~DisplayObject() override;

  /// Instance name, unique among siblings in authored content ("" for none).
  std::string name;
  /// The symbol (library class) this object was made from; "" for objects made in code.
  std::string className;

  double x = 0, y = 0, scaleX = 1, scaleY = 1;
  /// Opacity 0..1, multiplied down the tree when drawn. Does not affect input.
  double alpha = 1;
  /// Invisible objects are not drawn and neither they nor their subtrees take input.
  bool visible = true;
  /// Whether this object can be the target of pointer events.
  bool mouseEnabled = true;
  /// An enlargement the viewer lays over the authored placement, in the
  /// parent's space: x, y and scale stay what the content sets, and this
  /// goes outside them (identity unless something is enlarged).
  Transform view;
  /// With a view: the part of the parent's space where the object shows and
  /// takes input; nothing of it is drawn or hit outside.
  std::optional<Rect> viewClip;

  Container* parent() const { return parent_; }
  /// The stage this object is on, or null when it is not attached to one.
  Stage* stage() const;
  /// The outermost ancestor (the object itself when it has no parent).
  DisplayObject* rootAncestor();

  /// The object whose shape clips this one (drawing and hit-testing). The
  /// mask object itself is not drawn and takes no input while it masks.
  void setMask(const std::shared_ptr<DisplayObject>& mask);
  DisplayObject* mask() const { return mask_.lock().get(); }
  bool isMask() const { return maskedCount_ > 0; }

  /// The placement in the parent's space, the view included.
  Transform transform() const { return view.compose({x, y, scaleX, scaleY}); }
  /// Transform from this object's space to the stage (or to the tree's top when off stage).
  Transform concatenatedTransform() const;
  Point localToGlobal(Point local) const;
  Point globalToLocal(Point global) const;

  /// Bounds of the art and the visible children, in this object's own space.
  virtual Rect localBounds() const;
  /// Bounds in `space`'s coordinates (the stage or tree top when null), cut
  /// to the area of an enlarged part it lies in.
  Rect boundsIn(const DisplayObject* space) const;
  double width() const;
  double height() const;
  /// Scales the object so that its bounds become this wide (a text field's
  /// box is widened instead, so its text is not stretched).
  void setWidth(double w);

  /// True when the art itself (not children) covers the local point.
  virtual bool hitTestArt(Point local) const { return false; }
  /// Whether the object can be a pointer target (interactive objects: containers, input fields).
  virtual bool isInteractive() const { return false; }

  /// What a pointer at `local` (this object's space) finds in this object:
  /// `covered` when its art or a visible descendant lies under the point,
  /// `target` the pointer target inside it (null when the point is covered
  /// only by art that belongs to the nearest interactive ancestor). Visibility
  /// and masks of this object itself are the caller's business.
  struct HitResult {
    bool covered = false;
    DisplayObject* target = nullptr;
  };
  virtual HitResult hitProbe(Point local);
  /// Whether the art of this object or of any descendant covers `local`,
  /// ignoring visibility: how masks and hit areas decide what they cover.
  virtual bool coversPoint(Point local) const { return hitTestArt(local); }

  /// Cheap downcasts for the runtime's walks over the whole tree (null when not that kind).
  virtual Container* asContainer() { return nullptr; }
  virtual const Container* asContainer() const { return nullptr; }
  virtual Clip* asClip() { return nullptr; }

  /// Dispatches along target then, for bubbling events, each parent up to the top.
  bool dispatchEvent(Event& event) override;

  /// A monotonically increasing counter bumped by anything that may change what
  /// is drawn, so a loop looks for changes only after one. The tree's own
  /// operations (children, text, masks, button states, frame scripts) bump it;
  /// a timeline moving to a frame with the same children does not. The runtime
  /// bumps it after every input event, timer and completion, and after a tick
  /// whose tweens, tickers or frame listeners moved something, which covers x or
  /// alpha set from handlers. Code that changes public fields from anywhere
  /// else calls markChanged(). What actually changed is the renderer's
  /// DamageTracker's to find out.
  static uint64_t changeCounter();
  static void markChanged();

 private:
  friend class Container;
  Container* parent_ = nullptr;
  std::weak_ptr<DisplayObject> mask_;
  int maskedCount_ = 0;
};

using DisplayObjectPtr = std::shared_ptr<DisplayObject>;

}  // namespace rt
