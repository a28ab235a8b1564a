// Room for the marks on the book's pages. Every line of Arabic is drawn
// headless with the app's own text engine, as the renderer draws it, and its
// ink box must keep clear of the line above it, of the texts around it, of
// the rules of its table and of the face of its button; a pause sign written
// between two words must stand between them, on its own line. Checked over
// the shipped pack, and over small libraries that plant each fault.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../../tools/generate/Theme.h"
#include "catalogue/ChapterCatalogue.h"
#include "catalogue/ContentNames.h"
#include "catalogue/StripCatalogue.h"
#include "platform/base/Utf8.h"
#include "platform/content/Library.h"
#include "platform/render/SdlTextEngine.h"
#include "support/Lines.h"
#include "support/Symbols.h"

namespace {

using Kind = rt::SymbolDef::Kind;

// Lines are drawn at two pixels a unit, near a phone's 1.44, and ink is what
// covers a pixel by a fifth or more, so the faintest edge of anti-aliasing
// does not count as touching.
constexpr double kScale = 2;
constexpr int kInkAlpha = 51;
// The least room between Arabic ink and anything else, in stage units: ink
// closer than this reads as touching.
constexpr double kClearance = 2;

bool isArabicLetterOrMark(char32_t c) { return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F); }
bool hasArabic(const std::u32string& s) { return std::any_of(s.begin(), s.end(), isArabicLetterOrMark); }
bool isBlank(char32_t c) { return c == ' ' || c == 0x00A0; }
/// The small signs of the Quran's pauses, written as marks over the space after a word.
bool isPauseSign(char32_t c) { return c >= 0x06D6 && c <= 0x06DC; }

std::string utf8(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) rt::appendUtf8(out, c);
  return out;
}

/// Whether two boxes come closer than kClearance.
bool crowd(const rt::Rect& a, const rt::Rect& b) {
  return a.x < b.right() + kClearance && b.x < a.right() + kClearance && a.y < b.bottom() + kClearance &&
         b.y < a.bottom() + kClearance;
}

std::string describe(const rt::Rect& r) {
  std::ostringstream out;
  out.precision(1);
  out << std::fixed << "y " << r.y << ".." << r.bottom() << " x " << r.x << ".." << r.right();
  return out.str();
}

/// A placement's transform carried down the tree (the pack scales nothing, but a scale is honoured).
struct Place {
  double x = 0, y = 0, scale = 1;
  Place then(const rt::Transform& t) const { return {x + t.x * scale, y + t.y * scale, scale * t.scaleX}; }
  rt::Rect map(const rt::Rect& r) const {
    return {x + r.x * scale, y + r.y * scale, r.width * scale, r.height * scale};
  }
};

/// One drawn line of a text field, where its ink lies on the page.
struct InkLine {
  size_t field = 0;  ///< which text field of the page
  size_t line = 0;   ///< its line, from the top
  bool arabic = false;
  std::string text;
  rt::Rect ink;      ///< page units
  rt::Rect lineBox;  ///< the line's own box: size x lineSpacing high
};

/// The ink of `text` drawn on one line in `style` in a box `boxWidth` wide,
/// relative to the box's top-left corner, in units; nullopt when nothing is drawn.
std::optional<rt::Rect> inkOf(rt::SdlTextEngine& engine, const rt::TextStyle& style, const std::string& text,
                              double boxWidth) {
  rt::SdlTextEngine::TextImage image = engine.render(style, text, boxWidth, style.size * style.lineSpacing, kScale);
  if (!image) return std::nullopt;
  SDL_Surface* s = image.surface.get();
  int left = s->w, right = -1, top = s->h, bottom = -1;
  for (int y = 0; y < s->h; ++y) {
    auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + ptrdiff_t(y) * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if (int(row[x] >> 24) >= kInkAlpha) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  }
  if (right < left) return std::nullopt;
  return rt::Rect{(left - image.boxX) / kScale, (top - image.boxY) / kScale, (right - left + 1) / kScale,
                  (bottom - top + 1) / kScale};
}

/// The code points of each line of a laid-out text, in logical order: the
/// engine gives each line's runs, and the lines are consecutive stretches of
/// the text between the blanks and breaks where it wrapped.
std::vector<std::u32string> linesOf(rt::SdlTextEngine& engine, const rt::TextStyle& style, const std::string& text,
                                    double boxWidth, std::string& problem) {
  std::vector<std::u32string> lines;
  std::u32string all = rt::decodeUtf8(text);
  size_t at = 0;
  for (const auto& runs : engine.placedRuns(style, text, style.multiline ? boxWidth : 0)) {
    std::u32string shown;
    for (const auto& run : runs) shown += rt::decodeUtf8(run.text);
    while (at < all.size() && (isBlank(all[at]) || all[at] == '\n')) ++at;
    std::u32string line = all.substr(at, shown.size());
    at += line.size();
    std::u32string a = line, b = shown;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    if (a != b) {
      problem = "the lines of \"" + text + "\" do not follow its text";
      return {};
    }
    lines.push_back(line);
  }
  return lines;
}

/// Walks the pages of the book and reports, one line each, every place where
/// Arabic ink runs into something else.
class SpacingWalker {
 public:
  explicit SpacingWalker(const rt::Library& lib) : lib_(lib) {}

  /// How many lines of Arabic the walk drew.
  size_t arabicLines() const { return arabicLines_; }

  std::vector<std::string> run(int firstPage = 1, int lastPage = vt::kBookPageCount) {
    const rt::SymbolDef* book = lib_.symbol(std::string(vt::names::kBookSymbol));
    if (!book) return {"the pack has no book"};
    for (page_ = firstPage; page_ <= lastPage; ++page_) {
      lines_.clear();
      rules_.clear();
      fields_ = 0;
      std::vector<const rt::Placement*> list;
      for (const auto& p : book->placements)
        if (p.firstFrame <= page_ && page_ <= p.lastFrame && p.visible && p.name != "mcBookMe" &&
            !vt::findStripClass(p.symbol))
          list.push_back(&p);
      walk(list, Place{}, std::nullopt);
      check();
    }
    return problems_;
  }

 private:
  void report(const std::string& what) { problems_.push_back("page " + std::to_string(page_) + ": " + what); }

  void walk(const std::vector<const rt::Placement*>& list, const Place& at, const std::optional<rt::Rect>& face) {
    for (const rt::Placement* p : list) {
      const rt::SymbolDef* d = lib_.symbol(p->symbol);
      if (!d) continue;
      Place here = at.then(p->transform);
      switch (d->kind) {
        case Kind::Text: text(*d, here, face); break;
        case Kind::Shape: shape(*d, here); break;
        case Kind::Button:
          if (const rt::SymbolDef* art = lib_.symbol(d->upState)) walkClip(*art, here, faceOf(*art, here));
          break;
        case Kind::Clip:
          if (!vt::findStripClass(p->symbol)) walkClip(*d, here, face);
          break;
        default: break;
      }
    }
  }

  void walkClip(const rt::SymbolDef& d, const Place& at, const std::optional<rt::Rect>& face) {
    std::vector<const rt::Placement*> list;
    for (const auto& p : d.placements)
      if (p.firstFrame <= 1 && 1 <= p.lastFrame && p.visible) list.push_back(&p);
    walk(list, at, face);
  }

  /// The face of a button: its opaque rounded tile, inside the edge drawn around it.
  std::optional<rt::Rect> faceOf(const rt::SymbolDef& art, const Place& at) {
    for (const auto& p : art.placements) {
      const rt::SymbolDef* d = lib_.symbol(p.symbol);
      if (!d || d->kind != Kind::Shape) continue;
      for (const auto& item : d->shapeItems)
        if (item.kind == rt::ShapeItem::Kind::Rect && item.cornerRadius > 4 && item.fill && item.fill->alpha > 0.5) {
          rt::Rect r = at.then(p.transform).map(item.bounds);
          double edge = item.stroke ? item.strokeWidth : 0;
          return rt::Rect{r.x + edge, r.y + edge, r.width - 2 * edge, r.height - 2 * edge};
        }
    }
    return std::nullopt;
  }

  /// Thin bars across a column: the rules between a table's rows and under headings.
  void shape(const rt::SymbolDef& d, const Place& at) {
    for (const auto& item : d.shapeItems)
      if (item.kind == rt::ShapeItem::Kind::Rect && item.bounds.height <= 4 && item.bounds.width >= 40 && item.fill &&
          item.fill->alpha > 0.05)
        rules_.push_back(at.map(item.bounds));
  }

  void text(const rt::SymbolDef& d, const Place& at, const std::optional<rt::Rect>& face) {
    if (d.input || d.text.empty()) return;
    const size_t field = fields_++;
    rt::TextStyle style = d.textStyle;
    std::string problem;
    std::vector<std::u32string> lines = linesOf(engine_, style, d.text, d.boxWidth, problem);
    if (!problem.empty()) report(problem);
    rt::TextStyle oneLine = style;
    oneLine.multiline = false;
    const double advance = style.size * style.lineSpacing;
    for (size_t i = 0; i < lines.size(); ++i) {
      std::string lineText = utf8(lines[i]);
      if (i > 0 && !lines[i].empty() && (isPauseSign(lines[i][0]) || lines[i][0] == 0x06DD))
        report("line " + std::to_string(i + 1) + " of \"" + d.text.substr(0, 60) +
               "\" starts with the sign that ends the word before it");
      std::optional<rt::Rect> ink = inkOf(engine_, oneLine, lineText, d.boxWidth);
      if (!ink) continue;
      ink->y += double(i) * advance;
      InkLine line{
          field, i, hasArabic(lines[i]), lineText, at.map(*ink), at.map({0, double(i) * advance, d.boxWidth, advance})};
      if (line.arabic && face && !within(line.ink, *face))
        report("\"" + lineText + "\" reaches out of its button's face (" + describe(line.ink) + ", the face " +
               describe(*face) + ")");
      if (line.arabic) ++arabicLines_;
      if (line.arabic) pauseSigns(oneLine, lines[i], d.boxWidth, at, double(i) * advance, line);
      lines_.push_back(std::move(line));
    }
  }

  static bool within(const rt::Rect& inner, const rt::Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.right() <= outer.right() &&
           inner.bottom() <= outer.bottom();
  }

  /// A pause sign after a blank belongs between the word before it and the
  /// word after it, over the line it is written on.
  void pauseSigns(const rt::TextStyle& style, const std::u32string& line, double boxWidth, const Place& at,
                  double lineTop, const InkLine& drawn) {
    for (size_t k = 1; k < line.size(); ++k) {
      if (!isPauseSign(line[k]) || !isBlank(line[k - 1])) continue;
      std::u32string without = line;
      without.erase(k, 1);
      std::optional<rt::Rect> sign = signInk(style, utf8(line), utf8(without), boxWidth);
      if (!sign) {
        report("the pause sign in \"" + utf8(line) + "\" draws nothing");
        continue;
      }
      // Where the words end and begin, from the widths of what comes before them.
      size_t before = k - 1, after = k + 1;
      while (before > 0 && isBlank(line[before - 1])) --before;
      while (after < line.size() && isBlank(line[after])) ++after;
      const double lineW = engine_.measure(style, utf8(line), 0).width;
      const double left = style.align == rt::TextAlign::Center ? (boxWidth - lineW) / 2
                          : style.align == rt::TextAlign::Right || style.direction == rt::TextDirection::RightToLeft
                              ? boxWidth - lineW
                              : 0;
      const double right = left + lineW;
      const double wordBeforeStarts = right - engine_.measure(style, utf8(line.substr(0, before)), 0).width;
      const double wordAfterEnds = right - engine_.measure(style, utf8(line.substr(0, after)), 0).width;
      const double middle = sign->x + sign->width / 2;
      rt::Rect placed = at.map({sign->x, sign->y + lineTop, sign->width, sign->height});
      if (middle < wordAfterEnds || middle > wordBeforeStarts)
        report("the pause sign after \"" + utf8(line.substr(0, before)) + "\" stands at x " +
               std::to_string(int(middle)) + ", not between its words (x " + std::to_string(int(wordAfterEnds)) + ".." +
               std::to_string(int(wordBeforeStarts)) + ")");
      if (placed.y < drawn.lineBox.y || placed.bottom() > drawn.lineBox.bottom())
        report("the pause sign after \"" + utf8(line.substr(0, before)) + "\" leaves its line (" + describe(placed) +
               ", the line " + describe(drawn.lineBox) + ")");
    }
  }

  /// The ink a sign adds to a line: what differs between the line drawn with and without it, in box units.
  std::optional<rt::Rect> signInk(const rt::TextStyle& style, const std::string& with, const std::string& without,
                                  double boxWidth) {
    const double h = style.size * style.lineSpacing;
    auto a = engine_.render(style, with, boxWidth, h, kScale), b = engine_.render(style, without, boxWidth, h, kScale);
    if (!a || !b) return std::nullopt;
    auto alpha = [](const rt::SdlTextEngine::TextImage& img, int bx, int by) {
      int x = bx + img.boxX, y = by + img.boxY;
      const SDL_Surface* s = img.surface.get();
      if (x < 0 || y < 0 || x >= s->w || y >= s->h) return 0;
      auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + ptrdiff_t(y) * s->pitch);
      return int(row[x] >> 24);
    };
    int left = 1 << 20, right = -(1 << 20), top = 1 << 20, bottom = -(1 << 20);
    const SDL_Surface* s = a.surface.get();
    for (int y = -a.boxY; y < s->h - a.boxY; ++y)
      for (int x = -a.boxX; x < s->w - a.boxX; ++x)
        if (alpha(a, x, y) - alpha(b, x, y) >= kInkAlpha) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    if (right < left) return std::nullopt;
    return rt::Rect{left / kScale, top / kScale, (right - left + 1) / kScale, (bottom - top + 1) / kScale};
  }

  void check() {
    for (size_t i = 0; i < lines_.size(); ++i) {
      const InkLine& a = lines_[i];
      for (size_t j = i + 1; j < lines_.size(); ++j) {
        const InkLine& b = lines_[j];
        if (!a.arabic && !b.arabic) continue;
        if (!crowd(a.ink, b.ink)) continue;
        const InkLine& lower = a.ink.y > b.ink.y ? a : b;
        const InkLine& upper = &lower == &a ? b : a;
        const std::string lowerText = lower.text.substr(0, 60), upperText = upper.text.substr(0, 60);
        if (a.field == b.field)
          report("line " + std::to_string(lower.line + 1) + " of \"" + lowerText + "\" runs into the line above it (" +
                 describe(lower.ink) + " against " + describe(upper.ink) + ")");
        else
          report("\"" + lowerText + "\" runs into \"" + upperText + "\" (" + describe(lower.ink) + " against " +
                 describe(upper.ink) + ")");
      }
      if (!a.arabic) continue;
      const std::string text = a.text.substr(0, 60);
      for (const rt::Rect& rule : rules_)
        if (crowd(a.ink, rule))
          report("\"" + text + "\" touches a rule (" + describe(a.ink) + ", the rule at y " +
                 std::to_string(int(rule.y)) + ")");
    }
  }

  const rt::Library& lib_;
  rt::SdlTextEngine engine_;
  int page_ = 0;
  size_t fields_ = 0;
  size_t arabicLines_ = 0;
  std::vector<InkLine> lines_;
  std::vector<rt::Rect> rules_;
  std::vector<std::string> problems_;
};

TEST(PackSpacing, ArabicInkKeepsClearOnEveryPage) {
  rt::Library lib;
  lib.load(std::filesystem::path(VT_SOURCE_DIR) / "content");
  SpacingWalker walker(lib);
  std::vector<std::string> problems = walker.run();
  EXPECT_TRUE(problems.empty()) << problems.size() << " problem(s):\n" << testing_support::joinLines(problems);
  EXPECT_GT(walker.arabicLines(), 500u) << "the walk should reach the Arabic of every lesson page";
}

/// A book of one page holding the texts and shapes a case plants.
class SpacingFixture : public ::testing::Test {
 protected:
  static rt::SymbolDef arabic(const std::string& name, const std::string& text, double size, double lineSpacing,
                              double width, const std::string& font = vt::gen::theme::kArabicFont) {
    rt::SymbolDef d = fixtures::textSymbol(name, false);
    d.text = text;
    d.textStyle.font = font;
    d.textStyle.size = size;
    d.textStyle.lineSpacing = lineSpacing;
    d.textStyle.multiline = true;
    d.textStyle.align = rt::TextAlign::Center;
    d.textStyle.direction = rt::TextDirection::RightToLeft;
    d.boxWidth = width;
    d.boxHeight = 200;
    return d;
  }

  std::vector<std::string> problems(std::vector<rt::SymbolDef> symbols, std::vector<rt::Placement> placements) {
    for (auto& d : symbols) lib_.addSymbol(std::move(d));
    for (auto& p : placements) p.firstFrame = p.lastFrame = 19;
    lib_.addSymbol(fixtures::clipSymbol(std::string(vt::names::kBookSymbol), 64, std::move(placements)));
    return SpacingWalker(lib_).run(19, 19);
  }

  rt::Library lib_;
};

TEST_F(SpacingFixture, EachCrowdingIsNamed) {
  using fixtures::place;
  rt::SymbolDef rule = fixtures::shapeSymbol("rule", 600, 2);
  rt::SymbolDef tile = fixtures::shapeSymbol("tile", 300, 40);
  tile.shapeItems[0].cornerRadius = 12;
  const std::string verse = "اِنَّ الْاِنْسَانَ لَفِيْ خُسْرٍ اِلَّا الَّذِيْنَ اٰمَنُوْا وَعَمِلُوا الصّٰلِحٰتِ";
  struct Case {
    const char* name;
    std::vector<rt::SymbolDef> symbols;
    std::vector<rt::Placement> placements;
    std::string expected;  // "" for a page with nothing to name
  };
  std::vector<Case> cases{
      {"a verse wrapped with room for its marks", {arabic("verse", verse, 50, 1.75, 400)}, {place("", "verse")}, ""},
      {"the same verse with its lines too close",
       {arabic("verse", verse, 50, 1.0, 400)},
       {place("", "verse")},
       "page 19: line 2 of \""},
      {"a rule through the marks under a word",
       {arabic("word", "خُسْرٍ", 50, 1.5, 400), rule},
       {place("", "word"), place("", "rule", 19, 19, 0, 70)},
       "touches a rule"},
      {"a word under the text above it",
       {arabic("upper", "خُسْرٍ", 50, 1.5, 400), arabic("lower", "اٰمَنُوْا", 50, 1.5, 400)},
       {place("", "upper"), place("", "lower", 19, 19, 0, 50)},
       "runs into"},
      {"a word too large for its button",
       {arabic("big", "اٰمَنُوْا", 50, 1.5, 300), tile,
        fixtures::clipSymbol("face", 1, {place("", "tile"), place("", "big")}), fixtures::buttonSymbol("btn", "face")},
       {place("btn1", "btn")},
       "reaches out of its button's face"},
      {"a pause sign that leaves its line",
       {arabic("pause", "بِالْحَقِّ ۙ وَتَوَاصَوْا", 50, 1.5, 500, "Amiri")},
       {place("", "pause")},
       "the pause sign after \"بِالْحَقِّ\" leaves its line"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    lib_ = rt::Library();
    std::string got = testing_support::joinLines(problems(std::move(c.symbols), std::move(c.placements)));
    if (c.expected.empty())
      EXPECT_EQ(got, "");
    else
      EXPECT_NE(got.find(c.expected), std::string::npos) << "expected a line with: " << c.expected << "\ngot:\n" << got;
  }
}

}  // namespace
