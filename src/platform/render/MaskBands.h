#pragma once
#include <SDL.h>

#include <vector>

#include "platform/base/Geometry.h"
#include "platform/display/Art.h"

namespace rt {

class DisplayObject;

/// A filled primitive of a mask, in output pixels.
struct MaskPart {
  ShapeItem::Kind kind = ShapeItem::Kind::Rect;
  Rect rect;
  double radius = 0;
  bool operator==(const MaskPart& o) const {
    return kind == o.kind && rect.x == o.rect.x && rect.y == o.rect.y && rect.width == o.rect.width &&
           rect.height == o.rect.height && radius == o.radius;
  }
};

/// Appends the filled outlines of `object` and its subtree, placed in output
/// pixels by `toPixels` (the map from the object's parent space). Shapes give
/// their filled items, other leaves their bounds; strokes do not mask.
void collectMaskParts(const DisplayObject& object, const Transform& toPixels, std::vector<MaskPart>& out);

/// The clip rectangles, inside `clip`, that together cover what the parts
/// cover: one rectangle for a plain rectangle, otherwise whole-pixel spans of
/// each pixel row (a row belongs to a part when its centre does), with rows
/// of equal spans merged into bands. Overlapping parts are united. Empty
/// when nothing is covered or `clip` is empty.
std::vector<SDL_Rect> maskBands(const std::vector<MaskPart>& parts, const SDL_Rect& clip);

}  // namespace rt
