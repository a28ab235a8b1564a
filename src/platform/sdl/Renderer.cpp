/*
 * Paints a display tree through an SDL renderer, into a window or an offscreen picture. A draw
 * walks the tree from the root, multiplying transforms and alpha on the way down, and hands each
 * leaf to the routine for shapes, bitmaps or text. Masks become lists of clip rectangles, and the
 * masked content is painted once per rectangle. Curved shapes, text and pictures are kept as
 * textures stamped with the frame that last used them; endFrame() advances the frame count and
 * drops stale ones. Code that resets SDL's clip directly must reset `currentClip_` too, since
 * setClip() trusts it.
 */
#include "platform/sdl/Renderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "platform/Art.h"
#include "platform/Container.h"
#include "platform/Files.h"
#include "platform/Stage.h"
#include "platform/TextField.h"

namespace rt {

namespace {

// Entries not drawn for this many frames are dropped once a cache grows past its soft limit.
constexpr uint64_t kIdleFrames = 120;
// A cache with 256 entries or fewer is left alone, however long its entries have been idle.
constexpr size_t kSoftLimit = 256;

// Rounds to whole quarter units for cache keys: 2.3 becomes 9, standing for 2.25, so nearly equal
// sizes share an entry.
int quarters(double v) { return static_cast<int>(std::lround(v * 4)); }

// Maps 0..1 to 0..255 with rounding, so 0.5 gives 128; values outside the range are clamped.
Uint8 byteOf(double unit) { return static_cast<Uint8>(std::clamp(std::lround(unit * 255), 0L, 255L)); }

SDL_Rect pixelRect(const Rect& r) {
  // Edges are rounded, not the size, so neighbouring rectangles never leave gaps.
  int x0 = static_cast<int>(std::lround(r.x)), y0 = static_cast<int>(std::lround(r.y));
  // Left 0.4 and width 10.2 give the edges 0 and 11; a neighbour starting at 10.6 also rounds to
  // 11, so the two meet.
  int x1 = static_cast<int>(std::lround(r.right())), y1 = static_cast<int>(std::lround(r.bottom()));
  return {x0, y0, x1 - x0, y1 - y0};
}

// Without an overlap the result has no size, which emptyRect() recognises.
SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect out{0, 0, 0, 0};
  if (!SDL_IntersectRect(&a, &b, &out)) return {a.x, a.y, 0, 0};
  return out;
}

bool overlaps(const SDL_Rect& a, const SDL_Rect& b) { return SDL_HasIntersection(&a, &b) == SDL_TRUE; }

bool emptyRect(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }

// Undoes a move and scale: x 10 with scale 2 becomes x -5 with scale 0.5, so 30 maps back to 10. A
// zero scale has no inverse and gives 0 instead of dividing by zero.
Transform inverse(const Transform& t) {
  double sx = t.scaleX != 0 ? 1 / t.scaleX : 0, sy = t.scaleY != 0 ? 1 / t.scaleY : 0;
  return {-t.x * sx, -t.y * sy, sx, sy};
}

// Signed distance from a point to the outline of a shape centred at the
// origin: negative inside. Rounded rectangles are exact, ellipses close.
double roundRectDistance(double px, double py, double halfW, double halfH, double radius) {
  // Measures from the inner rectangle left after taking the radius off each side, then subtracts
  // the radius. With half sizes 10 and 5 and radius 2, the point (10, 0) has qx 2 and qy -3,
  // giving 2 + 0 - 2 = 0, on the outline; the centre gives 0 - 3 - 2 = -5.
  double qx = std::abs(px) - (halfW - radius), qy = std::abs(py) - (halfH - radius);
  double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
  return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

// k0 is 1 on the outline, and dividing by the gradient term k1 turns the excess into pixels: with
// a 10 and b 5, the point (11, 0) gives 1.1 * 0.1 / 0.11 = 1. An ellipse without size reports a
// huge distance, hence no coverage. At the centre k1 is 0, so that case returns before the
// division.
double ellipseDistance(double px, double py, double a, double b) {
  if (a <= 0 || b <= 0) return 1e9;
  double k0 = std::hypot(px / a, py / b);
  double k1 = std::hypot(px / (a * a), py / (b * b));
  if (k1 == 0) return -std::min(a, b);
  return k0 * (k0 - 1) / k1;
}

/// A primitive of a mask, in output pixels.
struct MaskPart {
  ShapeItem::Kind kind = ShapeItem::Kind::Rect;
  Rect rect;
  double radius = 0;
  // Compares exactly, so a mask that moves by a fraction of a pixel has its bands computed again.
  bool operator==(const MaskPart& o) const {
    return kind == o.kind && rect.x == o.rect.x && rect.y == o.rect.y && rect.width == o.rect.width &&
           rect.height == o.rect.height && radius == o.radius;
  }
};

// Flattens a mask subtree into primitives. `toPixels` maps the parent's space, as the object's own
// transform is added here. Shapes count by their filled items, strokes being ignored, and an
// object that is neither shape nor container counts as its bounding box. Visibility and alpha are
// not consulted, so a hidden object still adds to the mask.
void collectMaskParts(const DisplayObject& object, const Transform& toPixels, std::vector<MaskPart>& out) {
  Transform t = toPixels.compose(object.transform());
  if (auto* shape = dynamic_cast<const Shape*>(&object)) {
    for (const ShapeItem& item : shape->items) {
      if (item.bounds.empty() || !item.fill) continue;
      out.push_back({item.kind, t.apply(item.bounds),
                     item.cornerRadius * std::min(std::abs(t.scaleX), std::abs(t.scaleY))});
    }
  } else if (auto* container = dynamic_cast<const Container*>(&object)) {
    for (const DisplayObjectPtr& child : container->children()) collectMaskParts(*child, t, out);
  } else {
    Rect b = object.localBounds();
    if (!b.empty()) out.push_back({ShapeItem::Kind::Rect, t.apply(b), 0});
  }
}

// The part's horizontal extent on the pixel row whose centre is at y, or false.
bool spanOnRow(const MaskPart& part, double y, double& x0, double& x1) {
  const Rect& r = part.rect;
  // The top edge is included and the bottom one is not: a part from 10 to 20 covers the row
  // centres 10.5 to 19.5, and a part starting at 20 takes over from there.
  if (y < r.y || y >= r.bottom()) return false;
  if (part.kind == ShapeItem::Kind::Ellipse) {
    // dy is the height above or below the centre as a share of the half height. With a half width
    // of 10 and dy 0.6 the half span is 10 * sqrt(1 - 0.36) = 8.
    double a = r.width / 2, b = r.height / 2, dy = (y - (r.y + b)) / b;
    double half = a * std::sqrt(std::max(0.0, 1 - dy * dy));
    x0 = r.x + a - half;
    x1 = r.x + a + half;
    return true;
  }
  double rad = std::clamp(part.radius, 0.0, std::min(r.width, r.height) / 2);
  double inset = 0;
  // dy is how far the row reaches into a corner's arc, 0 between the corners. With radius 10, a
  // row centre 4 below the top has dy 6, so each side moves in by 10 - sqrt(100 - 36) = 2.
  double dy = y < r.y + rad ? r.y + rad - y : y > r.bottom() - rad ? y - (r.bottom() - rad) : 0;
  if (dy > 0) inset = rad - std::sqrt(std::max(0.0, rad * rad - dy * dy));
  x0 = r.x + inset;
  x1 = r.right() - inset;
  return true;
}

}  // namespace

// A cache entry that owns its SDL texture. A null `texture` means that nothing could be made; the
// entry is kept all the same, so the work is not repeated on each frame.
struct Renderer::Texture {
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;
  int originX = 0, originY = 0;  // where the drawn object's origin lies in the texture
  uint64_t lastUsed = 0;
  ~Texture() {
    if (texture) SDL_DestroyTexture(texture);
  }
};

// `parts` and `clip` are the inputs from which `clips` was computed; maskClips() compares them to
// decide whether the result still holds.
struct Renderer::MaskBands {
  std::vector<MaskPart> parts;
  SDL_Rect clip{0, 0, 0, 0};
  std::vector<SDL_Rect> clips;
  uint64_t lastUsed = 0;
};

struct Renderer::Offscreen {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<Renderer> painter;
  ~Offscreen() {
    painter.reset();  // its textures belong to the renderer below
    // The software renderer draws into the surface, so it is destroyed before the surface is
    // freed.
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
  }
};

/// What a whole draw shares: the map from the space of concatenated
/// transforms (the stage, or the top of a tree off stage) to output pixels,
/// used to place masks that live elsewhere in the tree.
struct Renderer::Frame {
  Transform treeToPixels;
};

Renderer::Renderer(SDL_Renderer* renderer, SdlTextEngine& text) : renderer_(renderer), text_(text) {
  IMG_Init(IMG_INIT_PNG);
}

// Without a renderer draw() and drawOver() paint nothing; snapshot() still works, since it makes a
// renderer of its own.
Renderer::Renderer(SdlTextEngine& text) : Renderer(nullptr, text) {}

Renderer::~Renderer() {
  // Textures go before the renderer that made them; the caller owns the renderer.
  textTextures_.clear();
  shapeTextures_.clear();
  bitmapTextures_.clear();
  offscreen_.reset();
}

// The texture counts are current cache sizes, while builds and loads add up over time. The
// offscreen painter's numbers are included, and they start again when snapshot() replaces it for
// another size.
Renderer::CacheStats Renderer::cacheStats() const {
  CacheStats s = stats_;
  s.textTextures = textTextures_.size();
  s.shapeTextures = shapeTextures_.size();
  s.bitmapTextures = bitmapTextures_.size();
  if (offscreen_ && offscreen_->painter) {
    CacheStats o = offscreen_->painter->cacheStats();
    s.textTextures += o.textTextures;
    s.shapeTextures += o.shapeTextures;
    s.bitmapTextures += o.bitmapTextures;
    s.textBuilds += o.textBuilds;
    s.shapeBuilds += o.shapeBuilds;
    s.bitmapLoads += o.bitmapLoads;
  }
  return s;
}

// Compares against what draw() recorded last. drawOver() and snapshot() leave that record alone.
bool Renderer::needsRedraw(const Letterbox& placement) const {
  const Rect& r = placement.outputRect();
  return DisplayObject::changeCounter() != drawnChangeCounter_ || placement.scale() != drawnScale_ ||
         r.x != drawnOutput_.x || r.y != drawnOutput_.y || r.width != drawnOutput_.width ||
         r.height != drawnOutput_.height;
}

Letterbox Renderer::draw(const Stage& stage) {
  int w = 0, h = 0;
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
  Letterbox placement = Letterbox::fit(stage.stageWidth(), stage.stageHeight(), w, h);
  draw(stage, placement);
  return placement;
}

void Renderer::draw(const Stage& stage, const Letterbox& placement) {
  if (!renderer_) return;
  // Recorded before painting, so a change counted during the walk makes needsRedraw() true
  // afterwards.
  drawnChangeCounter_ = DisplayObject::changeCounter();
  drawnOutput_ = placement.outputRect();
  drawnScale_ = placement.scale();

  SDL_RenderSetClipRect(renderer_, nullptr);
  // A width of -1 equals no clip that reaches setClip(), so the next call is sure to pass its
  // rectangle to SDL.
  currentClip_ = {0, 0, -1, -1};
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  // Black covers the whole output and stays visible as the borders; the stage's own area is filled
  // white below.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (placement.empty()) {
    // The frame still counts, so cached textures go on ageing while there is no room to draw.
    endFrame();
    return;
  }
  SDL_Rect stageRect = pixelRect(placement.outputRect());
  SDL_SetRenderDrawColor(renderer_, 255, 255, 255, 255);
  SDL_RenderFillRect(renderer_, &stageRect);
  Transform stageToPixels{placement.outputRect().x, placement.outputRect().y, placement.scale(), placement.scale()};
  drawRoot(stage, stageToPixels, stageRect);
  SDL_RenderSetClipRect(renderer_, nullptr);
  currentClip_ = {0, 0, -1, -1};
  endFrame();
}

// Paints on top of what is already there, with no clearing. It does not end a frame, so the
// textures it uses are stamped with the frame that the next endFrame() closes.
void Renderer::drawOver(const DisplayObject& root, const Letterbox& placement) {
  if (!renderer_ || placement.empty()) return;
  SDL_Rect stageRect = pixelRect(placement.outputRect());
  Transform stageToPixels{placement.outputRect().x, placement.outputRect().y, placement.scale(), placement.scale()};
  SDL_RenderSetClipRect(renderer_, nullptr);
  currentClip_ = {0, 0, -1, -1};
  drawRoot(root, stageToPixels, stageRect);
  SDL_RenderSetClipRect(renderer_, nullptr);
  currentClip_ = {0, 0, -1, -1};
}

// `rootToPixels` is used for the content as it is: the root's own position, scale, visibility and
// alpha are not applied. Masks need the inverse to match that. With a root at x 100 in its tree,
// scale 1 and an identity `rootToPixels`, a mask at tree x 120 lands on pixel 20.
void Renderer::drawRoot(const DisplayObject& root, const Transform& rootToPixels, const SDL_Rect& clip) {
  Frame frame;
  // Masks are placed through concatenated transforms, which start at the
  // stage (or at the top of a tree off stage) and include the root's own.
  frame.treeToPixels = rootToPixels.compose(inverse(root.concatenatedTransform()));
  SDL_Rect c = clip;
  if (auto* m = root.mask()) {
    for (const SDL_Rect& band : maskClips(*m, frame, c)) drawContent(root, frame, rootToPixels, 1.0, band);
    return;
  }
  drawContent(root, frame, rootToPixels, 1.0, c);
}

// Skips the SDL call when the clip is unchanged, which is common as siblings usually share one.
void Renderer::setClip(const SDL_Rect& clip) {
  if (clip.x == currentClip_.x && clip.y == currentClip_.y && clip.w == currentClip_.w && clip.h == currentClip_.h)
    return;
  currentClip_ = clip;
  SDL_RenderSetClipRect(renderer_, &clip);
}

// Alpha is multiplied into each descendant rather than applied to a finished group, so overlapping
// children of a half-transparent container show through one another. Alpha that would round to
// byte 0 ends the walk for the whole subtree. A mask object paints nothing itself; it takes effect
// through maskClips().
void Renderer::drawObject(const DisplayObject& object, const Frame& frame, const Transform& parentToPixels,
                          double parentAlpha, const SDL_Rect& clip) {
  if (!object.visible || object.isMask()) return;
  double alpha = parentAlpha * std::clamp(object.alpha, 0.0, 1.0);
  if (alpha <= 0.5 / 255) return;
  Transform toPixels = parentToPixels.compose(object.transform());
  if (DisplayObject* mask = object.mask()) {
    // The bands do not overlap, so painting the content once in each blends no pixel twice.
    for (const SDL_Rect& band : maskClips(*mask, frame, clip)) drawContent(object, frame, toPixels, alpha, band);
    return;
  }
  drawContent(object, frame, toPixels, alpha, clip);
}

// Expects transform and alpha to include the object's own already. Container children are painted
// in list order, later ones on top, and an object of none of these kinds paints nothing.
void Renderer::drawContent(const DisplayObject& object, const Frame& frame, const Transform& toPixels, double alpha,
                           const SDL_Rect& clip) {
  if (emptyRect(clip)) return;
  if (auto* container = dynamic_cast<const Container*>(&object)) {
    // The list may not change while drawing, but a copy of the pointers is
    // cheap insurance against art that is swapped by a callback mid-frame.
    for (const DisplayObjectPtr& child : container->children())
      if (child) drawObject(*child, frame, toPixels, alpha, clip);
  } else if (auto* shape = dynamic_cast<const Shape*>(&object)) {
    drawShape(*shape, toPixels, alpha, clip);
  } else if (auto* field = dynamic_cast<const TextField*>(&object)) {
    drawText(*field, toPixels, alpha, clip);
  } else if (auto* bitmap = dynamic_cast<const Bitmap*>(&object)) {
    drawBitmap(*bitmap, toPixels, alpha, clip);
  }
}

void Renderer::drawShape(const Shape& shape, const Transform& toPixels, double alpha, const SDL_Rect& clip) {
  for (const ShapeItem& item : shape.items) {
    // Fill first, so that the inner half of the stroke lies over the fill's edge.
    if (item.fill) drawShapeItem(item, toPixels, alpha, clip, false);
    if (item.stroke) drawShapeItem(item, toPixels, alpha, clip, true);
  }
}

// The caller has checked that the chosen colour is set, as it is dereferenced at once. Plain
// rectangles are filled directly; rounded rectangles, ellipses and strokes go through a cached
// texture.
void Renderer::drawShapeItem(const ShapeItem& item, const Transform& toPixels, double alpha, const SDL_Rect& clip,
                             bool stroke) {
  const Color& color = stroke ? *item.stroke : *item.fill;
  double a = alpha * std::clamp(color.alpha, 0.0, 1.0);
  if (a <= 0.5 / 255 || item.bounds.width <= 0 || item.bounds.height <= 0) return;
  Rect px = toPixels.apply(item.bounds);
  // Strokes scale by the geometric mean of both axes: scales 2 and 8 thicken a stroke by 4.
  double unit = std::sqrt(std::abs(toPixels.scaleX * toPixels.scaleY));
  // A stroke of width 0 is a hairline: one pixel whatever the scale.
  double strokeWidth = stroke ? std::max(1.0, item.strokeWidth * unit) : 0;
  double radius = item.kind == ShapeItem::Kind::Rect
                      ? std::clamp(item.cornerRadius * std::min(std::abs(toPixels.scaleX), std::abs(toPixels.scaleY)),
                                   0.0, std::min(px.width, px.height) / 2)
                      : 0;
  const Uint8 r = (color.rgb >> 16) & 0xFF, g = (color.rgb >> 8) & 0xFF, b = color.rgb & 0xFF;

  // Corners under a quarter pixel count as square. The edges snap to whole pixels here, and an
  // opaque colour is written without blending.
  if (!stroke && item.kind == ShapeItem::Kind::Rect && radius < 0.25) {
    SDL_Rect rect = pixelRect(px);
    if (emptyRect(rect) || !overlaps(rect, clip)) return;
    setClip(clip);
    SDL_SetRenderDrawBlendMode(renderer_, a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, r, g, b, byteOf(a));
    SDL_RenderFillRect(renderer_, &rect);
    return;
  }

  // Curved outlines and strokes: an anti-aliased texture in the item's
  // colour with the coverage in alpha. Keyed by colour and by the geometry in
  // quarter pixels including the position's fraction, so every button of the
  // same size shares one texture and the edges land exactly where they should.
  // The colour is baked in rather than applied as a tint because untinted
  // copies take the software renderer's fast blending path.
  const double pad = strokeWidth / 2 + 1;
  // Splits the padded corner into a whole pixel and a fraction in quarters: left 12.3 gives origin
  // 12 and fx 1. Left 12.9 rounds to four quarters, which is carried over as origin 13 and fx 0,
  // so fx and fy stay within 0..3.
  double left = px.x - pad, top = px.y - pad;
  int originX = static_cast<int>(std::floor(left)), originY = static_cast<int>(std::floor(top));
  int fx = quarters(left - originX), fy = quarters(top - originY);
  if (fx == 4) ++originX, fx = 0;
  if (fy == 4) ++originY, fy = 0;
  int wq = quarters(px.width), hq = quarters(px.height), rq = quarters(radius), sq = quarters(strokeWidth);
  // A fill has pad 1, so fx 1 and wq 40 give ceil(10.25 + 2) + 1 = 14 columns; the last one is
  // spare.
  int texW = static_cast<int>(std::ceil((fx + wq) / 4.0 + 2 * pad)) + 1;
  int texH = static_cast<int>(std::ceil((fy + hq) / 4.0 + 2 * pad)) + 1;
  SDL_Rect dst{originX, originY, texW, texH};
  // Tested before the cache, so an item outside the clip builds no texture. One that needs more
  // than 8192 pixels on a side is not drawn.
  if (!overlaps(dst, clip) || texW > 8192 || texH > 8192) return;

  char keyBuf[96];
  // Alpha is left out of the key because it is applied when copying; items that differ only in
  // opacity share a texture.
  std::snprintf(keyBuf, sizeof keyBuf, "%c%c%d,%d,%d,%d,%d,%d,%06x", item.kind == ShapeItem::Kind::Rect ? 'r' : 'e',
                stroke ? 's' : 'f', fx, fy, wq, hq, rq, sq, static_cast<unsigned>(color.rgb & 0xFFFFFF));
  std::string key(keyBuf);
  auto it = shapeTextures_.find(key);
  if (it == shapeTextures_.end()) {
    auto tex = std::make_unique<Texture>();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, texW, texH, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface) {
      // Sizes are taken back from the rounded key values, so the picture fits the items that will
      // share it. cx and cy are the shape's centre within the texture.
      const double w = wq / 4.0, h = hq / 4.0, rad = rq / 4.0, sw = sq / 4.0;
      const double cx = fx / 4.0 + pad + w / 2, cy = fy / 4.0 + pad + h / 2;
      SDL_LockSurface(surface);
      for (int y = 0; y < texH; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        // Samples at the pixel's centre, half a pixel in from its corner.
        double py = y + 0.5 - cy;
        for (int x = 0; x < texW; ++x) {
          double pxl = x + 0.5 - cx;
          double d = item.kind == ShapeItem::Kind::Rect ? roundRectDistance(pxl, py, w / 2, h / 2, rad)
                                                        : ellipseDistance(pxl, py, w / 2, h / 2);
          // Turns distance into a one-pixel soft edge. For a fill, a pixel centre on the outline
          // gets 0.5 and one half a pixel inside gets 1. For a stroke of width 2, the value is 1
          // up to half a pixel from the outline, 0.5 at one pixel and 0 from 1.5 on.
          double coverage = stroke ? std::clamp(sw / 2 + 0.5 - std::abs(d), 0.0, 1.0) : std::clamp(0.5 - d, 0.0, 1.0);
          row[x] = (static_cast<Uint32>(byteOf(coverage)) << 24) | (color.rgb & 0xFFFFFF);
        }
      }
      SDL_UnlockSurface(surface);
      tex->texture = SDL_CreateTextureFromSurface(renderer_, surface);
      tex->width = texW;
      tex->height = texH;
      SDL_FreeSurface(surface);
      if (tex->texture) SDL_SetTextureBlendMode(tex->texture, SDL_BLENDMODE_BLEND);
    }
    ++stats_.shapeBuilds;
    it = shapeTextures_.emplace(key, std::move(tex)).first;
  }
  Texture& tex = *it->second;
  tex.lastUsed = frame_;
  if (!tex.texture) return;
  setClip(clip);
  // The texture may have been copied with another opacity before, so this is set for each copy.
  SDL_SetTextureAlphaMod(tex.texture, byteOf(a));
  if (item.kind == ShapeItem::Kind::Ellipse) {
    SDL_RenderCopy(renderer_, tex.texture, nullptr, &dst);
    return;
  }

  // A rounded rectangle is mostly straight edges and a plain inside. Only the
  // corners and thin bands along the edges are blended from the texture; the
  // inside of a fill is a plain rectangle fill, and that of a stroke is left
  // alone. Blending is what costs on a software renderer.
  const double edgeLeft = fx / 4.0 + pad, edgeTop = fy / 4.0 + pad;
  const double edgeRight = edgeLeft + wq / 4.0, edgeBottom = edgeTop + hq / 4.0;
  const double reach = stroke ? strokeWidth / 2 : 0;
  const double rad = rq / 4.0;
  // Widths of the strips that hold the soft edges. For a fill 100 wide with fx 0 and pad 1, texW
  // is 103 and the edges lie at 1 and 101, so bandL is ceil(2) = 2 and bandR is 103 - floor(100) =
  // 3, the extra column being the spare one.
  const int bandL = static_cast<int>(std::ceil(edgeLeft + reach + 1));
  const int bandT = static_cast<int>(std::ceil(edgeTop + reach + 1));
  const int bandR = texW - static_cast<int>(std::floor(edgeRight - reach - 1));
  const int bandB = texH - static_cast<int>(std::floor(edgeBottom - reach - 1));
  // Corner pieces reach past the end of the arc and are at least as wide as the bands. With radius
  // 10 in the same example, cornerL is 12 and cornerR is 103 - floor(90) = 13.
  const int cornerL = std::max(bandL, static_cast<int>(std::ceil(edgeLeft + rad + 1)));
  const int cornerT = std::max(bandT, static_cast<int>(std::ceil(edgeTop + rad + 1)));
  const int cornerR = std::max(bandR, texW - static_cast<int>(std::floor(edgeRight - rad - 1)));
  const int cornerB = std::max(bandB, texH - static_cast<int>(std::floor(edgeBottom - rad - 1)));
  // Too small to leave a middle between the corners, so the whole texture is copied.
  if (cornerL + cornerR >= texW || cornerT + cornerB >= texH) {
    SDL_RenderCopy(renderer_, tex.texture, nullptr, &dst);
    return;
  }
  // The straight part between the corners, 103 - 12 - 13 = 78 columns in the example.
  const int midW = texW - cornerL - cornerR, midH = texH - cornerT - cornerB;
  const SDL_Rect pieces[] = {
      {0, 0, cornerL, cornerT},                                  // corners
      {texW - cornerR, 0, cornerR, cornerT},
      {0, texH - cornerB, cornerL, cornerB},
      {texW - cornerR, texH - cornerB, cornerR, cornerB},
      {cornerL, 0, midW, bandT},                                 // edge bands
      {cornerL, texH - bandB, midW, bandB},
      {0, cornerT, bandL, midH},
      {texW - bandR, cornerT, bandR, midH},
  };
  for (const SDL_Rect& piece : pieces) {
    SDL_Rect to{dst.x + piece.x, dst.y + piece.y, piece.w, piece.h};
    if (piece.w > 0 && piece.h > 0 && overlaps(to, clip)) SDL_RenderCopy(renderer_, tex.texture, &piece, &to);
  }
  if (stroke) return;
  // Fills what the pieces above left out: the middle columns between the top and bottom bands,
  // then the strips beside them between the corners. Pieces and fills do not overlap, so a
  // translucent shape has no darker seams. In the example both side strips are 10 wide.
  const SDL_Rect inside[] = {
      {cornerL, bandT, midW, texH - bandT - bandB},
      {bandL, cornerT, cornerL - bandL, midH},
      {texW - cornerR, cornerT, cornerR - bandR, midH},
  };
  SDL_SetRenderDrawBlendMode(renderer_, a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, r, g, b, byteOf(a));
  for (const SDL_Rect& piece : inside) {
    SDL_Rect to{dst.x + piece.x, dst.y + piece.y, piece.w, piece.h};
    if (piece.w > 0 && piece.h > 0 && overlaps(to, clip)) SDL_RenderFillRect(renderer_, &to);
  }
}

void Renderer::drawBitmap(const Bitmap& bitmap, const Transform& toPixels, double alpha, const SDL_Rect& clip) {
  if (bitmap.file.empty()) return;
  auto it = bitmapTextures_.find(bitmap.file);
  if (it == bitmapTextures_.end()) {
    auto tex = std::make_unique<Texture>();
    std::filesystem::path path = bitmap.file;
    std::optional<std::filesystem::path> resolved;
    // An absolute path is used as given; a relative one must resolve through Files, and counts as
    // missing when it does not.
    if (path.is_absolute())
      resolved = path;
    else
      resolved = Files::resolve(bitmap.file);
    SDL_Surface* surface = resolved ? IMG_Load(resolved->string().c_str()) : nullptr;
    if (!surface) {
      // Remembered as missing, so a broken picture is reported once, not every frame.
      SDL_Log("render: cannot load picture \"%s\": %s", bitmap.file.c_str(),
              resolved ? IMG_GetError() : "path outside the content folder");
    } else {
      tex->texture = SDL_CreateTextureFromSurface(renderer_, surface);
      tex->width = surface->w;
      tex->height = surface->h;
      SDL_FreeSurface(surface);
      if (tex->texture) SDL_SetTextureBlendMode(tex->texture, SDL_BLENDMODE_BLEND);
    }
    ++stats_.bitmapLoads;
    it = bitmapTextures_.emplace(bitmap.file, std::move(tex)).first;
  }
  Texture& tex = *it->second;
  tex.lastUsed = frame_;
  if (!tex.texture) return;
  // A box size of 0 or less means the picture's own size in pixels, taken as local units before
  // the transform.
  double w = bitmap.boxWidth > 0 ? bitmap.boxWidth : tex.width;
  double h = bitmap.boxHeight > 0 ? bitmap.boxHeight : tex.height;
  Rect px = toPixels.apply(Rect{0, 0, w, h});
  SDL_Rect bounds = pixelRect(px);
  if (emptyRect(bounds) || !overlaps(bounds, clip)) return;
  setClip(clip);
  // Bitmaps of the same file share one texture, so smoothing and opacity are set anew for each
  // copy.
  SDL_SetTextureScaleMode(tex.texture, bitmap.smoothing ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  SDL_SetTextureAlphaMod(tex.texture, byteOf(alpha));
  SDL_RenderCopy(renderer_, tex.texture, nullptr, &bounds);
}

void Renderer::drawCaret(const TextField& field, const Transform& toPixels, double alpha, const SDL_Rect& clip) {
  // A steady bar after the last character shows where typing goes.
  const TextStyle& style = field.style;
  Rect measured = text_.measure(style, field.text(), field.boxWidth);
  double lineHeight = style.size * style.lineSpacing;
  // Empty text may measure no height and still counts as one line, so the caret has a place.
  int lines = measured.height > 0 ? static_cast<int>(std::lround(measured.height / lineHeight)) : 1;
  double lastWidth = measured.width;
  // The measured width is that of the whole text, while the caret belongs after the last line; its
  // end is the farthest right edge among that line's runs.
  if (lines > 1) {
    auto placed = text_.placedRuns(style, field.text(), field.boxWidth);
    lastWidth = 0;
    if (!placed.empty())
      for (const auto& run : placed.back()) lastWidth = std::max(lastWidth, run.x + run.width);
  }
  bool rightToLeft = style.direction == TextDirection::RightToLeft;
  // Finds the end of the last line. Centred text 80 wide in a box of 200 spans 60 to 140, so x is
  // 140. Right-to-left text ends on its left side, so the width is taken off again below, giving
  // 60.
  double x = style.align == TextAlign::Center  ? (field.boxWidth + lastWidth) / 2
             : style.align == TextAlign::Right ? field.boxWidth
             : rightToLeft                     ? field.boxWidth - lastWidth
                                               : lastWidth;
  if (rightToLeft && style.align != TextAlign::Left) x -= lastWidth;
  // Skips the lines above and half of the extra spacing: size 20 with spacing 1.2 makes lines of
  // 24, so on the third line the top is 48 + 2 = 50.
  double top = (std::max(lines, 1) - 1) * lineHeight + style.size * (style.lineSpacing - 1) / 2;
  Rect caret = toPixels.apply(Rect{std::clamp(x, 0.0, field.boxWidth - 1), top, 1, style.size});
  SDL_Rect rect = pixelRect(caret);
  // At small scales the one-unit bar may round to no width; it is kept at least one pixel wide.
  rect.w = std::max(rect.w, 1);
  if (!overlaps(rect, clip)) return;
  setClip(clip);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, (style.color.rgb >> 16) & 0xFF, (style.color.rgb >> 8) & 0xFF,
                         style.color.rgb & 0xFF, byteOf(alpha * std::clamp(style.color.alpha, 0.0, 1.0)));
  SDL_RenderFillRect(renderer_, &rect);
}

void Renderer::drawText(const TextField& field, const Transform& toPixels, double alpha, const SDL_Rect& clip) {
  const std::string& text = field.text();
  const TextStyle& style = field.style;
  double a = alpha * std::clamp(style.color.alpha, 0.0, 1.0);
  // Comes before the test for empty text, so a focused field with nothing typed yet still shows
  // its caret.
  if (field.input && field.boxWidth > 0) {
    Stage* stage = field.stage();
    if (stage && stage->focus() == &field) drawCaret(field, toPixels, alpha, clip);
  }
  if (text.empty() || a <= 0.5 / 255 || field.boxWidth <= 0 || field.boxHeight <= 0) return;
  Rect px = toPixels.apply(Rect{0, 0, field.boxWidth, field.boxHeight});
  // Whole-pixel origin keeps glyph edges crisp; the text is shaped at the
  // vertical pixel scale, so a uniformly scaled field is copied one to one.
  SDL_Rect dst{static_cast<int>(std::lround(px.x)), static_cast<int>(std::lround(px.y)), 0, 0};
  double scale = std::abs(toPixels.scaleY);
  // Marks and overhangs may reach past the box by up to about one text size.
  int reach = static_cast<int>(std::ceil(style.size * scale));
  SDL_Rect extent{dst.x - reach, dst.y - reach, static_cast<int>(std::ceil(px.width)) + 2 * reach,
                  static_cast<int>(std::ceil(px.height)) + 2 * reach};
  // Also keeps a zero scale away from the division that computes `stretch`.
  if (scale <= 0 || !overlaps(extent, clip))
    return;

  char buf[160];
  // Style, box size and scale all go into the key, with the text itself last, so a change to one
  // of them makes a new texture. Opacity is left out, as it is applied when copying.
  std::snprintf(buf, sizeof buf, "%s\x1f%d%c%c%c%d%d,%06x\x1f%.3f,%.3f,%.5f\x1f", style.font.c_str(),
                quarters(style.size), style.bold ? 'B' : 'b', style.multiline ? 'M' : 'm',
                style.direction == TextDirection::RightToLeft ? 'R' : 'L', static_cast<int>(style.align),
                quarters(style.lineSpacing * 100), static_cast<unsigned>(style.color.rgb & 0xFFFFFF), field.boxWidth,
                field.boxHeight, scale);
  std::string key;
  key.reserve(text.size() + 64);
  key += buf;
  key += text;
  auto it = textTextures_.find(key);
  if (it == textTextures_.end()) {
    auto tex = std::make_unique<Texture>();
    SdlTextEngine::TextImage image = text_.render(style, text, field.boxWidth, field.boxHeight, scale);
    if (image) {
      // Ink in the text's colour, for the same fast path as the shapes.
      SDL_Surface* ink = image.surface.get();
      const Uint32 rgb = style.color.rgb & 0xFFFFFF;
      for (int y = 0; y < ink->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(ink->pixels) + y * ink->pitch);
        // Keeps the coverage in the top byte and replaces the colour below it.
        for (int x = 0; x < ink->w; ++x) row[x] = (row[x] & 0xFF000000u) | rgb;
      }
      tex->texture = SDL_CreateTextureFromSurface(renderer_, ink);
      tex->width = image.surface->w;
      tex->height = image.surface->h;
      tex->originX = image.boxX;
      tex->originY = image.boxY;
      if (tex->texture) SDL_SetTextureBlendMode(tex->texture, SDL_BLENDMODE_BLEND);
    }
    ++stats_.textBuilds;
    it = textTextures_.emplace(std::move(key), std::move(tex)).first;
  }
  Texture& tex = *it->second;
  tex.lastUsed = frame_;
  if (!tex.texture) return;
  // Text is rendered at the vertical scale, so just the width needs correcting: scales 3 across
  // and 2 down give 1.5, and a texture 100 wide is copied 150 wide. With equal scales it is 1.
  double stretch = std::abs(toPixels.scaleX) / scale;
  // The image may begin left of or above the box because of overhangs; taking off its origin puts
  // the box back at dst.
  dst.x -= static_cast<int>(std::lround(tex.originX * stretch));
  dst.y -= tex.originY;
  dst.w = static_cast<int>(std::lround(tex.width * stretch));
  dst.h = tex.height;
  setClip(clip);
  SDL_SetTextureAlphaMod(tex.texture, byteOf(a));
  SDL_RenderCopy(renderer_, tex.texture, nullptr, &dst);
}

// Returns the mask's area within `clip` as rectangles that do not overlap. The list belongs to the
// mask's cache entry. A mask without parts gives an empty list, which hides the masked content
// entirely.
const std::vector<SDL_Rect>& Renderer::maskClips(const DisplayObject& mask, const Frame& frame, const SDL_Rect& clip) {
  std::vector<MaskPart> parts;
  Transform parentToPixels = frame.treeToPixels;
  // The parent's transform is used because collectMaskParts() adds the mask's own.
  if (Container* parent = mask.parent()) parentToPixels = frame.treeToPixels.compose(parent->concatenatedTransform());
  collectMaskParts(mask, parentToPixels, parts);

  auto& slot = masks_[&mask];
  if (!slot) slot = std::make_unique<MaskBands>();
  MaskBands& bands = *slot;
  bands.lastUsed = frame_;
  if (bands.parts == parts && bands.clip.x == clip.x && bands.clip.y == clip.y && bands.clip.w == clip.w &&
      bands.clip.h == clip.h && !(parts.empty() && !bands.clips.empty()))
    return bands.clips;
  bands.parts = parts;
  bands.clip = clip;
  bands.clips.clear();
  if (emptyRect(clip)) return bands.clips;

  // A single rectangle with nearly square corners needs no scan by rows.
  if (parts.size() == 1 && parts[0].kind == ShapeItem::Kind::Rect && parts[0].radius < 0.5) {
    SDL_Rect r = intersect(pixelRect(parts[0].rect), clip);
    if (!emptyRect(r)) bands.clips.push_back(r);
    return bands.clips;
  }
  // Any other outline: the pixel rows it covers, as spans; rows with the same
  // spans are merged into one band, so a rounded rectangle costs a few dozen
  // clip rectangles and a plain one costs one.
  std::vector<std::pair<int, int>> previous, spans;
  std::vector<SDL_Rect> open;
  for (int y = clip.y; y < clip.y + clip.h; ++y) {
    spans.clear();
    for (const MaskPart& part : parts) {
      double x0, x1;
      // A row is tested at its centre, and the span's ends are rounded to whole pixels, so mask
      // edges are hard rather than blended.
      if (!spanOnRow(part, y + 0.5, x0, x1)) continue;
      int a = std::max(clip.x, static_cast<int>(std::lround(x0)));
      int b = std::min(clip.x + clip.w, static_cast<int>(std::lround(x1)));
      if (b > a) spans.emplace_back(a, b);
    }
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<int, int>> merged;
    for (auto& s : spans) {
      // Spans that overlap or touch become one: 10 to 20 and 20 to 30 give 10 to 30. This relies
      // on the sorting above, and it keeps translucent content from being painted twice where mask
      // parts overlap.
      if (!merged.empty() && s.first <= merged.back().second)
        merged.back().second = std::max(merged.back().second, s.second);
      else
        merged.push_back(s);
    }
    // `open` holds the rectangles of the current band. A row with the same spans makes them one
    // pixel taller; any other row closes them and starts new ones of height 1.
    if (merged == previous && !open.empty()) {
      for (SDL_Rect& r : open) ++r.h;
    } else {
      for (const SDL_Rect& r : open) bands.clips.push_back(r);
      open.clear();
      for (auto& s : merged) open.push_back({s.first, y, s.second - s.first, 1});
      previous = merged;
    }
  }
  // The last band has no differing row after it to close it.
  for (const SDL_Rect& r : open) bands.clips.push_back(r);
  return bands.clips;
}

// Entries are erased here and not while drawing, so references into the caches hold during a draw.
// With a cache over the limit, an entry last used in frame 10 goes when the count reaches 131, the
// first time the difference exceeds 120.
void Renderer::endFrame() {
  ++frame_;
  auto prune = [this](auto& cache) {
    if (cache.size() <= kSoftLimit) return;
    for (auto it = cache.begin(); it != cache.end();) {
      if (frame_ - it->second->lastUsed > kIdleFrames)
        it = cache.erase(it);
      else
        ++it;
    }
  };
  prune(textTextures_);
  prune(shapeTextures_);
  prune(bitmapTextures_);
  prune(masks_);
}

// Paints `root` on white at one unit per pixel, leaving out its own transform, and returns the
// pixels as RGBA. An empty image means a size of 0 or less, or a failure.
Image Renderer::snapshot(const DisplayObject& root, int width, int height) {
  Image image;
  if (width <= 0 || height <= 0) return image;
  // The offscreen renderer is kept while the size stays the same, so repeated snapshots reuse its
  // textures.
  if (!offscreen_ || offscreen_->surface->w != width || offscreen_->surface->h != height) {
    offscreen_.reset();
    auto off = std::make_unique<Offscreen>();
    off->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!off->surface) {
      SDL_Log("render: cannot make a %d x %d snapshot surface: %s", width, height, SDL_GetError());
      return image;
    }
    off->renderer = SDL_CreateSoftwareRenderer(off->surface);
    if (!off->renderer) {
      SDL_Log("render: cannot make a software renderer: %s", SDL_GetError());
      return image;
    }
    // A separate Renderer is needed because textures belong to the SDL renderer that made them;
    // the text engine is shared.
    off->painter = std::make_unique<Renderer>(off->renderer, text_);
    // Stored only once complete, so after a failure `offscreen_` stays null and the next call
    // tries again.
    offscreen_ = std::move(off);
  }
  Renderer& painter = *offscreen_->painter;
  SDL_Renderer* r = offscreen_->renderer;
  SDL_RenderSetClipRect(r, nullptr);
  painter.currentClip_ = {0, 0, -1, -1};
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r, 255, 255, 255, 255);
  SDL_RenderClear(r);
  painter.drawRoot(root, Transform{}, SDL_Rect{0, 0, width, height});
  SDL_RenderSetClipRect(r, nullptr);
  painter.currentClip_ = {0, 0, -1, -1};
  // Snapshots count frames in the painter, so its caches age by snapshots and not by window
  // frames.
  painter.endFrame();

  image.width = width;
  image.height = height;
  image.rgba.resize(static_cast<size_t>(width) * height * 4);
  // RGBA32 names the byte order R, G, B, A on any machine; rows are packed at width * 4 bytes.
  if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), width * 4) != 0) {
    SDL_Log("render: cannot read the snapshot back: %s", SDL_GetError());
    return Image{};
  }
  return image;
}

bool Renderer::savePng(const Image& image, const std::string& path) {
  // The buffer must hold all the pixels before SDL is pointed at it: 320 x 200 needs 256000 bytes.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4) {
    SDL_Log("render: no picture to save as %s", path.c_str());
    return false;
  }
  // The surface borrows the image's buffer without copying, so `image` must outlive it. Saving
  // only reads the pixels, which is why the const_cast is acceptable, and freeing the surface
  // leaves the buffer alone.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width,
                                                            image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    SDL_Log("render: cannot wrap the picture for %s: %s", path.c_str(), SDL_GetError());
    return false;
  }
  bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
  if (!ok) SDL_Log("render: cannot write %s: %s", path.c_str(), IMG_GetError());
  SDL_FreeSurface(surface);
  return ok;
}

}  // namespace rt
