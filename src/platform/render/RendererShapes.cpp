#include "platform/render/RendererParts.h"

namespace rt {

using namespace rendering;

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
      ItemPixels fill = itemPixels(items[i], toPixels, alpha, false, scheme_);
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
  ItemPixels pixels = itemPixels(item, toPixels, alpha, stroke, scheme_);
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

}  // namespace rt
