#pragma once
#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/display/TextField.h"
#include "platform/render/FontCatalog.h"
#include "platform/render/Surface.h"
#include "platform/render/TextRuns.h"

typedef struct _TTF_Font TTF_Font;  // NOLINT(bugprone-reserved-identifier): SDL_ttf's own name for it

namespace rt {

struct LineRange;

/// Shapes and draws text with SDL_ttf and HarfBuzz.
///
/// Mixed text is split into runs by script and by the font that has the
/// glyphs: the field's own family first, then Noto Sans (Latin and digits),
/// Noto Sans Devanagari (Hindi) and Amiri (Arabic). Each run is shaped with its
/// script and direction set, and the runs of a line are put in visual order
/// by a small bidirectional pass (Arabic runs right to left, Latin and number
/// runs left to right inside them) and lined up on one baseline.
///
/// Layout rules: lines break at line feeds (and, in multiline fields, at
/// spaces to fit the box width); line i's box starts at i x size x lineSpacing
/// and the main font's ascent and descent are centred in it. Line breaks are
/// decided in stage units, so they do not change with the output scale.
/// Alignment: Center and Right are taken as written; Left, the default, means
/// the start of the line, which is the right edge in a right-to-left paragraph.
/// A paragraph is right to left when the style says so or when its first
/// strong letter is Arabic.
///
/// A font is tried before it is used: one that cannot be opened, or that maps
/// a basic letter of its script to an empty or unloadable glyph (a file
/// damaged or cut short), is named once and not used again. A script whose
/// own family is missing or unusable is drawn with another installed family
/// that covers its language (fontconfig's ":lang=ar", ":lang=hi", ":lang=en"),
/// or, when there is none, with whatever font is left, which is said once.
///
/// The character classes, directions and run cutting (TextRuns.h) and the
/// paragraphs and line breaking (TextLines.h) know no font; this class brings
/// the fonts, measures, shapes and draws.
class SdlTextEngine : public TextEngine {
 public:
  /// Starts SDL_ttf (reference counted by SDL_ttf itself).
  SdlTextEngine();
  ~SdlTextEngine() override;
  SdlTextEngine(const SdlTextEngine&) = delete;
  SdlTextEngine& operator=(const SdlTextEngine&) = delete;

  /// Size of the laid-out text in stage units (width of the widest line,
  /// height = lines x size x lineSpacing). Wraps at `wrapWidth` when the style
  /// is multiline and wrapWidth > 0. Empty text measures 0 x 0. Results are cached.
  Rect measure(const TextStyle& style, const std::string& text, double wrapWidth) override;
  /// Fonts opened so far: one for each face drawn with, whatever its sizes.
  uint64_t fontsOpened() const { return fontsOpened_; }

  /// Whether fontconfig has a font of exactly this family, and it can be used.
  bool hasFont(const std::string& family) override;

  /// Shaped text in pixels: white ink whose alpha is the coverage (the
  /// caller tints it with the style's colour), cropped to the ink, and where
  /// the text box's top-left corner lies relative to the image (may be
  /// outside it). Ink may reach a little beyond the box on every side, so
  /// vowel marks and overhangs that stick out of their line are kept; ink
  /// further out is cut.
  struct TextImage {
    SurfacePtr surface;
    int boxX = 0, boxY = 0;
    explicit operator bool() const { return surface != nullptr; }
  };

  /// Draws `text` for a box of boxWidth x boxHeight stage units at `scale`
  /// pixels per unit (font size style.size x scale). Multiline styles wrap at
  /// boxWidth. Returns an empty image when there is nothing to draw (empty
  /// text or box, no usable font). Never throws; a missing or unusable family
  /// is reported once and its text drawn with the fonts of its scripts.
  TextImage render(const TextStyle& style, const std::string& text, double boxWidth, double boxHeight, double scale);

  /// One run of a laid-out line: its text, the family that shapes it, its
  /// direction, and where it sits on the line (stage units from the line's
  /// left end, before alignment).
  struct PlacedRun {
    std::string text;
    std::string family;
    bool rightToLeft = false;
    double x = 0, width = 0;
  };
  /// The runs of every line in visual order, left to right: what render()
  /// draws, for layout checks and tests. Same wrapping rule as measure().
  std::vector<std::vector<PlacedRun>> placedRuns(const TextStyle& style, const std::string& text, double wrapWidth);

  /// Every font problem met, one message each, in the order met (each also
  /// logged once): a family asked for and not installed (naming the Debian
  /// package to install, see FontCatalog::missingMessage); a font that cannot
  /// be used (family, file and what failed); a script drawn with a stand-in
  /// family; a script no installed font can draw.
  const std::vector<std::string>& problems() const { return problems_; }

  FontCatalog& catalog() { return catalog_; }

 private:
  struct Face;
  struct Run;
  struct Line;
  struct Layout;

  const Face* face(const std::string& family, bool bold, bool reportMissing);
  std::unique_ptr<Face> makeFace(const std::string& family, bool bold);
  std::string problemOf(const Face& face);
  const Face* scriptFace(TextScript script, bool bold);
  bool covers(const Face& face, TextScript script);
  void reportOnce(const std::string& key, const std::string& message);
  struct OpenFont {
    TTF_Font* font = nullptr;
    int quarters = 0;  ///< the size it is set to, in quarter pixels
  };
  /// The face's font set to `pixelSize`. The pointer stays valid for the
  /// engine's life, but its size is the last one asked for.
  TTF_Font* font(const Face& face, double pixelSize);
  /// The face's font at whatever size it has, for what no size changes (which letters it maps).
  TTF_Font* fontAtAnySize(const Face& face);
  OpenFont* openFont(const Face& face);
  std::shared_ptr<const Layout> layout(const TextStyle& style, const std::string& text, double wrapWidth);
  std::shared_ptr<Layout> buildLayout(const TextStyle& style, const std::string& text, double wrapWidth);
  std::vector<Run> runsOf(const std::u32string& paragraph, size_t index, bool rightToLeft,
                          const std::vector<const Face*>& faces);
  Line lineOf(const Layout& layout, size_t paragraph, LineRange range, double measurePx);
  double pieceWidth(const Layout& layout, const Run& run, size_t begin, size_t end, double pixelSize);
  void prepare(TTF_Font* font, const Run& run);
  static std::vector<const Run*> inVisualOrder(const Line& line);
  int baselineOf(TTF_Font* font, const Run& run, const std::string& utf8, const SDL_Surface* ink);
  bool drawLine(SDL_Surface& target, const Layout& layout, const Line& line, TextAlign align, double pixelSize,
                int boxLeft, int boxWidth, double baseline);
  static TextImage croppedToInk(SDL_Surface& target, int boxX, int boxY);

  FontCatalog catalog_;
  bool ttfStarted_ = false;
  std::map<std::pair<std::string, bool>, std::unique_ptr<Face>> faces_;
  /// Open fonts by file and face index (twice, plus one when emboldened).
  std::map<std::pair<std::string, int>, OpenFont> fonts_;
  uint64_t fontsOpened_ = 0;
  /// Font files SDL_ttf could not open, never tried again.
  std::set<std::string> unopenable_;
  /// What was found wrong with each face tried ("" when usable), by file and index.
  std::map<std::string, std::string> checked_;
  /// The face chosen for each script (by TextScript and boldness); null when none can draw it.
  std::map<std::pair<int, bool>, const Face*> scriptFaces_;
  /// Each font file read whole once, for every size opened from it: FreeType
  /// reading through a file seeks and reads for every glyph it loads. Kept
  /// for the engine's life, as open fonts read from them.
  std::map<std::string, std::vector<unsigned char>> fontFiles_;
  const std::vector<unsigned char>* fontFile(const std::string& file);
  std::unordered_map<std::string, std::shared_ptr<const Layout>> layouts_;
  std::set<std::string> reported_;
  std::vector<std::string> problems_;
};

}  // namespace rt
