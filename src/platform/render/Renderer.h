#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/display/DisplayObject.h"
#include "platform/base/Geometry.h"
#include "platform/services/Services.h"
#include "platform/render/Letterbox.h"
#include "platform/render/SdlTextEngine.h"

namespace rt {

class Bitmap;
class Shape;
class Stage;
class TextField;
struct ShapeItem;
struct ShapeTile;

/// Draws the display tree with an SDL_Renderer. One class serves the desktop
/// window (a GPU or software renderer) and headless runs (snapshots on a
/// software renderer over a plain surface, no window or video driver needed).
///
/// Drawing rules: later children over earlier ones; invisible objects and
/// objects whose alpha multiplied down the tree reaches zero are skipped with
/// their subtrees; an object that masks another is not drawn; a masked
/// object is clipped to its mask's shape (rectangles exactly, other shapes by
/// whole-pixel spans); text is shaped at the real output size, never drawn at
/// stage size and stretched; the input field that has the stage's focus
/// shows a steady caret after its text.
///
/// Caching: rounded rectangles, ellipses and strokes (by geometry and
/// colour), shaped text (by text, style, colour, box and pixel scale) and
/// decoded pictures (by path) become textures that are reused across frames
/// and across objects with the same content; opacity is applied when drawing,
/// so fades rebuild nothing. Entries unused for a while are dropped.
class Renderer {
 public:
  /// Draws with `renderer` (not owned; it must outlive this object).
  /// `renderer` may be null for an object that only takes snapshots.
  Renderer(SDL_Renderer* renderer, SdlTextEngine& text);
  /// An object that only takes snapshots.
  explicit Renderer(SdlTextEngine& text);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  /// Draws the stage into the renderer's current target: `placement`'s
  /// output rectangle gets the white stage and the tree (stage units mapped
  /// by its uniform scale), the rest of the target is cleared to black. The
  /// stage's own transform is ignored (the placement is the stage's transform).
  /// Does not present. Does nothing without an output renderer.
  void draw(const Stage& stage, const Letterbox& placement);

  /// Draws `root`'s tree over what the target already shows, with the
  /// stage's `placement` (stage units mapped by its uniform scale) and
  /// clipped to its output rectangle: for overlays that belong to no app
  /// tree, drawn after draw(). Clears nothing and draws no white stage; the
  /// root's own transform is ignored, as the stage's is in draw(). Does not
  /// present and does not change what needsRedraw() compares against.
  /// Does nothing without an output renderer or with an empty placement.
  void drawOver(const DisplayObject& root, const Letterbox& placement);

  /// Same as draw() with the show-all placement for the renderer's output size.
  /// Returns that placement (for mapping pointer positions).
  Letterbox draw(const Stage& stage);

  /// Whether a draw() with this placement would differ from the last one:
  /// something in any display tree changed, or the placement did. Lets a loop
  /// skip drawing and presenting when nothing moved.
  bool needsRedraw(const Letterbox& placement) const;

  /// Draws `root` with its whole tree into a `width` x `height` image over
  /// opaque white, at one pixel per unit, with smoothing, clipped to
  /// (0, 0, width, height). The root is drawn in its own space: its own
  /// position, scale, alpha and visibility are not applied (its children's
  /// are). Uses a software renderer of its own, so it works without a window
  /// and leaves the output renderer's target untouched. An empty size gives
  /// an empty image.
  Image snapshot(const DisplayObject& root, int width, int height);

  /// Writes `image` as a PNG file. Returns false (and logs why) when the image
  /// is empty or the file cannot be written. Never throws.
  static bool savePng(const Image& image, const std::string& path);

  /// What the caches hold and how often they were filled, for tests and
  /// benchmarks; the snapshot painter's caches are counted in.
  struct CacheStats {
    size_t textTextures = 0, shapeTextures = 0, bitmapTextures = 0;
    uint64_t textBuilds = 0, shapeBuilds = 0, bitmapLoads = 0;
  };
  CacheStats cacheStats() const;

 private:
  struct Texture;
  struct MaskBands;
  struct Offscreen;
  struct Frame;

  void drawRoot(const DisplayObject& root, const Transform& rootToPixels, const SDL_Rect& clip);
  void drawObject(const DisplayObject& object, const Frame& frame, const Transform& parentToPixels,
                  double parentAlpha, const SDL_Rect& clip);
  void drawContent(const DisplayObject& object, const Frame& frame, const Transform& toPixels, double alpha,
                   const SDL_Rect& clip);
  void drawShape(const Shape& shape, const Transform& toPixels, double alpha, const SDL_Rect& clip);
  void drawShapeItem(const ShapeItem& item, const Transform& toPixels, double alpha, const SDL_Rect& clip,
                     bool stroke);
  Texture& shapeTexture(const ShapeTile& tile, uint32_t rgb);
  void copyRoundRect(const Texture& tex, const ShapeTile& tile, const SDL_Rect& dst, uint32_t rgb, double alpha,
                     const SDL_Rect& clip);
  void setFillColor(uint32_t rgb, double alpha);
  void drawBitmap(const Bitmap& bitmap, const Transform& toPixels, double alpha, const SDL_Rect& clip);
  void drawText(const TextField& field, const Transform& toPixels, double alpha, const SDL_Rect& clip);
  Texture& textTexture(const TextField& field, double scale);
  void drawCaret(const TextField& field, const Transform& toPixels, double alpha, const SDL_Rect& clip);
  void drawSelection(const TextField& field, const Transform& toPixels, double alpha, const SDL_Rect& clip);
  const std::vector<SDL_Rect>& maskClips(const DisplayObject& mask, const Frame& frame, const SDL_Rect& clip);
  void setClip(const SDL_Rect& clip);
  void endFrame();

  SDL_Renderer* renderer_ = nullptr;
  SdlTextEngine& text_;
  uint64_t frame_ = 0;
  SDL_Rect currentClip_{0, 0, -1, -1};
  std::unordered_map<std::string, std::unique_ptr<Texture>> textTextures_;
  std::unordered_map<std::string, std::unique_ptr<Texture>> shapeTextures_;
  std::unordered_map<std::string, std::unique_ptr<Texture>> bitmapTextures_;
  std::unordered_map<const DisplayObject*, std::unique_ptr<MaskBands>> masks_;
  CacheStats stats_;
  uint64_t drawnChangeCounter_ = ~uint64_t{0};
  Rect drawnOutput_;
  double drawnScale_ = 0;
  std::unique_ptr<Offscreen> offscreen_;
};

}  // namespace rt
