#include "platform/render/Renderer.h"

#include <SDL_image.h>
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/base/Log.h"
#include "platform/display/Art.h"
#include "platform/display/Container.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/render/MaskBands.h"
#include "platform/render/PictureDecoding.h"
#include "platform/render/PixelRect.h"
#include "platform/render/ShapeRaster.h"
#include "platform/storage/Files.h"

namespace rt {

namespace {

// Masks not drawn for this many frames are dropped once there are more than kMaskSoftLimit.
constexpr uint64_t kIdleFrames = 120;
constexpr size_t kMaskSoftLimit = 256;
// Pixels around each damaged area for soft edges and whole-pixel rounding.
constexpr int kDamagePad = 2;
// More separate areas than this are drawn as their common bounds.
constexpr size_t kMaxDamageAreas = 12;

Transform inverse(const Transform& t) {
  double sx = t.scaleX != 0 ? 1 / t.scaleX : 0, sy = t.scaleY != 0 ? 1 / t.scaleY : 0;
  return {-t.x * sx, -t.y * sy, sx, sy};
}

size_t area(const SDL_Rect& r) { return emptyRect(r) ? 0 : static_cast<size_t>(r.w) * static_cast<size_t>(r.h); }

SDL_Rect united(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect out;
  SDL_UnionRect(&a, &b, &out);
  return out;
}

// The damaged areas in output pixels, inside `bounds`: grown for soft edges,
// then merged wherever one rectangle costs little more than two, so a frame
// repaints a few areas, none twice.
std::vector<SDL_Rect> damagedAreas(const std::vector<Rect>& rects, const Transform& toPixels, const SDL_Rect& bounds) {
  std::vector<SDL_Rect> areas;
  for (const Rect& r : rects) {
    Rect px = toPixels.apply(r);
    int x0 = static_cast<int>(std::floor(px.x)) - kDamagePad, y0 = static_cast<int>(std::floor(px.y)) - kDamagePad;
    int x1 = static_cast<int>(std::ceil(px.right())) + kDamagePad;
    int y1 = static_cast<int>(std::ceil(px.bottom())) + kDamagePad;
    SDL_Rect a = intersect({x0, y0, x1 - x0, y1 - y0}, bounds);
    if (!emptyRect(a)) areas.push_back(a);
  }
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < areas.size() && !merged; ++i)
      for (size_t j = i + 1; j < areas.size() && !merged; ++j) {
        SDL_Rect u = united(areas[i], areas[j]);
        if (!overlaps(areas[i], areas[j]) && area(u) * 4 > (area(areas[i]) + area(areas[j])) * 5) continue;
        areas[i] = u;
        areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(j));
        merged = true;
      }
  }
  if (areas.size() > kMaxDamageAreas) {
    SDL_Rect all = areas[0];
    for (const SDL_Rect& a : areas) all = united(all, a);
    areas = {all};
  }
  return areas;
}

// Corners smaller than this are drawn square.
constexpr double kSquareCorner = 0.25;
// Curved items larger than this many pixels either way are not drawn.
constexpr int kMaxTile = 8192;
// Plain fills are copies of a tile of their colour this size.
constexpr int kFillTileWidth = 512, kFillTileHeight = 32;
constexpr size_t kFillTileBudget = 4u << 20;

/// A shape item's fill or stroke in output pixels.
struct ItemPixels {
  bool drawn = false;
  Rect px;
  double radius = 0, strokeWidth = 0, alpha = 0;
  uint32_t rgb = 0;
};

ItemPixels itemPixels(const ShapeItem& item, const Transform& toPixels, double alpha, bool stroke) {
  ItemPixels out;
  const Color& color = stroke ? *item.stroke : *item.fill;
  out.alpha = alpha * std::clamp(color.alpha, 0.0, 1.0);
  out.rgb = color.rgb;
  if (out.alpha <= 0.5 / 255 || item.bounds.width <= 0 || item.bounds.height <= 0) return out;
  out.drawn = true;
  out.px = toPixels.apply(item.bounds);
  double unit = std::sqrt(std::abs(toPixels.scaleX * toPixels.scaleY));
  // A stroke of width 0 is a hairline: one pixel whatever the scale.
  out.strokeWidth = stroke ? std::max(1.0, item.strokeWidth * unit) : 0;
  out.radius = item.kind == ShapeItem::Kind::Rect
                   ? std::clamp(item.cornerRadius * std::min(std::abs(toPixels.scaleX), std::abs(toPixels.scaleY)), 0.0,
                                std::min(out.px.width, out.px.height) / 2)
                   : 0;
  return out;
}

// Appends the pixels an opaque fill of the item replaces outright (its
// plain inside; soft edges blend, so they are left out).
void opaqueInside(ShapeItem::Kind kind, const ItemPixels& fill, std::vector<SDL_Rect>& out) {
  if (kind != ShapeItem::Kind::Rect) return;
  if (fill.radius < kSquareCorner) {
    SDL_Rect r = pixelRect(fill.px);
    if (!emptyRect(r)) out.push_back(r);
    return;
  }
  ShapeTile tile = shapeTile(kind, false, fill.px, fill.radius, 0);
  if (tile.width > kMaxTile || tile.height > kMaxTile) return;  // not drawn at all
  RoundRectSlices slices = roundRectSlices(tile);
  if (slices.whole) return;
  for (const SDL_Rect& piece : slices.inside)
    if (!emptyRect(piece)) out.push_back({tile.originX + piece.x, tile.originY + piece.y, piece.w, piece.h});
}

// Appends what is left of `r` once `cover` is taken out: up to four pieces.
void subtractRect(const SDL_Rect& r, const SDL_Rect& cover, std::vector<SDL_Rect>& out) {
  SDL_Rect common;
  if (!SDL_IntersectRect(&r, &cover, &common)) {
    out.push_back(r);
    return;
  }
  const int right = r.x + r.w, bottom = r.y + r.h, commonRight = common.x + common.w,
            commonBottom = common.y + common.h;
  if (common.y > r.y) out.push_back({r.x, r.y, r.w, common.y - r.y});
  if (commonBottom < bottom) out.push_back({r.x, commonBottom, r.w, bottom - commonBottom});
  if (common.x > r.x) out.push_back({r.x, common.y, common.x - r.x, common.h});
  if (commonRight < right) out.push_back({commonRight, common.y, right - commonRight, common.h});
}

size_t textureBytes(int width, int height) {
  return static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)) * 4 + 64;
}

}  // namespace

struct Renderer::Texture {
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;
  int originX = 0, originY = 0;  // where the drawn object's origin lies in the texture
  ~Texture() {
    if (texture) SDL_DestroyTexture(texture);
  }
};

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

Renderer::Renderer(SDL_Renderer* renderer, SdlTextEngine& text, TargetPixels target)
    : renderer_(renderer),
      text_(text),
      target_(target),
      textTextures_(CacheBudget{}.textBytes),
      shapeTextures_(CacheBudget{}.shapeBytes),
      bitmapTextures_(CacheBudget{}.bitmapBytes),
      fillTiles_(kFillTileBudget) {
  PictureDecoding::prepareLoaders();
}

Renderer::Renderer(SdlTextEngine& text) : Renderer(nullptr, text) {}

Renderer::~Renderer() {
  // Textures go before the renderer that made them; the caller owns the renderer.
  textTextures_.clear();
  shapeTextures_.clear();
  bitmapTextures_.clear();
  fillTiles_.clear();
  if (canvas_) SDL_DestroyTexture(canvas_);
  offscreen_.reset();
}

void Renderer::setCacheBudget(const CacheBudget& budget) {
  textTextures_.setBudget(budget.textBytes);
  shapeTextures_.setBudget(budget.shapeBytes);
  bitmapTextures_.setBudget(budget.bitmapBytes);
  if (offscreen_ && offscreen_->painter) offscreen_->painter->setCacheBudget(budget);
}

Renderer::CacheStats Renderer::cacheStats() const {
  CacheStats s = stats_;
  s.textTextures = textTextures_.size();
  s.shapeTextures = shapeTextures_.size();
  s.bitmapTextures = bitmapTextures_.size();
  s.textBytes = textTextures_.bytes();
  s.shapeBytes = shapeTextures_.bytes();
  s.bitmapBytes = bitmapTextures_.bytes();
  s.fillTiles = fillTiles_.size();
  s.fillTileBytes = fillTiles_.bytes();
  s.evictions = textTextures_.evictions() + shapeTextures_.evictions() + bitmapTextures_.evictions();
  if (offscreen_ && offscreen_->painter) {
    CacheStats o = offscreen_->painter->cacheStats();
    s.textTextures += o.textTextures;
    s.shapeTextures += o.shapeTextures;
    s.bitmapTextures += o.bitmapTextures;
    s.textBytes += o.textBytes;
    s.shapeBytes += o.shapeBytes;
    s.bitmapBytes += o.bitmapBytes;
    s.fillTiles += o.fillTiles;
    s.fillTileBytes += o.fillTileBytes;
    s.textBuilds += o.textBuilds;
    s.shapeBuilds += o.shapeBuilds;
    s.bitmapLoads += o.bitmapLoads;
    s.evictions += o.evictions;
    s.wholeRepaints += o.wholeRepaints;
    s.partialRepaints += o.partialRepaints;
  }
  return s;
}

// --- what is out of date ---

bool Renderer::pictureMatches(const DisplayObject& root, const Letterbox& placement) const {
  const Rect& r = placement.outputRect();
  return pictureKept_ && drawnRoot_ == &root && placement.scale() == drawnScale_ && r.x == drawnOutput_.x &&
         r.y == drawnOutput_.y && r.width == drawnOutput_.width && r.height == drawnOutput_.height;
}

void Renderer::takeDamage(const DisplayObject& root, Look look) {
  // The counter only says something may have changed; the tracker says what.
  uint64_t counter = DisplayObject::changeCounter();
  if (look == Look::WhenMarked && counter == seenChangeCounter_) return;
  seenChangeCounter_ = counter;
  pending_.merge(tracker_.update(root));
}

DamageTracker::Damage Renderer::damageSinceLastPaint(const DisplayObject& root, bool whole, Look look) {
  if (whole) {
    // Notes of the new picture for the next draw; all of it is painted now.
    tracker_.forget();
    seenChangeCounter_ = DisplayObject::changeCounter();
    tracker_.update(root);
    pending_ = {};
    DamageTracker::Damage everything;
    everything.everything = true;
    return everything;
  }
  takeDamage(root, look);
  DamageTracker::Damage damage = std::move(pending_);
  pending_ = {};
  return damage;
}

bool Renderer::needsRedraw(const Stage& stage, const Letterbox& placement, const DisplayObject* overlay) {
  if (!renderer_) return false;
  if (!pictureMatches(stage, placement) || overlay != overlay_) return true;
  takeDamage(stage, Look::WhenMarked);
  if (overlay && DisplayObject::changeCounter() != overlaySeenCounter_) {
    overlaySeenCounter_ = DisplayObject::changeCounter();
    overlayChanged_ = overlayChanged_ || !overlayTracker_.update(*overlay).empty();
  }
  return !pending_.empty() || overlayChanged_;
}

void Renderer::invalidate() { pictureKept_ = false; }

// --- drawing ---

void Renderer::resetClip() {
  SDL_RenderSetClipRect(renderer_, nullptr);
  currentClip_ = {0, 0, -1, -1};
}

bool Renderer::beginCanvas(int width, int height) {
  if (canvasUnavailable_) return false;
  if (!canvas_ || canvasWidth_ != width || canvasHeight_ != height) {
    if (canvas_) SDL_DestroyTexture(canvas_);
    canvas_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    canvasWidth_ = width;
    canvasHeight_ = height;
    pictureKept_ = false;
    if (!canvas_) {
      logInfo(std::string("render: no texture to keep the picture in (") + SDL_GetError() +
              "); drawing every frame whole");
      canvasUnavailable_ = true;
      return false;
    }
    SDL_SetTextureBlendMode(canvas_, SDL_BLENDMODE_NONE);
  }
  if (SDL_SetRenderTarget(renderer_, canvas_) != 0) {
    logInfo(std::string("render: cannot draw into the kept picture (") + SDL_GetError() +
            "); drawing every frame whole");
    SDL_DestroyTexture(canvas_);
    canvas_ = nullptr;
    canvasUnavailable_ = true;
    pictureKept_ = false;
    return false;
  }
  return true;
}

void Renderer::endCanvas() {
  SDL_SetRenderTarget(renderer_, nullptr);
  resetClip();
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_RenderCopy(renderer_, canvas_, nullptr, nullptr);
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
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  bool onCanvas = target_ == TargetPixels::LostOnPresent && beginCanvas(width, height);
  if (target_ == TargetPixels::LostOnPresent && !onCanvas) pictureKept_ = false;
  if (width != drawnWidth_ || height != drawnHeight_) pictureKept_ = false;
  const bool whole = !pictureMatches(stage, placement);
  DamageTracker::Damage damage = damageSinceLastPaint(stage, whole, Look::WhenMarked);

  resetClip();
  if (whole) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
  if (!placement.empty()) {
    SDL_Rect stageRect = pixelRect(placement.outputRect());
    Transform stageToPixels{placement.outputRect().x, placement.outputRect().y, placement.scale(), placement.scale()};
    repaint(stage, stageToPixels, stageRect, damage);
  }
  resetClip();
  if (onCanvas) endCanvas();
  drawnRoot_ = &stage;
  overlay_ = nullptr;
  drawnOutput_ = placement.outputRect();
  drawnScale_ = placement.scale();
  drawnWidth_ = width;
  drawnHeight_ = height;
  pictureKept_ = true;
  endFrame();
}

void Renderer::repaint(const DisplayObject& root, const Transform& rootToPixels, const SDL_Rect& area,
                       const DamageTracker::Damage& damage) {
  if (damage.empty()) return;
  std::vector<SDL_Rect> areas =
      damage.everything ? std::vector<SDL_Rect>{area} : damagedAreas(damage.rects, rootToPixels, area);
  ++(damage.everything ? stats_.wholeRepaints : stats_.partialRepaints);
  for (const SDL_Rect& a : areas) {
    // Each area starts from the white stage and gets everything that lies
    // on it, in order, so it ends up as a whole draw would leave it. A page
    // whose first art is an opaque rectangle over all of it needs no white.
    setClip(a);
    if (!root.mask() && firstLeafCovers(root, rootToPixels, 1.0, a) != Cover::Covers) fillRect(a, 0xFFFFFF, 1.0, a);
    drawRoot(root, rootToPixels, a);
  }
}

Renderer::Cover Renderer::firstLeafCovers(const DisplayObject& object, const Transform& toPixels, double alpha,
                                          const SDL_Rect& area) const {
  if (auto* container = dynamic_cast<const Container*>(&object)) {
    for (const DisplayObjectPtr& child : container->children()) {
      if (!child || !child->visible || child->isMask()) continue;
      double a = alpha * std::clamp(child->alpha, 0.0, 1.0);
      if (a <= 0.5 / 255) continue;
      if (child->mask()) return Cover::Not;
      Cover c = firstLeafCovers(*child, toPixels.compose(child->transform()), a, area);
      if (c != Cover::NothingDrawn) return c;
    }
    return Cover::NothingDrawn;
  }
  auto* shape = dynamic_cast<const Shape*>(&object);
  if (!shape) return Cover::Not;
  for (const ShapeItem& item : shape->items) {
    ItemPixels fill = item.fill ? itemPixels(item, toPixels, alpha, false) : ItemPixels{};
    if (!fill.drawn) {
      if (item.stroke && itemPixels(item, toPixels, alpha, true).drawn) return Cover::Not;
      continue;
    }
    if (item.kind != ShapeItem::Kind::Rect || fill.radius >= kSquareCorner || fill.alpha < 1) return Cover::Not;
    SDL_Rect r = pixelRect(fill.px), common;
    return SDL_IntersectRect(&r, &area, &common) && sameRect(common, area) ? Cover::Covers : Cover::Not;
  }
  return Cover::NothingDrawn;
}

void Renderer::drawOver(const DisplayObject& root, const Letterbox& placement) {
  if (!renderer_ || placement.empty()) return;
  // Over a kept target the overlay becomes part of the pixels the next draw starts from.
  if (target_ == TargetPixels::Kept || !canvas_) pictureKept_ = false;
  overlay_ = &root;
  overlaySeenCounter_ = DisplayObject::changeCounter();
  overlayTracker_.update(root);
  overlayChanged_ = false;
  SDL_Rect stageRect = pixelRect(placement.outputRect());
  Transform stageToPixels{placement.outputRect().x, placement.outputRect().y, placement.scale(), placement.scale()};
  resetClip();
  drawRoot(root, stageToPixels, stageRect);
  resetClip();
}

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

void Renderer::setClip(const SDL_Rect& clip) {
  if (sameRect(clip, currentClip_)) return;
  currentClip_ = clip;
  SDL_RenderSetClipRect(renderer_, &clip);
}

void Renderer::drawObject(const DisplayObject& object, const Frame& frame, const Transform& parentToPixels,
                          double parentAlpha, const SDL_Rect& clip) {
  if (!object.visible || object.isMask()) return;
  double alpha = parentAlpha * std::clamp(object.alpha, 0.0, 1.0);
  if (alpha <= 0.5 / 255) return;
  Transform toPixels = parentToPixels.compose(object.transform());
  if (DisplayObject* mask = object.mask()) {
    for (const SDL_Rect& band : maskClips(*mask, frame, clip)) drawContent(object, frame, toPixels, alpha, band);
    return;
  }
  drawContent(object, frame, toPixels, alpha, clip);
}

void Renderer::drawContent(const DisplayObject& object, const Frame& frame, const Transform& toPixels, double alpha,
                           const SDL_Rect& clip) {
  if (emptyRect(clip)) return;
  if (auto* container = dynamic_cast<const Container*>(&object)) {
    // Drawing runs no app code, so the list cannot change under this loop.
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
  const std::vector<ShapeItem>& items = shape.items;
  if (items.size() == 1) {
    if (items[0].fill) drawShapeItem(items[0], toPixels, alpha, clip, false, {});
    if (items[0].stroke) drawShapeItem(items[0], toPixels, alpha, clip, true, {});
    return;
  }
  // What a later opaque fill of the same shape paints over is not drawn
  // beneath it (a button's shadow under its face, a page under its frame).
  std::vector<std::vector<SDL_Rect>> hidden(items.size());
  std::vector<SDL_Rect> above;
  for (size_t i = items.size(); i-- > 0;) {
    hidden[i] = above;
    if (items[i].fill) {
      ItemPixels fill = itemPixels(items[i], toPixels, alpha, false);
      if (fill.drawn && fill.alpha >= 1) opaqueInside(items[i].kind, fill, above);
    }
  }
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].fill) drawShapeItem(items[i], toPixels, alpha, clip, false, hidden[i]);
    if (items[i].stroke) drawShapeItem(items[i], toPixels, alpha, clip, true, {});
  }
}

void Renderer::drawShapeItem(const ShapeItem& item, const Transform& toPixels, double alpha, const SDL_Rect& clip,
                             bool stroke, const std::vector<SDL_Rect>& hidden) {
  ItemPixels pixels = itemPixels(item, toPixels, alpha, stroke);
  if (!pixels.drawn) return;
  const Rect& px = pixels.px;
  const double a = pixels.alpha, radius = pixels.radius, strokeWidth = pixels.strokeWidth;
  const uint32_t rgb = pixels.rgb;

  if (!stroke && item.kind == ShapeItem::Kind::Rect && radius < kSquareCorner) {
    SDL_Rect rect = pixelRect(px);
    if (emptyRect(rect) || !overlaps(rect, clip)) return;
    setClip(clip);
    fillVisible(rect, rgb, a, hidden, clip);
    return;
  }

  ShapeTile tile = shapeTile(item.kind, stroke, px, radius, strokeWidth);
  SDL_Rect dst = tile.placement();
  if (!overlaps(dst, clip) || tile.width > kMaxTile || tile.height > kMaxTile) return;
  setClip(clip);
  if (item.kind == ShapeItem::Kind::Rect) {
    RoundRectSlices slices = roundRectSlices(tile);
    if (!slices.whole) {
      drawRoundRect(tile, slices, rgb, a, clip, hidden);
      return;
    }
  }
  // Ellipses and rectangles too small to split: one anti-aliased texture.
  Texture* tex = shapeTexture(tile.key(rgb), rasterizeShape, tile, rgb);
  if (!tex) return;
  SDL_SetTextureAlphaMod(tex->texture, byteOf(a));
  SDL_RenderCopy(renderer_, tex->texture, nullptr, &dst);
}

void Renderer::drawRoundRect(const ShapeTile& tile, const RoundRectSlices& slices, uint32_t rgb, double alpha,
                             const SDL_Rect& clip, const std::vector<SDL_Rect>& hidden) {
  const int x0 = tile.originX, y0 = tile.originY;
  auto place = [&](const SDL_Rect& r) { return SDL_Rect{x0 + r.x, y0 + r.y, r.w, r.h}; };
  if (Texture* corners = shapeTexture(cornerKey(tile, slices, rgb), rasterizeCorners, tile, rgb)) {
    SDL_SetTextureAlphaMod(corners->texture, byteOf(alpha));
    const int cl = slices.cornerL, ct = slices.cornerT, cr = slices.cornerR, cb = slices.cornerB;
    const int right = tile.width - cr, bottom = tile.height - cb;
    const std::pair<SDL_Rect, SDL_Point> pieces[] = {{{0, 0, cl, ct}, {0, 0}},
                                                     {{cl, 0, cr, ct}, {right, 0}},
                                                     {{0, ct, cl, cb}, {0, bottom}},
                                                     {{cl, ct, cr, cb}, {right, bottom}}};
    for (const auto& [from, at] : pieces) {
      SDL_Rect to{x0 + at.x, y0 + at.y, from.w, from.h};
      if (overlaps(to, clip)) SDL_RenderCopy(renderer_, corners->texture, &from, &to);
    }
  }
  // The same opacity a copy of the coverage texture would give each line.
  const Uint8 opacity = byteOf(alpha);
  for (const RoundRectSlices::Line& line : slices.edges) {
    SDL_Rect to = place(line.rect);
    if (emptyRect(to) || !overlaps(to, clip)) continue;
    fillRect(to, rgb, byteOf(line.coverage) * opacity / (255.0 * 255.0), clip);
  }
  if (tile.stroke) return;
  for (const SDL_Rect& piece : slices.inside) {
    SDL_Rect to = place(piece);
    if (!emptyRect(to) && overlaps(to, clip)) fillVisible(to, rgb, alpha, hidden, clip);
  }
}

void Renderer::fillVisible(const SDL_Rect& rect, uint32_t rgb, double alpha, const std::vector<SDL_Rect>& hidden,
                           const SDL_Rect& clip) {
  if (hidden.empty()) {
    fillRect(rect, rgb, alpha, clip);
    return;
  }
  std::vector<SDL_Rect> pieces{intersect(rect, clip)};
  for (const SDL_Rect& cover : hidden) {
    std::vector<SDL_Rect> left;
    for (const SDL_Rect& piece : pieces) subtractRect(piece, cover, left);
    pieces = std::move(left);
    if (pieces.empty()) return;
  }
  for (const SDL_Rect& piece : pieces) fillRect(piece, rgb, alpha, clip);
}

void Renderer::fillRect(const SDL_Rect& rect, uint32_t rgb, double alpha, const SDL_Rect& clip) {
  SDL_Rect r = intersect(rect, clip);
  if (emptyRect(r)) return;
  // On the software renderer a fill writes past the cache and a blended
  // fill is slow pixel by pixel; copies of a plain tile are several times
  // faster. The way a colour is drawn never depends on the rectangle, so a
  // repaint clipped anywhere blends every pixel as a whole draw does.
  const Uint8 opacity = byteOf(alpha);
  Texture* tile = fillTile(rgb, opacity);
  if (!tile) {
    setFillColor(rgb, alpha);
    SDL_RenderFillRect(renderer_, &r);
    return;
  }
  for (int y = r.y; y < r.y + r.h; y += tile->height)
    for (int x = r.x; x < r.x + r.w; x += tile->width) {
      SDL_Rect from{0, 0, std::min(tile->width, r.x + r.w - x), std::min(tile->height, r.y + r.h - y)};
      SDL_Rect to{x, y, from.w, from.h};
      SDL_RenderCopy(renderer_, tile->texture, &from, &to);
    }
}

Renderer::Texture* Renderer::fillTile(uint32_t rgb, Uint8 opacity) {
  char key[24];
  std::snprintf(key, sizeof key, "%06x%02x", static_cast<unsigned>(rgb & 0xFFFFFF), opacity);
  if (std::unique_ptr<Texture>* found = fillTiles_.find(key)) return (*found)->texture ? found->get() : nullptr;
  auto tex = std::make_unique<Texture>();
  // See-through colours come in many opacities (every soft edge has a few), so their tiles are smaller.
  const int w = kFillTileWidth, h = opacity == 255 ? kFillTileHeight : kFillTileHeight / 4;
  SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
  if (surface) {
    SDL_FillRect(surface.get(), nullptr, (Uint32{opacity} << 24) | (rgb & 0xFFFFFF));
    tex->texture = SDL_CreateTextureFromSurface(renderer_, surface.get());
    tex->width = w;
    tex->height = h;
    if (tex->texture) SDL_SetTextureBlendMode(tex->texture, opacity == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  }
  std::unique_ptr<Texture>& held = fillTiles_.insert(key, std::move(tex), textureBytes(w, h));
  return held->texture ? held.get() : nullptr;
}

Renderer::Texture* Renderer::shapeTexture(const std::string& key, SurfacePtr (*paint)(const ShapeTile&, uint32_t),
                                          const ShapeTile& tile, uint32_t rgb) {
  if (std::unique_ptr<Texture>* found = shapeTextures_.find(key)) return (*found)->texture ? found->get() : nullptr;
  auto tex = std::make_unique<Texture>();
  if (SurfacePtr surface = paint(tile, rgb)) {
    tex->texture = SDL_CreateTextureFromSurface(renderer_, surface.get());
    tex->width = surface->w;
    tex->height = surface->h;
    if (tex->texture) SDL_SetTextureBlendMode(tex->texture, SDL_BLENDMODE_BLEND);
  }
  ++stats_.shapeBuilds;
  size_t bytes = textureBytes(tex->width, tex->height);
  std::unique_ptr<Texture>& held = shapeTextures_.insert(key, std::move(tex), bytes);
  return held->texture ? held.get() : nullptr;
}

void Renderer::setFillColor(uint32_t rgb, double alpha) {
  // Opaque fills replace what is below, which is what the software renderer does fastest.
  SDL_SetRenderDrawBlendMode(renderer_, alpha >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, byteOf(alpha));
}

void Renderer::drawBitmap(const Bitmap& bitmap, const Transform& toPixels, double alpha, const SDL_Rect& clip) {
  if (bitmap.file.empty() || missingPictures_.count(bitmap.file)) return;
  double w = bitmap.boxWidth, h = bitmap.boxHeight;
  if (w <= 0 || h <= 0) {
    // Drawn at the file's own size, which only loading tells.
    auto known = pictureSizes_.find(bitmap.file);
    if (known == pictureSizes_.end()) {
      bitmapTexture(bitmap, 0, 0);
      known = pictureSizes_.find(bitmap.file);
      if (known == pictureSizes_.end()) return;
    }
    if (w <= 0) w = known->second.first;
    if (h <= 0) h = known->second.second;
  }
  SDL_Rect bounds = pixelRect(toPixels.apply(Rect{0, 0, w, h}));
  if (emptyRect(bounds) || !overlaps(bounds, clip) || bounds.w > 8192 || bounds.h > 8192) return;
  Texture* tex = bitmapTexture(bitmap, bounds.w, bounds.h);
  if (!tex) return;
  setClip(clip);
  SDL_SetTextureAlphaMod(tex->texture, byteOf(alpha));
  SDL_RenderCopy(renderer_, tex->texture, nullptr, &bounds);
}

Renderer::Texture* Renderer::bitmapTexture(const Bitmap& bitmap, int width, int height) {
  char size[48];
  std::snprintf(size, sizeof size, "\x1f%dx%d%c", width, height, bitmap.smoothing ? 's' : 'n');
  std::string key = bitmap.file + size;
  if (width > 0 && height > 0) {
    if (std::unique_ptr<Texture>* found = bitmapTextures_.find(key)) return found->get();
  }
  std::filesystem::path path = bitmap.file;
  std::optional<std::filesystem::path> resolved;
  if (path.is_absolute())
    resolved = path;
  else
    resolved = Files::resolve(bitmap.file);
  SurfacePtr picture = resolved ? PictureDecoding::take(*resolved) : nullptr;
  std::string problem = resolved ? "" : "path outside the content folder";
  if (!picture && resolved) picture = PictureDecoding::decode(*resolved, problem);
  ++stats_.bitmapLoads;
  if (!picture) {
    // Remembered as missing, so a broken picture is reported once, not every frame.
    logWarning("render: cannot load picture \"" + bitmap.file + "\": " + problem);
    missingPictures_.insert(bitmap.file);
    return nullptr;
  }
  pictureSizes_[bitmap.file] = {picture->w, picture->h};
  if (width <= 0 || height <= 0) return nullptr;
  // Scaled once, here, to the size it is drawn at: a one-to-one copy lands
  // on the same pixels however a repaint clips it.
  if (picture->w != width || picture->h != height) {
    SurfacePtr scaled(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!scaled) return nullptr;
    int failed = bitmap.smoothing ? SDL_SoftStretchLinear(picture.get(), nullptr, scaled.get(), nullptr)
                                  : SDL_SoftStretch(picture.get(), nullptr, scaled.get(), nullptr);
    if (failed != 0) {
      logWarning("render: cannot scale picture \"" + bitmap.file + "\": " + SDL_GetError());
      return nullptr;
    }
    picture = std::move(scaled);
  }
  auto tex = std::make_unique<Texture>();
  tex->texture = SDL_CreateTextureFromSurface(renderer_, picture.get());
  tex->width = width;
  tex->height = height;
  if (!tex->texture) return nullptr;
  SDL_SetTextureBlendMode(tex->texture, SDL_BLENDMODE_BLEND);
  return bitmapTextures_.insert(key, std::move(tex), textureBytes(width, height)).get();
}

void Renderer::drawCaret(const TextField& field, const Transform& toPixels, double alpha, const SDL_Rect& clip) {
  // A steady bar after the last character shows where typing goes.
  const TextStyle& style = field.style;
  Rect measured = text_.measure(style, field.text(), field.boxWidth);
  double lineHeight = style.size * style.lineSpacing;
  int lines = measured.height > 0 ? static_cast<int>(std::lround(measured.height / lineHeight)) : 1;
  double lastWidth = measured.width;
  if (lines > 1) {
    auto placed = text_.placedRuns(style, field.text(), field.boxWidth);
    lastWidth = 0;
    if (!placed.empty())
      for (const auto& run : placed.back()) lastWidth = std::max(lastWidth, run.x + run.width);
  }
  bool rightToLeft = style.direction == TextDirection::RightToLeft;
  double x = style.align == TextAlign::Center  ? (field.boxWidth + lastWidth) / 2
             : style.align == TextAlign::Right ? field.boxWidth
             : rightToLeft                     ? field.boxWidth - lastWidth
                                               : lastWidth;
  if (rightToLeft && style.align != TextAlign::Left) x -= lastWidth;
  double top = (std::max(lines, 1) - 1) * lineHeight + style.size * (style.lineSpacing - 1) / 2;
  Rect caret = toPixels.apply(Rect{std::clamp(x, 0.0, field.boxWidth - 1), top, 1, style.size});
  SDL_Rect rect = pixelRect(caret);
  rect.w = std::max(rect.w, 1);
  if (!overlaps(rect, clip)) return;
  setClip(clip);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, (style.color.rgb >> 16) & 0xFF, (style.color.rgb >> 8) & 0xFF,
                         style.color.rgb & 0xFF, byteOf(alpha * std::clamp(style.color.alpha, 0.0, 1.0)));
  SDL_RenderFillRect(renderer_, &rect);
}

void Renderer::drawSelection(const TextField& field, const Transform& toPixels, double alpha, const SDL_Rect& clip) {
  // A band behind the whole text, in the system's usual selection blue, says
  // that typing replaces it.
  const TextStyle& style = field.style;
  Rect measured = text_.measure(style, field.text(), style.multiline ? field.boxWidth : 0);
  double width = std::min(measured.width, field.boxWidth);
  bool rightToLeft = style.direction == TextDirection::RightToLeft;
  double x = style.align == TextAlign::Center ? (field.boxWidth - width) / 2
             : style.align == TextAlign::Right || (rightToLeft && style.align != TextAlign::Left)
                 ? field.boxWidth - width
                 : 0;
  double height = std::clamp(measured.height, style.size, field.boxHeight);
  double top = style.multiline ? 0 : std::max(0.0, (style.size * style.lineSpacing - style.size) / 2);
  SDL_Rect rect = pixelRect(toPixels.apply(Rect{x, top, width, style.multiline ? height : style.size}));
  if (emptyRect(rect) || !overlaps(rect, clip)) return;
  setClip(clip);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, 0x33, 0x90, 0xff, byteOf(alpha * 0.45));
  SDL_RenderFillRect(renderer_, &rect);
}

void Renderer::drawText(const TextField& field, const Transform& toPixels, double alpha, const SDL_Rect& clip) {
  const std::string& text = field.text();
  const TextStyle& style = field.style;
  double a = alpha * std::clamp(style.color.alpha, 0.0, 1.0);
  if (field.input && field.boxWidth > 0) {
    Stage* stage = field.stage();
    if (stage && stage->focus() == &field) {
      if (field.allSelected())
        drawSelection(field, toPixels, alpha, clip);
      else
        drawCaret(field, toPixels, alpha, clip);
    }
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
  if (scale <= 0 || !overlaps(extent, clip)) return;

  Texture& tex = textTexture(field, scale);
  if (!tex.texture) return;
  double stretch = std::abs(toPixels.scaleX) / scale;
  dst.x -= static_cast<int>(std::lround(tex.originX * stretch));
  dst.y -= tex.originY;
  dst.w = static_cast<int>(std::lround(tex.width * stretch));
  dst.h = tex.height;
  setClip(clip);
  SDL_SetTextureAlphaMod(tex.texture, byteOf(a));
  SDL_RenderCopy(renderer_, tex.texture, nullptr, &dst);
}

Renderer::Texture& Renderer::textTexture(const TextField& field, double scale) {
  const std::string& text = field.text();
  const TextStyle& style = field.style;
  char buf[160];
  std::snprintf(buf, sizeof buf, "%s\x1f%d%c%c%c%d%d,%06x\x1f%.3f,%.3f,%.5f\x1f", style.font.c_str(),
                quarters(style.size), style.bold ? 'B' : 'b', style.multiline ? 'M' : 'm',
                style.direction == TextDirection::RightToLeft ? 'R' : 'L', static_cast<int>(style.align),
                quarters(style.lineSpacing * 100), static_cast<unsigned>(style.color.rgb & 0xFFFFFF), field.boxWidth,
                field.boxHeight, scale);
  std::string key;
  key.reserve(text.size() + 64);
  key += buf;
  key += text;
  if (std::unique_ptr<Texture>* found = textTextures_.find(key)) return **found;
  auto tex = std::make_unique<Texture>();
  SdlTextEngine::TextImage image = text_.render(style, text, field.boxWidth, field.boxHeight, scale);
  if (image) {
    // Ink in the text's colour, for the same fast path as the shapes.
    SDL_Surface* ink = image.surface.get();
    const Uint32 rgb = style.color.rgb & 0xFFFFFF;
    for (int y = 0; y < ink->h; ++y) {
      auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(ink->pixels) + ptrdiff_t(y) * ink->pitch);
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
  size_t bytes = textureBytes(tex->width, tex->height) + key.size();
  return *textTextures_.insert(key, std::move(tex), bytes);
}

const std::vector<SDL_Rect>& Renderer::maskClips(const DisplayObject& mask, const Frame& frame, const SDL_Rect& clip) {
  std::vector<MaskPart> parts;
  Transform parentToPixels = frame.treeToPixels;
  if (Container* parent = mask.parent()) parentToPixels = frame.treeToPixels.compose(parent->concatenatedTransform());
  collectMaskParts(mask, parentToPixels, parts);

  auto& slot = masks_[&mask];
  if (!slot) slot = std::make_unique<MaskBands>();
  MaskBands& bands = *slot;
  bands.lastUsed = frame_;
  if (bands.parts == parts && sameRect(bands.clip, clip) && !(parts.empty() && !bands.clips.empty()))
    return bands.clips;
  bands.clips = maskBands(parts, clip);
  bands.parts = std::move(parts);
  bands.clip = clip;
  return bands.clips;
}

void Renderer::endFrame() {
  ++frame_;
  if (masks_.size() <= kMaskSoftLimit) return;
  for (auto it = masks_.begin(); it != masks_.end();) {
    if (frame_ - it->second->lastUsed > kIdleFrames)
      it = masks_.erase(it);
    else
      ++it;
  }
}

Image Renderer::snapshot(const DisplayObject& root, int width, int height) {
  Image image;
  if (width <= 0 || height <= 0) return image;
  if (!offscreen_ || offscreen_->surface->w != width || offscreen_->surface->h != height) {
    offscreen_.reset();
    auto off = std::make_unique<Offscreen>();
    off->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!off->surface) {
      logWarning("render: cannot make a " + std::to_string(width) + " x " + std::to_string(height) +
                 " snapshot surface: " + SDL_GetError());
      return image;
    }
    off->renderer = SDL_CreateSoftwareRenderer(off->surface);
    if (!off->renderer) {
      logWarning(std::string("render: cannot make a software renderer: ") + SDL_GetError());
      return image;
    }
    off->painter = std::make_unique<Renderer>(off->renderer, text_, TargetPixels::Kept);
    off->painter->setCacheBudget({textTextures_.budget(), shapeTextures_.budget(), bitmapTextures_.budget()});
    offscreen_ = std::move(off);
  }
  Renderer& painter = *offscreen_->painter;
  SDL_Renderer* r = offscreen_->renderer;
  // The surface keeps the last snapshot: one of the same root repaints what
  // changed. Snapshots are rare and may follow changes nobody marked, so
  // the tree is always looked at.
  const bool whole = !painter.pictureKept_ || painter.drawnRoot_ != &root;
  DamageTracker::Damage damage = painter.damageSinceLastPaint(root, whole, Look::Always);
  painter.resetClip();
  painter.repaint(root, Transform{}, SDL_Rect{0, 0, width, height}, damage);
  painter.resetClip();
  painter.drawnRoot_ = &root;
  painter.pictureKept_ = true;
  painter.endFrame();

  image.width = width;
  image.height = height;
  image.rgba.resize(static_cast<size_t>(width) * height * 4);
  if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), width * 4) != 0) {
    logWarning(std::string("render: cannot read the snapshot back: ") + SDL_GetError());
    return Image{};
  }
  // Blended copies round the target's own alpha a little below opaque; the
  // picture is over opaque white, so it is opaque.
  for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
  return image;
}

namespace {

/// Writes 8-bit RGBA rows to `file` as a PNG at zlib's fastest level, with
/// one filter that suits drawn pictures. Kept free of C++ objects: libpng
/// reports errors by longjmp.
bool writeFastPng(std::FILE* file, int width, int height, const uint8_t* rgba) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, rgba + static_cast<size_t>(y) * width * 4);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool Renderer::savePng(const Image& image, const std::string& path) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4) {
    logWarning("render: no picture to save as " + path);
    return false;
  }
  // libpng's own writer at a fast level: SDL_image's takes its default level,
  // which spends several times as long for files a fifth smaller, and shots
  // are written often (every scenario's, the start-up measure's).
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    logWarning("render: cannot write " + path + ": " + std::strerror(errno));
    return false;
  }
  bool ok = writeFastPng(file, image.width, image.height, image.rgba.data());
  ok = std::fclose(file) == 0 && ok;
  if (!ok) {
    logWarning("render: cannot write " + path);
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
  return ok;
}

}  // namespace rt
