#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/base/ColorScheme.h"
#include "platform/base/Geometry.h"
#include "platform/display/DamageTracker.h"
#include "platform/display/DisplayObject.h"
#include "platform/render/Letterbox.h"
#include "platform/render/LruCache.h"
#include "platform/render/SdlTextEngine.h"
#include "platform/render/ShapeRaster.h"
#include "platform/render/Surface.h"
#include "platform/services/Services.h"

namespace rt {

class Bitmap;
class Shape;
class Stage;
class TextField;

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
/// Only what changed is drawn again. The renderer keeps the last picture
/// (in the target itself, or in a texture of its own when the target is a
/// window whose pixels a present discards) and a DamageTracker's notes of
/// what it showed; a draw repaints only the areas whose leaves changed,
/// each over the white stage with everything that lies there, clipped to
/// it, so a partial draw gives the pixels a whole one would. A draw after
/// another placement, another stage or invalidate() repaints everything.
///
/// Drawing: a rounded rectangle or a stroke is its four anti-aliased corners
/// copied from a small texture, its straight edges as one-pixel lines of
/// plain colour at the edge's coverage, and a plain fill inside; ellipses
/// and items too small to split are one texture. Pictures are scaled once
/// to the size they are drawn at, so every copy is one to one and clipping
/// never shifts them. What a later opaque fill of the same shape paints over
/// (a shadow under a button's face) is left out, and an area whose first
/// art is an opaque rectangle over all of it gets no white under it: the
/// pixels are the same, the work is not.
///
/// Caching: corner and ellipse textures (by geometry and colour; every
/// rectangle with the same corners shares one), shaped text (by text,
/// style, colour, box and pixel scale) and scaled pictures (by path and
/// size) are reused across frames and objects; opacity is applied when
/// drawing, so fades rebuild nothing. Plain fills are copies of a small
/// tile of their colour, which the software renderer does several times
/// faster than a fill. Each cache is bounded by the bytes its textures hold
/// and drops the least recently used first.
class Renderer {
 public:
  /// What becomes of the target's pixels between draws.
  enum class TargetPixels {
    /// A window's back buffer: a present discards them, so the picture is
    /// kept in a texture of the renderer's own and copied out every draw.
    LostOnPresent,
    /// A surface (or anything else that keeps them until drawn over).
    Kept,
  };

  /// Byte budgets of the texture caches. The shipped book's 64 pages draw
  /// 30 MB of text at the phone's size, half a megabyte a page: sixteen keep
  /// the last thirty pages or so, so that paging back through a chapter
  /// shapes nothing again, and the whole process stays under 100 MB.
  struct CacheBudget {
    size_t textBytes = 16u << 20;
    size_t shapeBytes = 4u << 20;
    size_t bitmapBytes = 16u << 20;
  };

  /// Draws with `renderer` (not owned; it must outlive this object).
  /// `renderer` may be null for an object that only takes snapshots.
  Renderer(SDL_Renderer* renderer, SdlTextEngine& text, TargetPixels target = TargetPixels::LostOnPresent);
  /// An object that only takes snapshots.
  explicit Renderer(SdlTextEngine& text);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  /// Brings the renderer's current target up to date with the stage:
  /// `placement`'s output rectangle gets the white stage and the tree (stage
  /// units mapped by its uniform scale), the rest of the target is black.
  /// Repaints only what changed since the last draw (see the class comment).
  /// The stage's own transform is ignored (the placement is the stage's
  /// transform). Does not present. Does nothing without an output renderer.
  void draw(const Stage& stage, const Letterbox& placement);

  /// Draws `root`'s tree over what the target already shows, with the
  /// stage's `placement` (stage units mapped by its uniform scale) and
  /// clipped to its output rectangle: for overlays that belong to no app
  /// tree, drawn after draw(). Clears nothing and draws no white stage; the
  /// root's own transform is ignored, as the stage's is in draw(). Does not
  /// present. On a target that keeps its pixels, the next draw() repaints
  /// everything, since the overlay is now part of them. Does nothing without
  /// an output renderer or with an empty placement.
  void drawOver(const DisplayObject& root, const Letterbox& placement);

  /// Same as draw() with the show-all placement for the renderer's output size.
  /// Returns that placement (for mapping pointer positions).
  Letterbox draw(const Stage& stage);

  /// Whether a draw() of `stage` with this placement would change a pixel:
  /// a drawn leaf changed since the last draw, or the stage or the placement
  /// is another, or invalidate() was called. `overlay` is the tree the
  /// caller draws with drawOver() after draw(), or null for none: its coming,
  /// going or changing needs a redraw too. Lets a loop skip drawing and
  /// presenting when nothing moved. Walks the trees only when something in
  /// a display tree was marked changed since it last looked.
  bool needsRedraw(const Stage& stage, const Letterbox& placement, const DisplayObject* overlay = nullptr);

  /// The target's pixels are stale (a window's targets were reset, or
  /// something else drew on it): the next draw repaints everything.
  void invalidate();

  /// Draws `root` with its whole tree into a `width` x `height` image over
  /// opaque white, at one pixel per unit, with smoothing, clipped to
  /// (0, 0, width, height). The root is drawn in its own space: its own
  /// position, scale, alpha and visibility are not applied (its children's
  /// are). Uses a software renderer of its own, so it works without a window
  /// and leaves the output renderer's target untouched; a snapshot of the
  /// same root at the same size repaints only what changed since the last.
  /// An empty size gives an empty image.
  Image snapshot(const DisplayObject& root, int width, int height);

  /// Writes `image` as a PNG file. Returns false (and logs why) when the image
  /// is empty or the file cannot be written. Never throws.
  static bool savePng(const Image& image, const std::string& path);

  /// New budgets for the texture caches (the snapshot painter's too); what
  /// is over them is dropped at once.
  void setCacheBudget(const CacheBudget& budget);

  /// What the caches hold and how often they were filled, and how draws
  /// went, for tests and benchmarks; the snapshot painter's are counted in.
  struct CacheStats {
    size_t textTextures = 0, shapeTextures = 0, bitmapTextures = 0;
    size_t textBytes = 0, shapeBytes = 0, bitmapBytes = 0;
    size_t fillTiles = 0, fillTileBytes = 0;  ///< plain tiles fills are copied from
    uint64_t textBuilds = 0, shapeBuilds = 0, bitmapLoads = 0;
    uint64_t evictions = 0;
    uint64_t wholeRepaints = 0, partialRepaints = 0;
  };
  CacheStats cacheStats() const;

 private:
  struct Texture;
  struct MaskBands;
  struct Offscreen;
  struct Frame;
  using TextureCache = LruCache<std::unique_ptr<Texture>>;

  /// The scheme `root` is drawn in: its stage's (light off any stage).
  static ColorScheme schemeOf(const DisplayObject& root);

  /// Whether to look at the tree only after something was marked changed.
  enum class Look { WhenMarked, Always };
  bool pictureMatches(const DisplayObject& root, const Letterbox& placement) const;
  void takeDamage(const DisplayObject& root, Look look);
  DamageTracker::Damage damageSinceLastPaint(const DisplayObject& root, bool whole, Look look);
  void repaint(const DisplayObject& root, const Transform& rootToPixels, const SDL_Rect& area,
               const DamageTracker::Damage& damage);
  /// Whether the first thing drawn in a subtree paints `area` over outright.
  enum class Cover { Covers, Not, NothingDrawn };
  Cover firstLeafCovers(const DisplayObject& object, const Transform& toPixels, double alpha,
                        const SDL_Rect& area) const;
  bool beginCanvas(int width, int height);
  void endCanvas();
  void resetClip();
  void drawRoot(const DisplayObject& root, const Transform& rootToPixels, const SDL_Rect& clip);
  void drawObject(const DisplayObject& object, const Frame& frame, const Transform& parentToPixels, double parentAlpha,
                  const SDL_Rect& clip);
  void drawContent(const DisplayObject& object, const Frame& frame, const Transform& toPixels, double alpha,
                   const SDL_Rect& clip);
  void drawShape(const Shape& shape, const Transform& toPixels, double alpha, const SDL_Rect& clip);
  /// `hidden`: output pixels that later opaque fills of the same shape replace, left undrawn.
  void drawShapeItem(const ShapeItem& item, const Transform& toPixels, double alpha, const SDL_Rect& clip, bool stroke,
                     const std::vector<SDL_Rect>& hidden);
  void drawRoundRect(const ShapeTile& tile, const RoundRectSlices& slices, uint32_t rgb, double alpha,
                     const SDL_Rect& clip, const std::vector<SDL_Rect>& hidden);
  /// Fills `rect` (within `clip`) less the `hidden` rectangles.
  void fillVisible(const SDL_Rect& rect, uint32_t rgb, double alpha, const std::vector<SDL_Rect>& hidden,
                   const SDL_Rect& clip);
  void fillRect(const SDL_Rect& rect, uint32_t rgb, double alpha, const SDL_Rect& clip);
  /// A plain tile of the colour at the opacity, or null when it cannot be made.
  Texture* fillTile(uint32_t rgb, Uint8 opacity);
  Texture* shapeTexture(const std::string& key, SurfacePtr (*paint)(const ShapeTile&, uint32_t), const ShapeTile& tile,
                        uint32_t rgb);
  void setFillColor(uint32_t rgb, double alpha);
  void drawBitmap(const Bitmap& bitmap, const Transform& toPixels, double alpha, const SDL_Rect& clip);
  /// The picture scaled to width x height pixels; with no size, only learns its natural size.
  Texture* bitmapTexture(const Bitmap& bitmap, int width, int height);
  void drawText(const TextField& field, const Transform& toPixels, double alpha, const SDL_Rect& clip);
  Texture& textTexture(const TextField& field, double scale);
  void drawCaret(const TextField& field, const Transform& toPixels, double alpha, const SDL_Rect& clip);
  void drawSelection(const TextField& field, const Transform& toPixels, double alpha, const SDL_Rect& clip);
  const std::vector<SDL_Rect>& maskClips(const DisplayObject& mask, const Frame& frame, const SDL_Rect& clip);
  void setClip(const SDL_Rect& clip);
  void endFrame();

  SDL_Renderer* renderer_ = nullptr;
  SdlTextEngine& text_;
  TargetPixels target_;
  uint64_t frame_ = 0;
  // The scheme of the draw under way (an overlay takes the stage's), and of the picture kept.
  ColorScheme scheme_ = ColorScheme::Light;
  ColorScheme drawnScheme_ = ColorScheme::Light;
  SDL_Rect currentClip_{0, 0, -1, -1};
  TextureCache textTextures_;
  TextureCache shapeTextures_;
  TextureCache bitmapTextures_;
  TextureCache fillTiles_;
  // Natural sizes of pictures drawn without a box, and pictures that would not load (reported once).
  std::unordered_map<std::string, std::pair<int, int>> pictureSizes_;
  std::unordered_set<std::string> missingPictures_;
  std::unordered_map<const DisplayObject*, std::unique_ptr<MaskBands>> masks_;
  CacheStats stats_;

  // The picture the target (or the canvas) holds, and what it showed.
  DamageTracker tracker_;
  DamageTracker::Damage pending_;
  uint64_t seenChangeCounter_ = 0;
  const DisplayObject* drawnRoot_ = nullptr;
  bool pictureKept_ = false;
  Rect drawnOutput_;
  double drawnScale_ = 0;
  int drawnWidth_ = 0, drawnHeight_ = 0;
  // The tree last drawn over the picture, and its notes.
  const DisplayObject* overlay_ = nullptr;
  DamageTracker overlayTracker_;
  uint64_t overlaySeenCounter_ = 0;
  bool overlayChanged_ = false;
  SDL_Texture* canvas_ = nullptr;
  int canvasWidth_ = 0, canvasHeight_ = 0;
  bool canvasUnavailable_ = false;  // the renderer cannot draw into textures: every draw is whole
  std::unique_ptr<Offscreen> offscreen_;
};

}  // namespace rt
