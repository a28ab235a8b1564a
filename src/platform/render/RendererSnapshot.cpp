#include "platform/render/RendererParts.h"

namespace rt {

using namespace rendering;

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
  painter.scheme_ = schemeOf(root);
  const bool whole = !painter.pictureKept_ || painter.drawnRoot_ != &root || painter.drawnScheme_ != painter.scheme_;
  DamageTracker::Damage damage = painter.damageSinceLastPaint(root, whole, Look::Always);
  painter.resetClip();
  painter.repaint(root, Transform{}, SDL_Rect{0, 0, width, height}, damage);
  painter.resetClip();
  painter.drawnRoot_ = &root;
  painter.drawnScheme_ = painter.scheme_;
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
