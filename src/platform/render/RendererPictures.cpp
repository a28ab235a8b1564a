#include "platform/render/RendererParts.h"

namespace rt {

using namespace rendering;

namespace {

// A picture in one colour (only its coverage varies) is an icon drawn like
// ink, and the scheme turns it as it turns text; a picture of more colours
// is a picture, and stays as it is.
SurfacePtr inkInScheme(SurfacePtr picture, ColorScheme scheme) {
  if (!picture || picture->format->format != SDL_PIXELFORMAT_ARGB8888) return picture;
  std::optional<Uint32> only;
  for (int y = 0; y < picture->h; ++y) {
    const auto* row =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(picture->pixels) + ptrdiff_t(y) * picture->pitch);
    for (int x = 0; x < picture->w; ++x) {
      if ((row[x] >> 24) < 16) continue;  // soft edges blend towards whatever lies beside them
      Uint32 rgb = row[x] & 0xFFFFFF;
      if (!only) only = rgb;
      // A few steps apart is still one colour, rounded at the edges.
      int dr = int((rgb >> 16) & 0xFF) - int((*only >> 16) & 0xFF),
          dg = int((rgb >> 8) & 0xFF) - int((*only >> 8) & 0xFF), db = int(rgb & 0xFF) - int(*only & 0xFF);
      if (std::abs(dr) > 8 || std::abs(dg) > 8 || std::abs(db) > 8) return picture;
    }
  }
  if (!only) return picture;
  const Uint32 ink = themedInk(*only, scheme);
  if (ink == *only) return picture;
  for (int y = 0; y < picture->h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(picture->pixels) + ptrdiff_t(y) * picture->pitch);
    for (int x = 0; x < picture->w; ++x) row[x] = (row[x] & 0xFF000000u) | ink;
  }
  return picture;
}

}  // namespace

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
  std::snprintf(size, sizeof size, "\x1f%dx%d%c%c", width, height, bitmap.smoothing ? 's' : 'n',
                scheme_ == ColorScheme::Dark ? 'D' : 'L');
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
  // Before scaling, which blends the edges towards the clear pixels beside them.
  if (scheme_ != ColorScheme::Light) picture = inkInScheme(std::move(picture), scheme_);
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

}  // namespace rt
