#include "platform/render/Renderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "platform/display/Art.h"
#include "platform/display/Container.h"
#include "platform/storage/Files.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/render/MaskBands.h"
#include "platform/render/PixelRect.h"
#include "platform/render/ShapeRaster.h"

namespace rt {

namespace {

// Entries not drawn for this many frames are dropped once a cache grows past its soft limit.
constexpr uint64_t kIdleFrames = 120;
constexpr size_t kSoftLimit = 256;

Transform inverse(const Transform& t) {
  double sx = t.scaleX != 0 ? 1 / t.scaleX : 0, sy = t.scaleY != 0 ? 1 / t.scaleY : 0;
  return {-t.x * sx, -t.y * sy, sx, sy};
}

}  // namespace

struct Renderer::Texture {
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;
  int originX = 0, originY = 0;  // where the drawn object's origin lies in the texture
  uint64_t lastUsed = 0;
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

Renderer::Renderer(SDL_Renderer* renderer, SdlTextEngine& text) : renderer_(renderer), text_(text) {
  IMG_Init(IMG_INIT_PNG);
}

Renderer::Renderer(SdlTextEngine& text) : Renderer(nullptr, text) {}

Renderer::~Renderer() {
  // Textures go before the renderer that made them; the caller owns the renderer.
  textTextures_.clear();
  shapeTextures_.clear();
  bitmapTextures_.clear();
  offscreen_.reset();
}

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
  drawnChangeCounter_ = DisplayObject::changeCounter();
  drawnOutput_ = placement.outputRect();
  drawnScale_ = placement.scale();

  SDL_RenderSetClipRect(renderer_, nullptr);
  currentClip_ = {0, 0, -1, -1};
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (placement.empty()) {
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
  for (const ShapeItem& item : shape.items) {
    if (item.fill) drawShapeItem(item, toPixels, alpha, clip, false);
    if (item.stroke) drawShapeItem(item, toPixels, alpha, clip, true);
  }
}

void Renderer::drawShapeItem(const ShapeItem& item, const Transform& toPixels, double alpha, const SDL_Rect& clip,
                             bool stroke) {
  const Color& color = stroke ? *item.stroke : *item.fill;
  double a = alpha * std::clamp(color.alpha, 0.0, 1.0);
  if (a <= 0.5 / 255 || item.bounds.width <= 0 || item.bounds.height <= 0) return;
  Rect px = toPixels.apply(item.bounds);
  double unit = std::sqrt(std::abs(toPixels.scaleX * toPixels.scaleY));
  // A stroke of width 0 is a hairline: one pixel whatever the scale.
  double strokeWidth = stroke ? std::max(1.0, item.strokeWidth * unit) : 0;
  double radius = item.kind == ShapeItem::Kind::Rect
                      ? std::clamp(item.cornerRadius * std::min(std::abs(toPixels.scaleX), std::abs(toPixels.scaleY)),
                                   0.0, std::min(px.width, px.height) / 2)
                      : 0;

  if (!stroke && item.kind == ShapeItem::Kind::Rect && radius < 0.25) {
    SDL_Rect rect = pixelRect(px);
    if (emptyRect(rect) || !overlaps(rect, clip)) return;
    setClip(clip);
    setFillColor(color.rgb, a);
    SDL_RenderFillRect(renderer_, &rect);
    return;
  }

  // Curved outlines and strokes: an anti-aliased texture in the item's colour.
  ShapeTile tile = shapeTile(item.kind, stroke, px, radius, strokeWidth);
  SDL_Rect dst = tile.placement();
  if (!overlaps(dst, clip) || tile.width > 8192 || tile.height > 8192) return;
  Texture& tex = shapeTexture(tile, color.rgb);
  if (!tex.texture) return;
  setClip(clip);
  SDL_SetTextureAlphaMod(tex.texture, byteOf(a));
  if (item.kind == ShapeItem::Kind::Ellipse) {
    SDL_RenderCopy(renderer_, tex.texture, nullptr, &dst);
    return;
  }
  copyRoundRect(tex, tile, dst, color.rgb, a, clip);
}

Renderer::Texture& Renderer::shapeTexture(const ShapeTile& tile, uint32_t rgb) {
  std::string key = tile.key(rgb);
  auto it = shapeTextures_.find(key);
  if (it == shapeTextures_.end()) {
    auto tex = std::make_unique<Texture>();
    if (SurfacePtr surface = rasterizeShape(tile, rgb)) {
      tex->texture = SDL_CreateTextureFromSurface(renderer_, surface.get());
      tex->width = tile.width;
      tex->height = tile.height;
      if (tex->texture) SDL_SetTextureBlendMode(tex->texture, SDL_BLENDMODE_BLEND);
    }
    ++stats_.shapeBuilds;
    it = shapeTextures_.emplace(std::move(key), std::move(tex)).first;
  }
  it->second->lastUsed = frame_;
  return *it->second;
}

void Renderer::copyRoundRect(const Texture& tex, const ShapeTile& tile, const SDL_Rect& dst, uint32_t rgb,
                             double alpha, const SDL_Rect& clip) {
  RoundRectPieces pieces = roundRectPieces(tile);
  if (pieces.whole) {
    SDL_RenderCopy(renderer_, tex.texture, nullptr, &dst);
    return;
  }
  for (const SDL_Rect& piece : pieces.blended) {
    SDL_Rect to{dst.x + piece.x, dst.y + piece.y, piece.w, piece.h};
    if (piece.w > 0 && piece.h > 0 && overlaps(to, clip)) SDL_RenderCopy(renderer_, tex.texture, &piece, &to);
  }
  if (tile.stroke) return;
  setFillColor(rgb, alpha);
  for (const SDL_Rect& piece : pieces.inside) {
    SDL_Rect to{dst.x + piece.x, dst.y + piece.y, piece.w, piece.h};
    if (piece.w > 0 && piece.h > 0 && overlaps(to, clip)) SDL_RenderFillRect(renderer_, &to);
  }
}

void Renderer::setFillColor(uint32_t rgb, double alpha) {
  // Opaque fills replace what is below, which is what the software renderer does fastest.
  SDL_SetRenderDrawBlendMode(renderer_, alpha >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, byteOf(alpha));
}

void Renderer::drawBitmap(const Bitmap& bitmap, const Transform& toPixels, double alpha, const SDL_Rect& clip) {
  if (bitmap.file.empty()) return;
  auto it = bitmapTextures_.find(bitmap.file);
  if (it == bitmapTextures_.end()) {
    auto tex = std::make_unique<Texture>();
    std::filesystem::path path = bitmap.file;
    std::optional<std::filesystem::path> resolved;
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
  double w = bitmap.boxWidth > 0 ? bitmap.boxWidth : tex.width;
  double h = bitmap.boxHeight > 0 ? bitmap.boxHeight : tex.height;
  Rect px = toPixels.apply(Rect{0, 0, w, h});
  SDL_Rect bounds = pixelRect(px);
  if (emptyRect(bounds) || !overlaps(bounds, clip)) return;
  setClip(clip);
  SDL_SetTextureScaleMode(tex.texture, bitmap.smoothing ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  SDL_SetTextureAlphaMod(tex.texture, byteOf(alpha));
  SDL_RenderCopy(renderer_, tex.texture, nullptr, &bounds);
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
  double x = style.align == TextAlign::Center                    ? (field.boxWidth - width) / 2
             : style.align == TextAlign::Right || (rightToLeft && style.align != TextAlign::Left) ? field.boxWidth - width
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
  it->second->lastUsed = frame_;
  return *it->second;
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

Image Renderer::snapshot(const DisplayObject& root, int width, int height) {
  Image image;
  if (width <= 0 || height <= 0) return image;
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
    off->painter = std::make_unique<Renderer>(off->renderer, text_);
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
  painter.endFrame();

  image.width = width;
  image.height = height;
  image.rgba.resize(static_cast<size_t>(width) * height * 4);
  if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), width * 4) != 0) {
    SDL_Log("render: cannot read the snapshot back: %s", SDL_GetError());
    return Image{};
  }
  return image;
}

bool Renderer::savePng(const Image& image, const std::string& path) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4) {
    SDL_Log("render: no picture to save as %s", path.c_str());
    return false;
  }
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
