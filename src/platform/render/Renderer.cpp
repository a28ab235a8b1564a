#include "platform/render/RendererParts.h"

namespace rt {

using namespace rendering;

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

// Without an SDL renderer, draw, drawOver and needsRedraw return at once. snapshot still works,
// because it makes a renderer of its own.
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
  // The off-screen painter has caches of its own and gets the same limits as well, so both sets
  // together may hold twice the budget. The fill tiles keep their fixed limit.
  textTextures_.setBudget(budget.textBytes);
  shapeTextures_.setBudget(budget.shapeBytes);
  bitmapTextures_.setBudget(budget.bitmapBytes);
  if (offscreen_ && offscreen_->painter) offscreen_->painter->setCacheBudget(budget);
}

Renderer::CacheStats Renderer::cacheStats() const {
  // Counts of work done are kept in stats_, while sizes and evictions are read from the caches
  // when asked. The off-screen painter's numbers are then added, so snapshots show up in the
  // totals too. Evicted fill tiles are not counted.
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
  return pictureKept_ && drawnRoot_ == &root && schemeOf(root) == drawnScheme_ && placement.scale() == drawnScale_ &&
         r.x == drawnOutput_.x && r.y == drawnOutput_.y && r.width == drawnOutput_.width &&
         r.height == drawnOutput_.height;
}

ColorScheme Renderer::schemeOf(const DisplayObject& root) {
  if (auto* stage = dynamic_cast<const Stage*>(&root)) return stage->colorScheme();
  const Stage* stage = root.stage();
  return stage ? stage->colorScheme() : ColorScheme::Light;
}

void Renderer::takeDamage(const DisplayObject& root, Look look) {
  // The counter only says something may have changed; the tracker says what.
  uint64_t counter = DisplayObject::changeCounter();
  // An unchanged counter saves the walk over the tree. Look::Always walks regardless, for changes
  // that did not move the counter.
  if (look == Look::WhenMarked && counter == seenChangeCounter_) return;
  seenChangeCounter_ = counter;
  // The tracker has now taken note of the new state and will not report these changes again. They
  // are merged into pending_, so several needsRedraw calls before one draw lose nothing.
  pending_.merge(tracker_.update(root));
}

// Hands over all damage not yet painted and empties the pending list, so the caller has to paint
// what it gets.
DamageTracker::Damage Renderer::damageSinceLastPaint(const DisplayObject& root, bool whole, Look look) {
  if (whole) {
    // Notes of the new picture for the next draw; all of it is painted now.
    tracker_.forget();
    seenChangeCounter_ = DisplayObject::changeCounter();
    // The result is dropped because everything is painted anyway; the call is made for the notes
    // that the next update compares against.
    tracker_.update(root);
    pending_ = {};
    DamageTracker::Damage everything;
    everything.everything = true;
    return everything;
  }
  takeDamage(root, look);
  DamageTracker::Damage damage = std::move(pending_);
  // A moved-from object may still hold something, so it is set to empty explicitly.
  pending_ = {};
  return damage;
}

// Has side effects: changes it finds move into pending_ and overlayChanged_, where they wait for
// draw and drawOver. The answer therefore stays true until the picture is painted, however often
// this is asked.
bool Renderer::needsRedraw(const Stage& stage, const Letterbox& placement, const DisplayObject* overlay) {
  if (!renderer_) return false;
  // draw sets overlay_ to null and drawOver sets it again, so a caller showing an overlay must
  // call drawOver after each draw. An overlay that was added, removed or exchanged counts as a
  // change here.
  if (!pictureMatches(stage, placement) || overlay != overlay_) return true;
  takeDamage(stage, Look::WhenMarked);
  if (overlay && DisplayObject::changeCounter() != overlaySeenCounter_) {
    overlaySeenCounter_ = DisplayObject::changeCounter();
    // Kept once true, since the overlay's tracker has already noted the change and would report
    // nothing the next time.
    overlayChanged_ = overlayChanged_ || !overlayTracker_.update(*overlay).empty();
  }
  return !pending_.empty() || overlayChanged_;
}

// The next draw repaints everything, and until then needsRedraw says true. Needed when the kept
// pixels were lost or no longer fit the tree. Cached textures stay.
void Renderer::invalidate() { pictureKept_ = false; }

// --- drawing ---

void Renderer::resetClip() {
  // Also needed after a change of render target, when SDL's clip may no longer be the one in
  // currentClip_. A remembered size of -1 x -1 equals no real clip, so the next setClip is sure to
  // reach SDL.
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
  // The whole canvas is copied even after a small repaint, because the output's own pixels did not
  // survive the last present.
  SDL_SetRenderTarget(renderer_, nullptr);
  resetClip();
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_RenderCopy(renderer_, canvas_, nullptr, nullptr);
}

Letterbox Renderer::draw(const Stage& stage) {
  // With no renderer the size stays 0 x 0 and the placement is fitted to that. The placement is
  // returned so the caller can use the same mapping as the picture.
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
  scheme_ = stage.colorScheme();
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
  drawnScheme_ = scheme_;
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
    if (!root.mask() && firstLeafCovers(root, rootToPixels, 1.0, a) != Cover::Covers)
      fillRect(a, themedArt(0xFFFFFF, scheme_), 1.0, a);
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
      if (child->mask() || child->viewClip) return Cover::Not;
      Cover c = firstLeafCovers(*child, toPixels.compose(child->transform()), a, area);
      if (c != Cover::NothingDrawn) return c;
    }
    return Cover::NothingDrawn;
  }
  auto* shape = dynamic_cast<const Shape*>(&object);
  if (!shape) return Cover::Not;
  for (const ShapeItem& item : shape->items) {
    ItemPixels fill = item.fill ? itemPixels(item, toPixels, alpha, false, scheme_) : ItemPixels{};
    if (!fill.drawn) {
      if (item.stroke && itemPixels(item, toPixels, alpha, true, scheme_).drawn) return Cover::Not;
      continue;
    }
    if (item.kind != ShapeItem::Kind::Rect || fill.radius >= kSquareCorner || fill.alpha < 1) return Cover::Not;
    SDL_Rect r = pixelRect(fill.px), common;
    return SDL_IntersectRect(&r, &area, &common) && sameRect(common, area) ? Cover::Covers : Cover::Not;
  }
  return Cover::NothingDrawn;
}

// To be called after draw and before presenting. With a canvas, the overlay goes onto the output
// only, so the kept picture stays free of it and can still be repainted in parts.
void Renderer::drawOver(const DisplayObject& root, const Letterbox& placement) {
  if (!renderer_ || placement.empty()) return;
  // Over a kept target the overlay becomes part of the pixels the next draw starts from.
  if (target_ == TargetPixels::Kept || !canvas_) pictureKept_ = false;
  overlay_ = &root;
  overlaySeenCounter_ = DisplayObject::changeCounter();
  // Taken as the state to compare with later. The changes it reports are dropped because the
  // overlay is painted whole just below.
  overlayTracker_.update(root);
  overlayChanged_ = false;
  SDL_Rect stageRect = pixelRect(placement.outputRect());
  Transform stageToPixels{placement.outputRect().x, placement.outputRect().y, placement.scale(), placement.scale()};
  resetClip();
  drawRoot(root, stageToPixels, stageRect);
  resetClip();
}

// Draws the root's content through the given map alone: the root's own position, opacity and
// visible flag are not applied. Its mask is.
void Renderer::drawRoot(const DisplayObject& root, const Transform& rootToPixels, const SDL_Rect& clip) {
  // Example: a root whose concatenated transform is x 40 at scale 1, drawn with a plain scale of
  // 2, gives treeToPixels as scale 2 with x -80. Tree position 40 then lands on pixel 0, where the
  // root's own origin is drawn.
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

// Skips the SDL call when the clip is already set, which is common among siblings. This works only
// while currentClip_ agrees with SDL, so any code that changes the clip or target directly must
// call resetClip.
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
  SDL_Rect within = clip;
  if (object.viewClip) {
    // An enlarged part shows only in its area; whole pixels, as the stage's edge.
    SDL_Rect area = pixelRect(parentToPixels.apply(*object.viewClip));
    if (!SDL_IntersectRect(&clip, &area, &within)) return;
  }
  if (DisplayObject* mask = object.mask()) {
    for (const SDL_Rect& band : maskClips(*mask, frame, within)) drawContent(object, frame, toPixels, alpha, band);
    return;
  }
  drawContent(object, frame, toPixels, alpha, within);
}

void Renderer::drawContent(const DisplayObject& object, const Frame& frame, const Transform& toPixels, double alpha,
                           const SDL_Rect& clip) {
  if (emptyRect(clip)) return;
  // Children are drawn in list order, so later ones lie on top. An object that matches none of
  // these types draws nothing.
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

// Turns a mask into clip rectangles inside the given clip. The mask may sit anywhere in the tree,
// so it is placed through its own parent and not through the object it masks. An empty result
// means that nothing of the masked object is drawn.
const std::vector<SDL_Rect>& Renderer::maskClips(const DisplayObject& mask, const Frame& frame, const SDL_Rect& clip) {
  std::vector<MaskPart> parts;
  Transform parentToPixels = frame.treeToPixels;
  if (Container* parent = mask.parent()) parentToPixels = frame.treeToPixels.compose(parent->concatenatedTransform());
  collectMaskParts(mask, parentToPixels, parts);

  // Entries are held by pointer, so adding other masks during a draw does not move the list a
  // caller is looping over. The address serves only as a key; the reuse test compares parts and
  // clip, so a new mask at an old address gets fresh bands.
  auto& slot = masks_[&mask];
  if (!slot) slot = std::make_unique<MaskBands>();
  MaskBands& bands = *slot;
  bands.lastUsed = frame_;
  if (bands.parts == parts && sameRect(bands.clip, clip) && !(parts.empty() && !bands.clips.empty()))
    return bands.clips;
  // One result is kept for each mask, so a repaint with several areas works the bands out again
  // whenever the clip changes.
  bands.clips = maskBands(parts, clip);
  bands.parts = std::move(parts);
  bands.clip = clip;
  return bands.clips;
}

void Renderer::endFrame() {
  ++frame_;
  // Removal happens only here, between frames, when no loop is using the bands. At frame 500 an
  // entry last used in frame 379 goes, and one used in frame 380 stays.
  if (masks_.size() <= kMaskSoftLimit) return;
  for (auto it = masks_.begin(); it != masks_.end();) {
    if (frame_ - it->second->lastUsed > kIdleFrames)
      it = masks_.erase(it);
    else
      ++it;
  }
}

}  // namespace rt
