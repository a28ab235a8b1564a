#include "platform/render/SdlTextEngineParts.h"

namespace rt {

using namespace text_engine;

SdlTextEngine::SdlTextEngine() {
  if (TTF_Init() == 0) {
    ttfStarted_ = true;
  } else {
    logError(std::string("text: SDL_ttf could not start: ") + TTF_GetError());
  }
}

SdlTextEngine::~SdlTextEngine() {
  for (auto& [key, open] : fonts_) TTF_CloseFont(open.font);
  fonts_.clear();
  if (ttfStarted_) TTF_Quit();
}

void SdlTextEngine::prepare(TTF_Font* f, const Run& run) {
  // SDL_ttf keeps one script and direction per font; both are needed for
  // Arabic (joining and order) and the script for Devanagari (conjuncts).
  const char* tag = run.script == TextScript::Arabic ? "Arab" : run.script == TextScript::Devanagari ? "Deva" : "Latn";
  TTF_SetFontScriptName(f, tag);
  TTF_SetFontDirection(f, (run.level & 1) ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
}

double SdlTextEngine::pieceWidth(const Layout& layout, const Run& run, size_t begin, size_t end, double pixelSize) {
  if (begin >= end || !run.face) return 0;
  TTF_Font* f = font(*run.face, pixelSize);
  if (!f) return 0;
  prepare(f, run);
  std::string utf8 = encodeUtf8(layout.paragraphs[run.paragraph], begin, end);
  int w = 0, h = 0;
  if (TTF_SizeUTF8(f, utf8.c_str(), &w, &h) != 0) {
    reportOnce("unshaped " + fileKey(run.face->file), "font \"" + run.face->family + "\" (" + run.face->file.file +
                                                          ") cannot shape \"" + utf8 + "\": " + TTF_GetError());
    return 0;
  }
  return w;
}

std::vector<SdlTextEngine::Run> SdlTextEngine::runsOf(const std::u32string& paragraph, size_t index, bool rightToLeft,
                                                      const std::vector<const Face*>& faces) {
  // Fonts go to the run splitter as ids: the first slot that holds a face
  // names it, so a face serving two slots is one font there.
  auto idOf = [&](size_t slot) -> int {
    if (!faces[slot]) return -1;
    return static_cast<int>(std::find(faces.begin(), faces.end(), faces[slot]) - faces.begin());
  };
  RunFonts fonts;
  fonts.own = idOf(0);
  fonts.latin = idOf(1);
  fonts.devanagari = idOf(2);
  fonts.arabic = idOf(3);
  fonts.provides = [&](int id, char32_t c) {
    TTF_Font* f = fontAtAnySize(*faces[id]);
    return f && TTF_GlyphIsProvided32(f, c);
  };
  std::vector<Run> runs;
  for (const TextRun& piece : splitRuns(paragraph, rightToLeft, fonts)) {
    Run run;
    run.paragraph = index;
    run.begin = piece.begin;
    run.end = piece.end;
    run.face = piece.font >= 0 ? faces[piece.font] : nullptr;
    run.script = piece.script;
    run.level = piece.level;
    runs.push_back(run);
  }
  return runs;
}

SdlTextEngine::Line SdlTextEngine::lineOf(const Layout& layout, size_t paragraph, LineRange range, double measurePx) {
  Line line;
  line.paragraph = paragraph;
  for (const Run& r : layout.runs[paragraph]) {
    size_t rb = std::max(range.begin, r.begin), re = std::min(range.end, r.end);
    if (rb >= re) continue;
    Run piece = r;
    piece.begin = rb;
    piece.end = re;
    line.runs.push_back(piece);
    line.width += pieceWidth(layout, piece, rb, re, measurePx);
  }
  line.width /= kMeasureScale;
  return line;
}

std::shared_ptr<SdlTextEngine::Layout> SdlTextEngine::buildLayout(const TextStyle& style, const std::string& text,
                                                                  double wrapWidth) {
  auto layout = std::make_shared<Layout>();
  std::vector<const Face*> faces = {face(style.font, style.bold, true), scriptFace(TextScript::Latin, style.bold),
                                    scriptFace(TextScript::Devanagari, style.bold),
                                    scriptFace(TextScript::Arabic, style.bold)};
  if (!faces[0]) faces[0] = faces[1];
  // The main font sets the lines' ascent and descent: any installed one will do.
  for (const Face* f : faces)
    if (!layout->primary) layout->primary = f;
  layout->paragraphs = splitParagraphs(decodeUtf8(text));

  const double measurePx = style.size * kMeasureScale;
  // Lines are broken in measuring pixels, so they do not change with the output scale.
  const double wrapPx = style.multiline && wrapWidth > 0 ? wrapWidth * kMeasureScale : 0;
  layout->runs.resize(layout->paragraphs.size());
  layout->rightToLeft.resize(layout->paragraphs.size());
  for (size_t p = 0; p < layout->paragraphs.size(); ++p) {
    const std::u32string& para = layout->paragraphs[p];
    bool rtl = style.direction == TextDirection::RightToLeft || startsRightToLeft(para);
    layout->rightToLeft[p] = rtl;
    layout->runs[p] = runsOf(para, p, rtl, faces);
    auto width = [&](size_t b, size_t e) {
      double w = 0;
      for (const Run& r : layout->runs[p]) {
        size_t rb = std::max(b, r.begin), re = std::min(e, r.end);
        if (rb < re) w += pieceWidth(*layout, r, rb, re, measurePx);
      }
      return w;
    };
    for (LineRange range : breakLines(para, wrapPx, width))
      layout->lines.push_back(lineOf(*layout, p, range, measurePx));
  }

  for (const Line& line : layout->lines) layout->width = std::max(layout->width, line.width);
  layout->height = layout->lines.empty() ? 0 : double(layout->lines.size()) * style.size * style.lineSpacing;
  if (layout->width <= 0 && layout->lines.size() == 1 && layout->lines[0].runs.empty()) layout->height = 0;
  return layout;
}

std::shared_ptr<const SdlTextEngine::Layout> SdlTextEngine::layout(const TextStyle& style, const std::string& text,
                                                                   double wrapWidth) {
  std::string key = layoutKey(style, text, wrapWidth);
  auto it = layouts_.find(key);
  if (it != layouts_.end()) return it->second;
  if (layouts_.size() >= kMaxLayouts) layouts_.clear();
  std::shared_ptr<const Layout> built = buildLayout(style, text, wrapWidth);
  layouts_.emplace(std::move(key), built);
  return built;
}

Rect SdlTextEngine::measure(const TextStyle& style, const std::string& text, double wrapWidth) {
  if (text.empty() || style.size <= 0) return {};
  auto l = layout(style, text, wrapWidth);
  return {0, 0, l->width, l->height};
}

std::vector<const SdlTextEngine::Run*> SdlTextEngine::inVisualOrder(const Line& line) {
  std::vector<int> levels;
  levels.reserve(line.runs.size());
  for (const Run& r : line.runs) levels.push_back(r.level);
  std::vector<const Run*> order;
  order.reserve(line.runs.size());
  for (size_t index : visualOrder(levels)) order.push_back(&line.runs[index]);
  return order;
}

std::vector<std::vector<SdlTextEngine::PlacedRun>> SdlTextEngine::placedRuns(const TextStyle& style,
                                                                             const std::string& text,
                                                                             double wrapWidth) {
  std::vector<std::vector<PlacedRun>> out;
  if (text.empty() || style.size <= 0) return out;
  auto l = layout(style, text, wrapWidth);
  const double px = style.size * kMeasureScale;
  for (const Line& line : l->lines) {
    std::vector<PlacedRun> placed;
    double x = 0;
    for (const Run* r : inVisualOrder(line)) {
      PlacedRun p;
      p.text = encodeUtf8(l->paragraphs[line.paragraph], r->begin, r->end);
      p.family = r->face ? r->face->family : "";
      p.rightToLeft = (r->level & 1) != 0;
      p.x = x;
      p.width = pieceWidth(*l, *r, r->begin, r->end, px) / kMeasureScale;
      x += p.width;
      placed.push_back(std::move(p));
    }
    out.push_back(std::move(placed));
  }
  return out;
}

int SdlTextEngine::baselineOf(TTF_Font* f, const Run& run, const std::string& utf8, const SDL_Surface* ink) {
  // SDL_ttf puts the font's ascent line at the top of the image unless a
  // glyph (a vowel mark, a deep descender) reaches beyond the font's ascent or
  // descent; then the image grows on that side and the baseline moves down by
  // what stuck out above. Which side grew shows in the ink: a glyph that
  // caused growth touches that edge of the image.
  const int ascent = TTF_FontAscent(f), height = TTF_FontHeight(f);
  const int extra = ink->h - height;
  if (extra <= 0) return ascent;
  int top = -1, bottom = -1;
  for (int y = 0; y < ink->h; ++y) {
    auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(ink->pixels) + ptrdiff_t(y) * ink->pitch);
    for (int x = 0; x < ink->w; ++x) {
      if (row[x] >> 24) {
        if (top < 0) top = y;
        bottom = y;
        break;
      }
    }
  }
  if (top < 0) return ascent;
  const bool touchesTop = top <= 1, touchesBottom = bottom >= ink->h - 2;
  if (!touchesTop) return ascent;
  if (!touchesBottom) return ascent + extra;
  // Grown on both sides: find the baseline from a bar drawn after the run.
  // The bar fits inside the font's lines, so it does not move the baseline,
  // and the spaces keep it clear of the run, even of a final letter's long tail.
  const SDL_Color white{255, 255, 255, 255};
  if (!TTF_GlyphIsProvided32(f, '|')) return ascent + extra / 2;
  SurfacePtr bar(TTF_RenderUTF8_Blended(f, "|", white));
  std::string probeText = utf8 + "      |";
  SurfacePtr probe(TTF_RenderUTF8_Blended(f, probeText.c_str(), white));
  if (!bar || !probe || bar->h != height) return ascent + extra / 2;
  auto firstInkRow = [](const SDL_Surface* s, int x0, int x1) {
    for (int y = 0; y < s->h; ++y) {
      auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + ptrdiff_t(y) * s->pitch);
      for (int x = std::max(0, x0); x < std::min(s->w, x1); ++x)
        if ((row[x] >> 24) > 128) return y;
    }
    return -1;
  };
  int barTop = firstInkRow(bar.get(), 0, bar->w);
  // The bar ends the run: at the left of a right-to-left run, at the right otherwise.
  int probeTop =
      (run.level & 1) ? firstInkRow(probe.get(), 0, bar->w) : firstInkRow(probe.get(), probe->w - bar->w, probe->w);
  if (barTop < 0 || probeTop < 0) return ascent + extra / 2;
  return std::clamp(ascent + (probeTop - barTop), ascent, ascent + extra);
}

SdlTextEngine::TextImage SdlTextEngine::render(const TextStyle& style, const std::string& text, double boxWidth,
                                               double boxHeight, double scale) {
  TextImage image;
  if (text.empty() || style.size <= 0 || scale <= 0) return image;
  const int w = static_cast<int>(std::ceil(boxWidth * scale - 1e-6));
  const int h = static_cast<int>(std::ceil(boxHeight * scale - 1e-6));
  if (w <= 0 || h <= 0 || w > 8192 || h > 8192) return image;
  auto l = layout(style, text, boxWidth);
  if (!l->primary || l->lines.empty()) return image;

  const double px = style.size * scale;
  TTF_Font* mainFont = font(*l->primary, px);
  if (!mainFont) return image;
  // Room around the box for marks above the first line, descenders below
  // the last and overhangs at the ends.
  const int marginX = static_cast<int>(std::ceil(px * 0.25)), marginY = static_cast<int>(std::ceil(px * 0.6));
  SurfacePtr target(SDL_CreateRGBSurfaceWithFormat(0, w + 2 * marginX, h + 2 * marginY, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!target) return image;
  // White with no coverage, so blending white ink keeps the colour white and
  // only the alpha carries the glyph shapes.
  SDL_FillRect(target.get(), nullptr, SDL_MapRGBA(target->format, 255, 255, 255, 0));

  // Each line's box is size x lineSpacing high with the main font's ascent
  // and descent centred in it, the same split for every line. Fonts made for
  // stacked vowel marks declare very tall lines (Amiri Quran: 1.8 em above
  // the baseline); capping the metrics keeps their letters level with others.
  const double lineAdvance = px * style.lineSpacing;
  const double ascent = std::min<double>(TTF_FontAscent(mainFont), 1.1 * px);
  const double descent = std::min<double>(-TTF_FontDescent(mainFont), 0.5 * px);
  const double baselineInLine = (lineAdvance - (ascent + descent)) / 2 + ascent;
  bool inked = false;
  for (size_t index = 0; index < l->lines.size(); ++index) {
    const double baseline = marginY + double(index) * lineAdvance + baselineInLine;
    if (baseline - 2 * px > target->h) break;
    const Line& line = l->lines[index];
    TextAlign align = style.align;
    if (align == TextAlign::Left && l->rightToLeft[line.paragraph]) align = TextAlign::Right;
    if (drawLine(*target, *l, line, align, px, marginX, w, baseline)) inked = true;
  }
  if (!inked) return image;
  return croppedToInk(*target, marginX, marginY);
}

bool SdlTextEngine::drawLine(SDL_Surface& target, const Layout& l, const Line& line, TextAlign align, double px,
                             int boxLeft, int boxWidth, double baseline) {
  if (line.runs.empty()) return false;
  std::vector<const Run*> order = inVisualOrder(line);
  std::vector<double> widths;
  double lineWidth = 0;
  for (const Run* r : order) {
    widths.push_back(pieceWidth(l, *r, r->begin, r->end, px));
    lineWidth += widths.back();
  }
  double x = boxLeft + (align == TextAlign::Left    ? 0
                        : align == TextAlign::Right ? boxWidth - lineWidth
                                                    : (boxWidth - lineWidth) / 2);
  const std::u32string& para = l.paragraphs[line.paragraph];
  const SDL_Color white{255, 255, 255, 255};
  bool inked = false;
  for (size_t k = 0; k < order.size(); ++k) {
    const Run& r = *order[k];
    bool blank = std::all_of(para.begin() + ptrdiff_t(r.begin), para.begin() + ptrdiff_t(r.end),
                             [](char32_t c) { return isBlank(c); });
    TTF_Font* f = blank || !r.face ? nullptr : font(*r.face, px);
    if (f) {
      prepare(f, r);
      std::string utf8 = encodeUtf8(para, r.begin, r.end);
      SurfacePtr ink(TTF_RenderUTF8_Blended(f, utf8.c_str(), white));
      if (!ink)
        reportOnce("undrawn " + fileKey(r.face->file), "font \"" + r.face->family + "\" (" + r.face->file.file +
                                                           ") cannot draw \"" + utf8 + "\": " + TTF_GetError());
      if (ink) {
        int runBaseline = baselineOf(f, r, utf8, ink.get());
        SDL_Rect dst{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(baseline)) - runBaseline, ink->w,
                     ink->h};
        SDL_SetSurfaceBlendMode(ink.get(), SDL_BLENDMODE_BLEND);
        SDL_BlitSurface(ink.get(), nullptr, &target, &dst);
        inked = true;
      }
    }
    x += widths[k];
  }
  return inked;
}

SdlTextEngine::TextImage SdlTextEngine::croppedToInk(SDL_Surface& target, int boxX, int boxY) {
  // Every pixel drawn later is blended, so transparent margins would cost as
  // much as letters.
  TextImage image;
  int left = target.w, right = -1, top = target.h, bottom = -1;
  for (int y = 0; y < target.h; ++y) {
    auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(target.pixels) + ptrdiff_t(y) * target.pitch);
    int first = -1, last = -1;
    for (int x = 0; x < target.w; ++x)
      if (row[x] >> 24) {
        if (first < 0) first = x;
        last = x;
      }
    if (first < 0) continue;
    left = std::min(left, first);
    right = std::max(right, last);
    top = std::min(top, y);
    bottom = y;
  }
  if (right < left) return image;
  SurfacePtr cropped(
      SDL_CreateRGBSurfaceWithFormat(0, right - left + 1, bottom - top + 1, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!cropped) return image;
  SDL_Rect source{left, top, right - left + 1, bottom - top + 1};
  SDL_SetSurfaceBlendMode(&target, SDL_BLENDMODE_NONE);
  SDL_BlitSurface(&target, &source, cropped.get(), nullptr);
  image.surface = std::move(cropped);
  image.boxX = boxX - left;
  image.boxY = boxY - top;
  return image;
}

}  // namespace rt
