#include "platform/render/RendererParts.h"

namespace rt {

using namespace rendering;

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
  const uint32_t ink = themedInk(style.color.rgb, scheme_);
  SDL_SetRenderDrawColor(renderer_, (ink >> 16) & 0xFF, (ink >> 8) & 0xFF, ink & 0xFF,
                         byteOf(alpha * std::clamp(style.color.alpha, 0.0, 1.0)));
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
  const Uint32 rgb = themedInk(style.color.rgb, scheme_);
  char buf[160];
  std::snprintf(buf, sizeof buf, "%s\x1f%d%c%c%c%d%d,%06x\x1f%.3f,%.3f,%.5f\x1f", style.font.c_str(),
                quarters(style.size), style.bold ? 'B' : 'b', style.multiline ? 'M' : 'm',
                style.direction == TextDirection::RightToLeft ? 'R' : 'L', static_cast<int>(style.align),
                quarters(style.lineSpacing * 100), static_cast<unsigned>(rgb), field.boxWidth, field.boxHeight, scale);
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

}  // namespace rt
