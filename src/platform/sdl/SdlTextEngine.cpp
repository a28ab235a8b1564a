#include "platform/sdl/SdlTextEngine.h"

#include "platform/Utf8.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

namespace rt {

namespace {

// Widths for layout are taken at twice the stage size: hinting then moves
// each advance by at most a quarter of a stage unit.
constexpr double kMeasureScale = 2.0;
// Fonts are opened at quarter-pixel sizes (point size in quarters at 18 dpi).
constexpr unsigned kQuarterDpi = 18;
constexpr size_t kMaxFonts = 96;
constexpr size_t kMaxLayouts = 4096;

const char* const kLatinFamily = "Noto Sans";
const char* const kDevanagariFamily = "Noto Sans Devanagari";
const char* const kArabicFamily = "Amiri";

enum class Script { Common, Latin, Arabic, Devanagari };
// The bidirectional classes this engine tells apart.
enum class Bidi { L, R, EN, AN, NSM, N };

bool inRange(char32_t c, char32_t a, char32_t b) { return c >= a && c <= b; }

bool isArabicMark(char32_t c) {
  return inRange(c, 0x0610, 0x061A) || inRange(c, 0x064B, 0x065F) || c == 0x0670 || inRange(c, 0x06D6, 0x06DC) ||
         inRange(c, 0x06DF, 0x06E4) || inRange(c, 0x06E7, 0x06E8) || inRange(c, 0x06EA, 0x06ED) ||
         inRange(c, 0x08D3, 0x08FF);
}

bool isArabic(char32_t c) {
  return inRange(c, 0x0600, 0x06FF) || inRange(c, 0x0750, 0x077F) || inRange(c, 0x08A0, 0x08FF) ||
         inRange(c, 0xFB50, 0xFDFF) || inRange(c, 0xFE70, 0xFEFF);
}

bool isDevanagari(char32_t c) {
  return inRange(c, 0x0900, 0x097F) || inRange(c, 0xA8E0, 0xA8FF) || inRange(c, 0x1CD0, 0x1CFF);
}

// Marks and joiners that belong to the letter before them and must be shaped with it.
bool attachesToPrevious(char32_t c) {
  return isArabicMark(c) || inRange(c, 0x0300, 0x036F) || c == 0x200C || c == 0x200D ||
         inRange(c, 0xFE00, 0xFE0F) || inRange(c, 0x0900, 0x0903) || inRange(c, 0x093A, 0x094F) ||
         inRange(c, 0x0951, 0x0957) || inRange(c, 0x0962, 0x0963);
}

bool isSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x00A0 || c == 0x3000; }

Bidi bidiOf(char32_t c) {
  if (attachesToPrevious(c) && !isDevanagari(c)) return Bidi::NSM;
  if (inRange(c, 0x0660, 0x0669) || inRange(c, 0x06F0, 0x06F9)) return Bidi::AN;
  if (isArabic(c) || inRange(c, 0x0590, 0x05FF) || c == 0x200F) return Bidi::R;
  if (c >= '0' && c <= '9') return Bidi::EN;
  if (c < 0x80) return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') ? Bidi::L : Bidi::N;
  if (inRange(c, 0x0080, 0x00BF) || c == 0x00D7 || c == 0x00F7) return Bidi::N;
  if (inRange(c, 0x2000, 0x206F) && c != 0x200E) return Bidi::N;
  if (inRange(c, 0x2070, 0x2BFF) || inRange(c, 0x3000, 0x303F) || inRange(c, 0xFE10, 0xFE6F)) return Bidi::N;
  if (isDevanagari(c) && (c == 0x0964 || c == 0x0965)) return Bidi::N;
  return Bidi::L;
}

Script scriptOf(char32_t c) {
  if (isArabic(c)) return Script::Arabic;
  if (isDevanagari(c)) return Script::Devanagari;
  if (inRange(c, 0x0300, 0x036F) || c == 0x200C || c == 0x200D || inRange(c, 0xFE00, 0xFE0F)) return Script::Common;
  Bidi b = bidiOf(c);
  if (b == Bidi::N || b == Bidi::EN) return Script::Common;
  return Script::Latin;
}

std::string encodeUtf8(const std::u32string& s, size_t begin, size_t end) {
  std::string out;
  out.reserve((end - begin) * 3);
  for (size_t i = begin; i < end; ++i) appendUtf8(out, s[i] == '\t' ? U' ' : s[i]);
  return out;
}

std::string layoutKey(const TextStyle& style, const std::string& text, double wrapWidth) {
  std::string key;
  key.reserve(text.size() + style.font.size() + 64);
  key += style.font;
  key += '\x1f';
  key += std::to_string(style.size);
  key += style.bold ? 'B' : 'b';
  key += style.multiline ? 'M' : 'm';
  key += style.direction == TextDirection::RightToLeft ? 'R' : 'L';
  key += static_cast<char>('0' + static_cast<int>(style.align));
  key += std::to_string(style.lineSpacing);
  key += '\x1f';
  key += std::to_string(style.multiline ? wrapWidth : 0.0);
  key += '\x1f';
  key += text;
  return key;
}

}  // namespace

struct SdlTextEngine::Face {
  std::string family;
  FontCatalog::Face file;
  bool syntheticBold = false;
};

struct SdlTextEngine::Run {
  size_t paragraph = 0;
  size_t begin = 0, end = 0;  // code point range in the paragraph
  const Face* face = nullptr;
  Script script = Script::Common;
  int level = 0;  // bidi embedding level: odd runs are right to left
};

struct SdlTextEngine::Line {
  size_t paragraph = 0;
  std::vector<Run> runs;  // logical order, clipped to the line, trailing spaces dropped
  double width = 0;       // stage units
};

struct SdlTextEngine::Layout {
  std::vector<std::u32string> paragraphs;
  std::vector<std::vector<Run>> runs;
  std::vector<bool> rightToLeft;
  std::vector<Line> lines;
  const Face* primary = nullptr;
  double width = 0, height = 0;
};

SdlTextEngine::SdlTextEngine() {
  if (TTF_Init() == 0) {
    ttfStarted_ = true;
  } else {
    SDL_Log("text: SDL_ttf could not start: %s", TTF_GetError());
  }
}

SdlTextEngine::~SdlTextEngine() {
  for (auto& [key, f] : fonts_) TTF_CloseFont(f);
  fonts_.clear();
  if (ttfStarted_) TTF_Quit();
}

bool SdlTextEngine::hasFont(const std::string& family) { return catalog_.find(family).has_value(); }

const SdlTextEngine::Face* SdlTextEngine::face(const std::string& family, bool bold, bool reportMissing) {
  auto key = std::make_pair(family, bold);
  auto it = faces_.find(key);
  if (it != faces_.end()) return it->second.get();
  std::unique_ptr<Face> result;
  auto file = catalog_.find(family, bold);
  if (file) {
    result = std::make_unique<Face>();
    result->family = family;
    result->file = *file;
    // A family without a bold face gets SDL_ttf's emboldening instead.
    auto regular = catalog_.find(family, false);
    result->syntheticBold = bold && regular && *regular == *file;
  } else if (reportMissing && reported_.insert(family).second) {
    std::string message = FontCatalog::missingMessage(family);
    problems_.push_back(message);
    SDL_Log("text: %s", message.c_str());
  }
  const Face* raw = result.get();
  faces_.emplace(key, std::move(result));
  return raw;
}

TTF_Font* SdlTextEngine::font(const Face& face, double pixelSize) {
  if (!ttfStarted_) return nullptr;
  int quarters = std::max(4, static_cast<int>(std::lround(pixelSize * 4)));
  auto key = std::make_tuple(face.file.file, face.file.index * 2 + (face.syntheticBold ? 1 : 0), quarters);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFontIndexDPI(face.file.file.c_str(), quarters, face.file.index, kQuarterDpi, kQuarterDpi);
  if (!f) {
    SDL_Log("text: cannot open font file %s: %s", face.file.file.c_str(), TTF_GetError());
    return nullptr;
  }
  TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  TTF_SetFontKerning(f, 1);
  if (face.syntheticBold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
  fonts_.emplace(key, f);
  return f;
}

void SdlTextEngine::trimFonts() {
  // Only at the start of a public call, so no font in use can be closed.
  if (fonts_.size() < kMaxFonts) return;
  for (auto& [k, f] : fonts_) TTF_CloseFont(f);
  fonts_.clear();
}

void SdlTextEngine::prepare(TTF_Font* f, const Run& run) {
  // SDL_ttf keeps one script and direction per font; both are needed for
  // Arabic (joining and order) and the script for Devanagari (conjuncts).
  const char* tag = run.script == Script::Arabic ? "Arab" : run.script == Script::Devanagari ? "Deva" : "Latn";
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
  if (TTF_SizeUTF8(f, utf8.c_str(), &w, &h) != 0) return 0;
  return w;
}

void SdlTextEngine::splitRuns(Layout& layout, size_t paragraph, const std::vector<const Face*>& faces) {
  const std::u32string& text = layout.paragraphs[paragraph];
  const size_t n = text.size();
  std::vector<Run>& runs = layout.runs[paragraph];
  const bool rtl = layout.rightToLeft[paragraph];
  if (n == 0) return;

  // Directions: a reduced form of the bidirectional algorithm, enough for
  // Arabic with Latin words and numbers in it and for Latin or Hindi text
  // with Arabic words in it. No explicit embeddings.
  const Bidi outer = rtl ? Bidi::R : Bidi::L;
  std::vector<Bidi> types(n);
  for (size_t i = 0; i < n; ++i) types[i] = bidiOf(text[i]);
  for (size_t i = 0; i < n; ++i)
    if (types[i] == Bidi::NSM) types[i] = i == 0 ? outer : types[i - 1];
  Bidi lastStrong = outer;
  for (size_t i = 0; i < n; ++i) {
    if (types[i] == Bidi::L || types[i] == Bidi::R) lastStrong = types[i];
    // Digits after Arabic letters act as Arabic numbers; after Latin ones, as Latin.
    if (types[i] == Bidi::EN) types[i] = lastStrong == Bidi::R ? Bidi::AN : Bidi::L;
  }
  auto strongish = [](Bidi b) { return b == Bidi::AN ? Bidi::R : b; };
  for (size_t i = 0; i < n;) {
    if (types[i] != Bidi::N) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < n && types[j] == Bidi::N) ++j;
    Bidi before = i == 0 ? outer : strongish(types[i - 1]);
    Bidi after = j == n ? outer : strongish(types[j]);
    Bidi resolved = before == after ? before : outer;
    for (size_t k = i; k < j; ++k) types[k] = resolved;
    i = j;
  }
  std::vector<int> levels(n);
  for (size_t i = 0; i < n; ++i) {
    if (!rtl)
      levels[i] = types[i] == Bidi::L ? 0 : types[i] == Bidi::R ? 1 : 2;
    else
      levels[i] = types[i] == Bidi::R ? 1 : 2;
  }

  // Scripts: spaces, punctuation and digits join the script of their
  // neighbour in the same direction.
  std::vector<Script> scripts(n);
  for (size_t i = 0; i < n; ++i) scripts[i] = scriptOf(text[i]);
  for (size_t i = 1; i < n; ++i)
    if (scripts[i] == Script::Common && levels[i - 1] == levels[i]) scripts[i] = scripts[i - 1];
  for (size_t i = n - 1; i-- > 0;)
    if (scripts[i] == Script::Common && levels[i + 1] == levels[i]) scripts[i] = scripts[i + 1];

  // Fonts: the field's own face when it has the glyph, else the face for the
  // script. Marks always stay with the face of their letter.
  const Face* primary = faces[0];
  const Face* latin = faces[1];
  const Face* devanagari = faces[2];
  const Face* arabic = faces[3];
  auto provides = [&](const Face* f, char32_t c) {
    if (!f) return false;
    TTF_Font* font = this->font(*f, 16);
    return font && TTF_GlyphIsProvided32(font, c);
  };
  std::vector<const Face*> chosen(n, nullptr);
  for (size_t i = 0; i < n; ++i) {
    char32_t c = text[i];
    if (i > 0 && attachesToPrevious(c) && levels[i] == levels[i - 1]) {
      chosen[i] = chosen[i - 1];
      continue;
    }
    if (isSpace(c) || scriptOf(c) == Script::Common) {
      if (i > 0 && levels[i] == levels[i - 1] && provides(chosen[i - 1], c)) {
        chosen[i] = chosen[i - 1];
        continue;
      }
    }
    const Face* order[4] = {primary, latin, devanagari, arabic};
    if (scripts[i] == Script::Arabic) {
      order[1] = arabic;
      order[3] = latin;
    } else if (scripts[i] == Script::Devanagari) {
      order[1] = devanagari;
      order[2] = latin;
    }
    for (const Face* f : order) {
      if (provides(f, c)) {
        chosen[i] = f;
        break;
      }
    }
    if (!chosen[i]) chosen[i] = primary ? primary : latin ? latin : devanagari ? devanagari : arabic;
  }

  for (size_t i = 0; i < n;) {
    size_t j = i + 1;
    while (j < n && chosen[j] == chosen[i] && levels[j] == levels[i] && scripts[j] == scripts[i]) ++j;
    Run run;
    run.paragraph = paragraph;
    run.begin = i;
    run.end = j;
    run.face = chosen[i];
    run.script = scripts[i];
    run.level = levels[i];
    runs.push_back(run);
    i = j;
  }
}

std::shared_ptr<SdlTextEngine::Layout> SdlTextEngine::buildLayout(const TextStyle& style, const std::string& text,
                                                                  double wrapWidth) {
  auto layout = std::make_shared<Layout>();
  std::vector<const Face*> faces = {face(style.font, style.bold, true), face(kLatinFamily, style.bold, false),
                                    face(kDevanagariFamily, style.bold, false),
                                    face(kArabicFamily, style.bold, false)};
  if (!faces[1]) face(kLatinFamily, style.bold, true);
  if (!faces[0]) faces[0] = faces[1];
  layout->primary = faces[0];

  // Paragraphs end at a line feed, a carriage return or both.
  std::u32string all = decodeUtf8(text);
  std::u32string current;
  for (size_t i = 0; i < all.size(); ++i) {
    char32_t c = all[i];
    if (c == '\r' || c == '\n' || c == 0x2028 || c == 0x2029) {
      if (c == '\r' && i + 1 < all.size() && all[i + 1] == '\n') ++i;
      layout->paragraphs.push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  layout->paragraphs.push_back(std::move(current));
  if (all.empty()) layout->paragraphs.clear();

  const double measurePx = style.size * kMeasureScale;
  const bool wrap = style.multiline && wrapWidth > 0;
  const double wrapPx = wrapWidth * kMeasureScale;
  layout->runs.resize(layout->paragraphs.size());
  layout->rightToLeft.resize(layout->paragraphs.size());
  for (size_t p = 0; p < layout->paragraphs.size(); ++p) {
    const std::u32string& para = layout->paragraphs[p];
    bool rtl = style.direction == TextDirection::RightToLeft;
    for (char32_t c : para) {
      Bidi b = bidiOf(c);
      if (b == Bidi::L || b == Bidi::R) {
        rtl = rtl || b == Bidi::R;
        break;
      }
    }
    layout->rightToLeft[p] = rtl;
    splitRuns(*layout, p, faces);
    const std::vector<Run>& runs = layout->runs[p];

    auto width = [&](size_t b, size_t e) {
      double w = 0;
      for (const Run& r : runs) {
        size_t rb = std::max(b, r.begin), re = std::min(e, r.end);
        if (rb < re) w += pieceWidth(*layout, r, rb, re, measurePx);
      }
      return w;
    };
    auto emit = [&](size_t b, size_t e) {
      while (e > b && isSpace(para[e - 1])) --e;
      Line line;
      line.paragraph = p;
      for (const Run& r : runs) {
        size_t rb = std::max(b, r.begin), re = std::min(e, r.end);
        if (rb >= re) continue;
        Run piece = r;
        piece.begin = rb;
        piece.end = re;
        line.runs.push_back(piece);
        line.width += pieceWidth(*layout, piece, rb, re, measurePx);
      }
      line.width /= kMeasureScale;
      layout->lines.push_back(std::move(line));
    };

    if (!wrap) {
      emit(0, para.size());
      continue;
    }
    // Greedy filling: a word that does not fit starts a new line; a word
    // wider than the box stands alone on its line.
    size_t lineStart = 0, lineEnd = 0;
    double lineWidth = 0;
    size_t i = 0;
    while (i < para.size() && isSpace(para[i])) ++i;
    while (i < para.size()) {
      size_t wordEnd = i;
      while (wordEnd < para.size() && !isSpace(para[wordEnd])) ++wordEnd;
      size_t next = wordEnd;
      while (next < para.size() && isSpace(para[next])) ++next;
      if (lineEnd == lineStart) {
        lineWidth = width(lineStart, wordEnd);
        lineEnd = wordEnd;
      } else {
        double added = width(lineEnd, wordEnd);
        if (lineWidth + added <= wrapPx + 0.5) {
          lineWidth += added;
          lineEnd = wordEnd;
        } else {
          emit(lineStart, lineEnd);
          lineStart = i;
          lineEnd = wordEnd;
          lineWidth = width(i, wordEnd);
        }
      }
      i = next;
    }
    emit(lineStart, std::max(lineEnd, lineStart));
  }

  for (const Line& line : layout->lines) layout->width = std::max(layout->width, line.width);
  layout->height = layout->lines.empty() ? 0 : layout->lines.size() * style.size * style.lineSpacing;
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
  trimFonts();
  auto l = layout(style, text, wrapWidth);
  return {0, 0, l->width, l->height};
}

std::vector<const SdlTextEngine::Run*> SdlTextEngine::visualOrder(const Line& line) {
  // From the highest level down to the lowest odd one, reverse every stretch
  // of runs at that level or above. Runs are shaped in their own direction,
  // so reversing whole runs is enough.
  std::vector<const Run*> order;
  int highest = 0, lowestOdd = 1000;
  for (const Run& r : line.runs) {
    order.push_back(&r);
    highest = std::max(highest, r.level);
    if (r.level & 1) lowestOdd = std::min(lowestOdd, r.level);
  }
  for (int level = highest; level >= lowestOdd && level > 0; --level) {
    for (size_t i = 0; i < order.size();) {
      if (order[i]->level < level) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < order.size() && order[j]->level >= level) ++j;
      std::reverse(order.begin() + i, order.begin() + j);
      i = j;
    }
  }
  return order;
}

std::vector<std::vector<SdlTextEngine::PlacedRun>> SdlTextEngine::placedRuns(const TextStyle& style,
                                                                            const std::string& text,
                                                                            double wrapWidth) {
  std::vector<std::vector<PlacedRun>> out;
  if (text.empty() || style.size <= 0) return out;
  trimFonts();
  auto l = layout(style, text, wrapWidth);
  const double px = style.size * kMeasureScale;
  for (const Line& line : l->lines) {
    std::vector<PlacedRun> placed;
    double x = 0;
    for (const Run* r : visualOrder(line)) {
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
    auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(ink->pixels) + y * ink->pitch);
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
      auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
      for (int x = std::max(0, x0); x < std::min(s->w, x1); ++x)
        if ((row[x] >> 24) > 128) return y;
    }
    return -1;
  };
  int barTop = firstInkRow(bar.get(), 0, bar->w);
  // The bar ends the run: at the left of a right-to-left run, at the right otherwise.
  int probeTop = (run.level & 1) ? firstInkRow(probe.get(), 0, bar->w) : firstInkRow(probe.get(), probe->w - bar->w, probe->w);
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
  trimFonts();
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
  const SDL_Color white{255, 255, 255, 255};
  bool inked = false;

  for (size_t index = 0; index < l->lines.size(); ++index) {
    const Line& line = l->lines[index];
    const double baseline = marginY + index * lineAdvance + baselineInLine;
    if (baseline - 2 * px > target->h) break;
    if (line.runs.empty()) continue;

    std::vector<const Run*> order = visualOrder(line);
    std::vector<double> widths;
    double lineWidth = 0;
    for (const Run* r : order) {
      widths.push_back(pieceWidth(*l, *r, r->begin, r->end, px));
      lineWidth += widths.back();
    }
    TextAlign align = style.align;
    if (align == TextAlign::Left && l->rightToLeft[line.paragraph]) align = TextAlign::Right;
    double x = marginX +
               (align == TextAlign::Left ? 0 : align == TextAlign::Right ? w - lineWidth : (w - lineWidth) / 2);

    const std::u32string& para = l->paragraphs[line.paragraph];
    for (size_t k = 0; k < order.size(); ++k) {
      const Run& r = *order[k];
      bool blank = std::all_of(para.begin() + r.begin, para.begin() + r.end, [](char32_t c) { return isSpace(c); });
      TTF_Font* f = blank ? nullptr : font(*r.face, px);
      if (f) {
        prepare(f, r);
        std::string utf8 = encodeUtf8(para, r.begin, r.end);
        SurfacePtr ink(TTF_RenderUTF8_Blended(f, utf8.c_str(), white));
        if (ink) {
          int runBaseline = baselineOf(f, r, utf8, ink.get());
          SDL_Rect dst{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(baseline)) - runBaseline, ink->w,
                       ink->h};
          SDL_SetSurfaceBlendMode(ink.get(), SDL_BLENDMODE_BLEND);
          SDL_BlitSurface(ink.get(), nullptr, target.get(), &dst);
          inked = true;
        }
      }
      x += widths[k];
    }
  }
  if (!inked) return image;

  // Cropped to the ink: every pixel drawn later is blended, so transparent
  // margins would cost as much as letters.
  int left = target->w, right = -1, top = target->h, bottom = -1;
  for (int y = 0; y < target->h; ++y) {
    auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(target->pixels) + y * target->pitch);
    int first = -1, last = -1;
    for (int x = 0; x < target->w; ++x)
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
  SDL_SetSurfaceBlendMode(target.get(), SDL_BLENDMODE_NONE);
  SDL_BlitSurface(target.get(), &source, cropped.get(), nullptr);
  image.surface = std::move(cropped);
  image.boxX = marginX - left;
  image.boxY = marginY - top;
  return image;
}

}  // namespace rt
