// Every text of the shipped pack against what lies under it, in both colour
// schemes: the start screen, the main screen over each of the book's pages,
// the credits screen, and every other frame of the clips code turns (the
// bookmark list, the notices, the switches), each over what lies beneath it.
// The colours are the pack's, through the scheme's mapping; pictures are
// sampled where the text lies. A ratio under 4.5:1 anywhere a text's ink
// lies fails, naming the screen, the text and both colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/base/ColorScheme.h"
#include "platform/content/Library.h"
#include "platform/render/PictureDecoding.h"
#include "platform/render/SdlTextEngine.h"

namespace rt {
// Named in the tests' listing by what it is.
inline void PrintTo(ColorScheme scheme, std::ostream* out) {
  *out << (scheme == ColorScheme::Light ? "light" : "dark");
}
}  // namespace rt

namespace {

using rt::ColorScheme;
using Kind = rt::SymbolDef::Kind;

constexpr double kLeastContrast = 4.5;
// Clips with more frames than this are timelines (sound strips), whose frames
// move a playhead, not the look: only their first frame is walked.
constexpr int kMostTurnedFrames = 12;

struct Paint {
  enum class What { Fill, Picture, Text } what = What::Fill;
  rt::Rect rect;  // on the stage
  rt::ShapeItem::Kind shape = rt::ShapeItem::Kind::Rect;
  double radius = 0;
  uint32_t rgb = 0;
  double alpha = 1;
  std::string file;      // a picture's
  std::string text;      // a text's
  std::string instance;  // a text's path of instance names
};

struct Scene {
  std::string name;
  std::vector<Paint> paints;
  size_t firstChecked = 0;  // the texts from here on are checked, the rest are only beneath
};

struct Colour {
  double r, g, b;
  uint32_t rgb() const {
    auto c = [](double v) { return static_cast<uint32_t>(std::clamp(v, 0.0, 255.0) + 0.5); };
    return (c(r) << 16) | (c(g) << 8) | c(b);
  }
  static Colour of(uint32_t rgb) { return {double((rgb >> 16) & 0xFF), double((rgb >> 8) & 0xFF), double(rgb & 0xFF)}; }
  Colour over(Colour below, double a) const {
    return {r * a + below.r * (1 - a), g * a + below.g * (1 - a), b * a + below.b * (1 - a)};
  }
};

class Walker {
 public:
  Walker(const rt::Library& lib, rt::SdlTextEngine& text) : lib_(lib), text_(text) {}

  /// The scenes of `symbol` at `frame`, with `frames` choosing the frame of named symbols inside it.
  std::vector<Scene> scenes(const std::string& name, const std::string& symbol, int frame,
                            std::map<std::string, int> frames = {}) {
    frames_ = std::move(frames);
    std::vector<Scene> out;
    Scene main{name, {}, 0};
    scenes_ = &out;
    walk(symbol, frame, rt::Transform{}, 1.0, "", main, name);
    out.insert(out.begin(), std::move(main));
    return out;
  }

 private:
  void walk(const std::string& symbol, int frame, const rt::Transform& t, double alpha, const std::string& path,
            Scene& scene, const std::string& sceneName) {
    const rt::SymbolDef* def = lib_.symbol(symbol);
    if (!def) return;
    switch (def->kind) {
      case Kind::Shape:
        for (const rt::ShapeItem& item : def->shapeItems) {
          if (!item.fill) continue;
          Paint p;
          p.rect = t.apply(item.bounds);
          p.shape = item.kind;
          p.radius = item.cornerRadius * std::abs(t.scaleX);
          p.rgb = item.fill->rgb;
          p.alpha = alpha * item.fill->alpha;
          scene.paints.push_back(p);
        }
        return;
      case Kind::Bitmap: {
        Paint p;
        p.what = Paint::What::Picture;
        p.rect = t.apply(rt::Rect{0, 0, def->boxWidth, def->boxHeight});
        p.alpha = alpha;
        p.file = def->file;
        scene.paints.push_back(p);
        return;
      }
      case Kind::Text: {
        Paint p;
        p.what = Paint::What::Text;
        p.rect = t.apply(inkBox(*def));
        p.rgb = def->textStyle.color.rgb;
        p.alpha = alpha * def->textStyle.color.alpha;
        p.text = def->text;
        p.instance = path;
        scene.paints.push_back(p);
        return;
      }
      case Kind::Button: walk(def->upState, 1, t, alpha, path, scene, sceneName); return;
      case Kind::Clip: break;
      default: return;
    }
    auto chosen = frames_.find(symbol);
    if (chosen != frames_.end()) frame = chosen->second;
    std::vector<std::string> masks;
    for (const rt::Placement& p : def->placements)
      if (!p.mask.empty() && p.firstFrame <= frame && p.lastFrame >= frame) masks.push_back(p.mask);
    for (const rt::Placement& p : def->placements) {
      if (p.firstFrame > frame || p.lastFrame < frame) continue;
      if (!p.name.empty() && std::find(masks.begin(), masks.end(), p.name) != masks.end()) continue;
      const rt::Transform childT = t.compose(p.transform);
      const std::string childPath = path.empty() ? p.name : path + "/" + p.name;
      const rt::SymbolDef* child = lib_.symbol(p.symbol);
      // Hidden children are shown by code (dialogs, notices, panels): they are walked as shown.
      const double a = alpha * p.alpha;
      if (child && child->kind == Kind::Clip && child->frames > 1 && child->frames <= kMostTurnedFrames &&
          !frames_.count(p.symbol)) {
        for (int k = 2; k <= child->frames; ++k) {
          Scene turned{sceneName + ", " + childPath + " on frame " + std::to_string(k), scene.paints,
                       scene.paints.size()};
          walk(p.symbol, k, childT, a, childPath, turned, turned.name);
          scenes_->push_back(std::move(turned));
        }
      }
      walk(p.symbol, 1, childT, a, childPath, scene, sceneName);
    }
  }

  // Where a text field's ink lies in its box: its measured size, placed by its alignment.
  rt::Rect inkBox(const rt::SymbolDef& def) {
    rt::Rect box{0, 0, def.boxWidth, def.boxHeight};
    if (def.text.empty()) return box;
    const rt::TextStyle& style = def.textStyle;
    rt::Rect m = text_.measure(style, def.text, style.multiline ? def.boxWidth : 0);
    double w = std::min(m.width, box.width), h = std::min(m.height, box.height);
    bool right = style.align == rt::TextAlign::Right ||
                 (style.direction == rt::TextDirection::RightToLeft && style.align != rt::TextAlign::Left);
    double x = style.align == rt::TextAlign::Center ? (box.width - w) / 2 : right ? box.width - w : 0;
    return {x, 0, w, h};
  }

  const rt::Library& lib_;
  rt::SdlTextEngine& text_;
  std::map<std::string, int> frames_;
  std::vector<Scene>* scenes_ = nullptr;
};

bool covers(const Paint& p, double x, double y) {
  const rt::Rect& r = p.rect;
  if (x < r.x || y < r.y || x >= r.right() || y >= r.bottom()) return false;
  if (p.shape == rt::ShapeItem::Kind::Ellipse) {
    double dx = (x - r.x - r.width / 2) / (r.width / 2), dy = (y - r.y - r.height / 2) / (r.height / 2);
    return dx * dx + dy * dy <= 1;
  }
  double rad = std::min({p.radius, r.width / 2, r.height / 2});
  double cx = std::clamp(x, r.x + rad, r.right() - rad), cy = std::clamp(y, r.y + rad, r.bottom() - rad);
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= rad * rad;
}

class Contrast {
 public:
  Contrast(const std::filesystem::path& pack, ColorScheme scheme) : pack_(pack), scheme_(scheme) {}

  /// One line for each text of the scene that reads at less than the least contrast somewhere.
  void check(const Scene& scene, std::vector<std::string>& problems) {
    for (size_t i = scene.firstChecked; i < scene.paints.size(); ++i) {
      const Paint& text = scene.paints[i];
      if (text.what != Paint::What::Text || text.rect.width <= 0 || text.rect.height <= 0) continue;
      const uint32_t ink = rt::themedInk(text.rgb, scheme_);
      double worst = 21;
      uint32_t worstBelow = 0;
      // A grid over the ink's box, inset from its edges.
      for (int gy = 0; gy < 3; ++gy)
        for (int gx = 0; gx < 7; ++gx) {
          double x = text.rect.x + text.rect.width * (0.08 + 0.84 * gx / 6.0);
          double y = text.rect.y + text.rect.height * (0.25 + 0.5 * gy / 2.0);
          Colour below = backdrop(scene, i, x, y);
          uint32_t seen = Colour::of(ink).over(below, std::clamp(text.alpha, 0.0, 1.0)).rgb();
          double ratio = rt::contrastRatio(seen, below.rgb());
          if (ratio < worst) worst = ratio, worstBelow = below.rgb();
        }
      if (worst >= kLeastContrast) continue;
      char line[160];
      std::snprintf(line, sizeof line, ": #%06x over #%06x is %.2f:1", ink, worstBelow, worst);
      problems.push_back(scene.name + ": " + (text.instance.empty() ? "a text" : text.instance) + " \"" +
                         text.text.substr(0, 60) + "\"" + line);
    }
  }

 private:
  Colour backdrop(const Scene& scene, size_t upTo, double x, double y) {
    Colour c = Colour::of(rt::themedArt(0xFFFFFF, scheme_));
    for (size_t i = 0; i < upTo; ++i) {
      const Paint& p = scene.paints[i];
      if (p.what == Paint::What::Text || !covers(p, x, y)) continue;
      if (p.what == Paint::What::Fill) {
        c = Colour::of(rt::themedArt(p.rgb, scheme_)).over(c, std::clamp(p.alpha, 0.0, 1.0));
        continue;
      }
      SDL_Surface* picture = pictureOf(p.file);
      if (!picture) continue;
      int px = std::clamp(int((x - p.rect.x) / p.rect.width * picture->w), 0, picture->w - 1);
      int py = std::clamp(int((y - p.rect.y) / p.rect.height * picture->h), 0, picture->h - 1);
      Uint32 v = static_cast<const Uint32*>(picture->pixels)[size_t(py) * (picture->pitch / 4) + px];
      c = Colour::of(v & 0xFFFFFF).over(c, std::clamp(p.alpha * (v >> 24) / 255.0, 0.0, 1.0));
    }
    return c;
  }

  SDL_Surface* pictureOf(const std::string& file) {
    auto found = pictures_.find(file);
    if (found == pictures_.end()) {
      std::string problem;
      found = pictures_.emplace(file, rt::PictureDecoding::decode(pack_ / file, problem)).first;
      EXPECT_TRUE(found->second) << file << ": " << problem;
    }
    return found->second.get();
  }

  std::filesystem::path pack_;
  ColorScheme scheme_;
  std::map<std::string, rt::SurfacePtr> pictures_;
};

class ThemeContrast : public ::testing::TestWithParam<ColorScheme> {
 protected:
  static void SetUpTestSuite() {
    library_ = new rt::Library();
    library_->load(pack());
  }
  static void TearDownTestSuite() {
    delete library_;
    library_ = nullptr;
  }
  static std::filesystem::path pack() { return std::filesystem::path(VT_SOURCE_DIR) / "content"; }
  static rt::Library* library_;
};
rt::Library* ThemeContrast::library_ = nullptr;

TEST_P(ThemeContrast, EveryTextReadsOverWhatLiesUnderIt) {
  rt::SdlTextEngine text;
  Walker walker(*library_, text);
  Contrast contrast(pack(), GetParam());
  const rt::SymbolDef* book = library_->symbol("mcCon_18");
  ASSERT_NE(book, nullptr);
  ASSERT_NE(library_->symbol("VelmiTorvel"), nullptr);
  std::vector<Scene> scenes = walker.scenes("the start screen", "VelmiTorvel", 1);
  for (int page = 1; page <= book->frames; ++page) {
    for (Scene& s : walker.scenes("page " + std::to_string(page), "VelmiTorvel", 12, {{"mcCon_18", page}}))
      scenes.push_back(std::move(s));
  }
  for (Scene& s : walker.scenes("the credits screen", "CreditsScreen", 1)) scenes.push_back(std::move(s));
  std::vector<std::string> problems;
  size_t texts = 0;
  for (const Scene& scene : scenes) {
    for (size_t i = scene.firstChecked; i < scene.paints.size(); ++i)
      texts += scene.paints[i].what == Paint::What::Text;
    contrast.check(scene, problems);
  }
  EXPECT_GT(texts, 1000u) << "the walk found the pack's texts";
  // The colour pairs first (a palette fault shows on many pages), then the first few texts.
  std::map<std::string, int> pairs;
  for (const std::string& line : problems) ++pairs[line.substr(line.rfind(": #") + 2)];
  std::string listed;
  for (const auto& [pair, count] : pairs) listed += "  " + pair + " (" + std::to_string(count) + " texts)\n";
  for (size_t i = 0; i < problems.size() && i < 20; ++i) listed += problems[i] + "\n";
  EXPECT_TRUE(problems.empty()) << problems.size() << " text(s) under " << kLeastContrast << ":1\n" << listed;
}

INSTANTIATE_TEST_SUITE_P(BothSchemes, ThemeContrast, ::testing::Values(ColorScheme::Light, ColorScheme::Dark),
                         [](const auto& info) { return info.param == ColorScheme::Light ? "Light" : "Dark"; });

}  // namespace
