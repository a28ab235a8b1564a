#pragma once
#include <cstdint>
#include <vector>

#include "platform/base/Geometry.h"

namespace rt {

class DisplayObject;

/// What changed in the picture of a display tree between two looks at it, as
/// rectangles in the space of the tree's top (stage units on a stage).
///
/// Each look walks the tree the way drawing does (invisible objects, masks
/// and objects faded to nothing are skipped with their subtrees) and notes
/// every drawn leaf (shape, text, picture) with the area it may put ink on
/// and a digest of everything that decides its pixels: its art, its place
/// and scale on the top's space, its opacity multiplied down the tree, the
/// masks that clip it and, for an input field, whether it shows the caret.
/// A leaf that appeared, went, changed or changed places in the drawing
/// order with another damages the area it covered before and the one it
/// covers now. A leaf that stayed the same damages nothing, whatever else
/// happened: a timeline that moved to a frame with the same children, a
/// handler that set a field to the value it had.
///
/// The top's own position, scale, opacity and visibility are not part of the
/// picture (the caller places the top), its mask is.
class DamageTracker {
 public:
  struct Damage {
    /// The whole picture: the first look, another top, or a leaf whose
    /// extent is not known (a picture drawn at its file's own size).
    bool everything = false;
    /// Areas to draw again, in the top's space; they may overlap.
    std::vector<Rect> rects;
    bool empty() const { return !everything && rects.empty(); }
    /// Adds `other` to this damage.
    void merge(const Damage& other);
  };

  /// Looks at `root`'s tree, returns what changed since the last look and
  /// remembers this one for the next. Runs no app code and changes nothing.
  Damage update(const DisplayObject& root);

  /// The next update damages everything (the drawn pixels were lost).
  void forget();

  /// Leaves noted by the last look, for tests.
  size_t drawnLeaves() const { return items_.size(); }

 private:
  struct Item {
    const DisplayObject* object = nullptr;
    uint64_t digest = 0;
    Rect bounds;
    bool anywhere = false;  ///< its extent is not known
  };
  static bool same(const Item& a, const Item& b);

  std::vector<Item> items_;
  const DisplayObject* root_ = nullptr;
  bool known_ = false;
};

}  // namespace rt
