// Text shaping: font runs, direction order, wrapping, missing and damaged fonts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/FontCatalog.h"
#include "platform/render/SdlTextEngine.h"
#include "support/ScopedLogCapture.h"
#include "support/TempDir.h"

namespace {

// Fields not set here, such as multiline and lineSpacing, keep their TextStyle defaults. Tests
// that work out a height read lineSpacing back from the style, so they hold whatever that default
// is.
rt::TextStyle styleOf(const std::string& family, double size = 24,
                      rt::TextDirection direction = rt::TextDirection::LeftToRight) {
  rt::TextStyle s;
  s.font = family;
  s.size = size;
  s.direction = direction;
  return s;
}

// "text|family" for each run of the first line, left to right.
std::vector<std::string> runsOf(rt::SdlTextEngine& engine, const rt::TextStyle& style, const std::string& text) {
  std::vector<std::string> out;
  // Width 0 sets no wrapping limit, so text without line feeds comes back as one line, and
  // lines[0] covers it all.
  auto lines = engine.placedRuns(style, text, 0);
  if (lines.empty()) return out;
  // The direction tag is added only to right-to-left runs, so an expected value with two parts
  // also states that the run goes left to right.
  for (const auto& run : lines[0]) out.push_back(run.text + "|" + run.family + (run.rightToLeft ? "|rtl" : ""));
  return out;
}

// Pixels with clear ink in a coverage image.
int inkedPixels(const SDL_Surface* s) {
  int count = 0;
  for (int y = 0; y < s->h; ++y) {
    // Rows are pitch bytes apart, which may be more than w * 4, so the step is made on a byte
    // pointer before the cast to 32-bit pixels. The count needs a 32-bit surface with alpha in the
    // top eight bits; alpha of 64 or less, such as a faint smoothed edge, is not counted.
    auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if ((row[x] >> 24) > 64) ++count;
  }
  return count;
}

TEST(FontCatalogTest, FindsExactFamiliesAndRefusesSubstitutes) {
  rt::FontCatalog catalog;
  struct Case {
    const char* family;
    const char* fileEnding;
  } cases[] = {
      {"Amiri", "Amiri-Regular.ttf"},
      {"Amiri Quran", "AmiriQuran.ttf"},
      {"Scheherazade", "Scheherazade-Regular.ttf"},
      {"Noto Sans Devanagari", "NotoSansDevanagari-Regular.ttf"},
      {"Noto Sans", "NotoSans-Regular.ttf"},
  };
  for (const Case& c : cases) {
    auto face = catalog.find(c.family);
    ASSERT_TRUE(face.has_value()) << c.family << ": " << rt::FontCatalog::missingMessage(c.family);
    EXPECT_TRUE(face->file.ends_with(c.fileEnding))
        << c.family << ": expected *" << c.fileEnding << ", got " << face->file;
  }
  auto bold = catalog.find("Noto Sans", true);
  ASSERT_TRUE(bold.has_value());
  EXPECT_TRUE(bold->file.ends_with("NotoSans-Bold.ttf")) << bold->file;
  // fontconfig would happily match a near name to some default font.
  EXPECT_FALSE(catalog.find("Amiri Extra Wide").has_value());
  EXPECT_FALSE(catalog.find("No Such Family").has_value());
}

TEST(FontCatalogTest, MissingFamilyMessageNamesFamilyAndPackage) {
  struct Case {
    const char* family;
    const char* package;
  } cases[] = {{"Amiri", "fonts-hosny-amiri"},
               {"Amiri Quran", "fonts-hosny-amiri"},
               {"Scheherazade", "fonts-sil-scheherazade"},
               {"Lateef", "fonts-sil-lateef"},
               {"Noto Sans Devanagari", "fonts-noto-core"},
               {"Noto Sans", "fonts-noto-core"}};
  for (const Case& c : cases) {
    std::string message = rt::FontCatalog::missingMessage(c.family);
    EXPECT_NE(message.find(std::string("\"") + c.family + "\""), std::string::npos) << message;
    EXPECT_NE(message.find(c.package), std::string::npos) << message;
  }
  EXPECT_NE(rt::FontCatalog::missingMessage("Fancy Script").find("\"Fancy Script\""), std::string::npos);
}

// The same missing family is met by hasFont, two measure calls and a render on one engine, yet
// problems() must end with a single entry. Drawing goes on with a substitute face, so a missing
// font costs the look of the text but not the text.
TEST(SdlTextEngineTest, MissingFamilyIsReportedOnceAndTextStillDraws) {
  rt::SdlTextEngine engine;
  EXPECT_FALSE(engine.hasFont("No Such Family"));
  EXPECT_TRUE(engine.hasFont("Amiri"));
  rt::TextStyle style = styleOf("No Such Family");
  EXPECT_GT(engine.measure(style, "Hello", 0).width, 0);
  auto image = engine.render(style, "Hello", 200, 40, 1);
  ASSERT_TRUE(image);
  EXPECT_GT(inkedPixels(image.surface.get()), 20);
  // The text differs from "Hello", so a layout remembered from the earlier calls could not be the
  // reason for a single report.
  engine.measure(style, "Again", 0);
  ASSERT_EQ(engine.problems().size(), 1u);
  EXPECT_NE(engine.problems()[0].find("\"No Such Family\""), std::string::npos) << engine.problems()[0];
}

TEST(SdlTextEngineTest, EverySizeDrawsFromOneFontPerFaceAndLooksAsIfDrawnAlone) {
  // A face's font is set to each size in turn (each open font holds its
  // shaper's tables): what is drawn after other sizes must match what a
  // fresh engine draws, glyph cache and metrics included.
  struct Case {
    const char* family;
    const char* text;
  };
  const Case cases[] = {{"Noto Sans", "Page twelve"},
                        {"Noto Sans Devanagari", "\u0905\u0915\u094d\u0937\u0930 \u0938\u0941\u0928\u0947\u0902"},
                        {"Amiri", "\u0628\u0650\u0633\u0652\u0645\u0650 \u0671\u0644\u0644\u064e\u0651\u0647\u0650"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    const rt::TextStyle style = styleOf(c.family, 24);
    rt::SdlTextEngine fresh;
    auto alone = fresh.render(style, c.text, 300, 40, 1.5);
    ASSERT_TRUE(alone);

    rt::SdlTextEngine busy;
    busy.render(style, c.text, 300, 40, 1.5);
    const uint64_t opened = busy.fontsOpened();
    for (int i = 0; i < 40; ++i) {
      busy.measure(styleOf(c.family, 30 + i * 0.5), std::string(c.text) + " " + std::to_string(i), 0);
      busy.render(styleOf(c.family, 12 + i), c.text, 300, 80, 1);
    }
    EXPECT_EQ(busy.fontsOpened(), opened) << "another size opened another font";
    auto again = busy.render(style, std::string(c.text), 300, 40, 1.5);
    ASSERT_TRUE(again);
    ASSERT_EQ(again.surface->w, alone.surface->w);
    ASSERT_EQ(again.surface->h, alone.surface->h);
    EXPECT_EQ(again.boxX, alone.boxX);
    EXPECT_EQ(again.boxY, alone.boxY);
    for (int y = 0; y < alone.surface->h; ++y)
      ASSERT_EQ(std::memcmp(static_cast<const Uint8*>(again.surface->pixels) + y * again.surface->pitch,
                            static_cast<const Uint8*>(alone.surface->pixels) + y * alone.surface->pitch,
                            size_t(alone.surface->w) * 4),
                0)
          << "row " << y << " differs";
  }
}

// The style's family is tried first, and letters it lacks go to another face: Latin to Noto Sans,
// Arabic to Amiri. Spaces and digits follow the run before them, so the 2 in "भाग 2" stays in the
// Devanagari face while the one in "Velmi Torvel 2 " stays in Noto Sans.
TEST(SdlTextEngineTest, RunsPickTheFontThatHasTheGlyphs) {
  rt::SdlTextEngine engine;
  struct Case {
    const char* name;
    rt::TextStyle style;
    std::string text;
    std::vector<std::string> runs;
  } cases[] = {
      {"Hindi title with Latin words",
       styleOf("Noto Sans Devanagari"),
       "Velmi Torvel भाग 2",
       {"Velmi Torvel |Noto Sans", "भाग 2|Noto Sans Devanagari"}},
      {"Latin words inside Hindi",
       styleOf("Noto Sans Devanagari"),
       "आपने Velmi Torvel 2 नहीं",
       {"आपने |Noto Sans Devanagari", "Velmi Torvel 2 |Noto Sans", "नहीं|Noto Sans Devanagari"}},
      {"Arabic in a Latin field", styleOf("Noto Sans"), "abc سلام", {"abc |Noto Sans", "سلام|Amiri|rtl"}},
      {"Amiri Quran keeps its own face", styleOf("Amiri Quran"), "بِسْمِ", {"بِسْمِ|Amiri Quran|rtl"}},
  };
  for (const Case& c : cases) EXPECT_EQ(runsOf(engine, c.style, c.text), c.runs) << c.name;
}

// Each text is stored in reading order, while the expected runs are in screen order. In "سلام abc"
// the Arabic is read first and so stands at the right, which puts abc first in the list. The space
// between them takes the paragraph's direction and stays with the Arabic run. In the Latin
// sentence both Arabic words form one run, and the space after them belongs to " now".
TEST(SdlTextEngineTest, RightToLeftParagraphsOrderRunsFromTheRight) {
  rt::SdlTextEngine engine;
  const auto rtl = rt::TextDirection::RightToLeft;
  struct Case {
    const char* name;
    rt::TextStyle style;
    std::string text;
    std::vector<std::string> runs;  // left to right on screen
  } cases[] = {
      {"Latin word after Arabic", styleOf("Amiri", 24, rtl), "سلام abc", {"abc|Amiri", "سلام |Amiri|rtl"}},
      {"number keeps its digit order", styleOf("Amiri", 24, rtl), "صفحة 12", {"12|Amiri", "صفحة |Amiri|rtl"}},
      {"Arabic first makes the paragraph right to left",
       styleOf("Amiri"),
       "سلام abc",
       {"abc|Amiri", "سلام |Amiri|rtl"}},
      {"Arabic words inside a Latin sentence",
       styleOf("Noto Sans"),
       "say سلام عليكم now",
       {"say |Noto Sans", "سلام عليكم|Amiri|rtl", " now|Noto Sans"}},
  };
  for (const Case& c : cases) EXPECT_EQ(runsOf(engine, c.style, c.text), c.runs) << c.name;
}

TEST(SdlTextEngineTest, ArabicLettersJoin) {
  // Joined initial and medial forms are narrower than the isolated letters:
  // without the Arabic script and direction set the word would not shrink.
  rt::SdlTextEngine engine;
  rt::TextStyle style = styleOf("Amiri", 40, rt::TextDirection::RightToLeft);
  double joined = engine.measure(style, "بسم", 0).width;
  double apart =
      engine.measure(style, "ب", 0).width + engine.measure(style, "س", 0).width + engine.measure(style, "م", 0).width;
  // A width of zero would pass the next check without any shaping, so it is ruled out first.
  EXPECT_GT(joined, 0);
  // If the isolated letters add up to 100, the joined word must stay below 65.
  EXPECT_LT(joined, apart * 0.65) << "joined " << joined << ", isolated letters " << apart;
}

TEST(SdlTextEngineTest, MultilineWrapsAtSpacesWithinTheWidth) {
  rt::SdlTextEngine engine;
  rt::TextStyle style = styleOf("Noto Sans", 20);
  style.multiline = true;
  const std::string text = "one two three four five six seven eight nine ten";
  rt::Rect oneLine = engine.measure(style, text, 0);
  rt::Rect wrapped = engine.measure(style, text, 120);
  // Width 0 leaves even a multiline style on one line, whose height is the font size times the
  // line spacing.
  EXPECT_DOUBLE_EQ(oneLine.height, 20 * style.lineSpacing);
  // The extra 0.5 leaves room for rounding in the measured width.
  EXPECT_LE(wrapped.width, 120.5);
  EXPECT_GE(wrapped.height, 3 * 20 * style.lineSpacing);
  auto lines = engine.placedRuns(style, text, 120);
  std::string rejoined;
  for (const auto& line : lines) {
    // front() on an empty line would be undefined, so the test stops here instead.
    ASSERT_FALSE(line.empty());
    EXPECT_NE(line.front().text.front(), ' ') << "a wrapped line starts with a space";
    // One font and one direction give one run per line, so front() holds the whole line. The space
    // at a break belongs to neither line and is put back here; had a line kept it, the rejoined
    // text would have two spaces there.
    rejoined += (rejoined.empty() ? "" : " ") + line.front().text;
  }
  EXPECT_EQ(rejoined, text);

  // A word wider than the box stands alone rather than being cut or dropped.
  auto longWord = engine.placedRuns(style, "a extraordinarily b", 40);
  ASSERT_EQ(longWord.size(), 3u);
  EXPECT_EQ(longWord[1][0].text, "extraordinarily");

  // Line feeds end lines even in single-line styles.
  rt::TextStyle single = styleOf("Noto Sans", 20);
  // "\r\n" counts as one break, so this text has three lines; counting "\r" separately would make
  // four.
  EXPECT_DOUBLE_EQ(engine.measure(single, "a\nb\r\nc", 0).height, 3 * 20 * single.lineSpacing);
  EXPECT_EQ(engine.measure(single, "", 0).width, 0);
}

TEST(SdlTextEngineTest, RenderScalesWithThePixelSize) {
  rt::SdlTextEngine engine;
  rt::TextStyle style = styleOf("Noto Sans", 20);
  // The box stays 100 by 30 in both calls, and only the last argument, the pixel scale, changes.
  auto small = engine.render(style, "Scale", 100, 30, 1);
  auto large = engine.render(style, "Scale", 100, 30, 2);
  ASSERT_TRUE(small && large);
  // The image is cropped to the ink, which starts at the left of the box.
  EXPECT_LE(small.boxX, 0);
  EXPECT_GE(small.boxX, -3);
  // Cropping falls on whole pixels at each size, so the doubled size is matched to within 3
  // pixels.
  EXPECT_NEAR(large.surface->w, 2 * small.surface->w, 3);
  EXPECT_NEAR(large.surface->h, 2 * small.surface->h, 3);
  // Shaped at the larger size, not stretched: about four times the ink.
  double ratio = double(inkedPixels(large.surface.get())) / inkedPixels(small.surface.get());
  // Doubling both directions gives 2 * 2 = 4 times the area. The bounds are wide because smoothed
  // edges cross the alpha limit of inkedPixels differently at each size.
  EXPECT_GT(ratio, 3.0);
  EXPECT_LT(ratio, 5.5);
  // With nothing to draw, the result tests as false, so callers must check it before they use the
  // surface.
  EXPECT_FALSE(engine.render(style, "", 100, 30, 1));
  EXPECT_FALSE(engine.render(style, "x", 0, 30, 1));
  EXPECT_FALSE(engine.render(style, "   ", 100, 30, 1)) << "spaces leave no ink";
  // Broken UTF-8 from outside draws replacement marks instead of failing.
  EXPECT_TRUE(engine.render(style, "ab\xff\xc3(cd\xe2\x82", 100, 30, 1));
  // The byte \xff never occurs in UTF-8, \xc3 needs a continuation byte but meets "(", and
  // \xe2\x82 lacks its third byte.
  EXPECT_GT(engine.measure(style, "ab\xff\xc3(cd\xe2\x82", 0).width, engine.measure(style, "abcd", 0).width);
}

// A fontconfig of a test's own: FONTCONFIG_FILE names a configuration whose
// only font folder is a scratch one (unique to the process and the test), so
// a test decides which fonts are installed and can damage them. It takes hold
// when the first catalog starts fontconfig, so make it before any engine.
class OwnFonts {
 public:
  OwnFonts() {
    std::filesystem::create_directories(dir_ / "fonts");
    std::ofstream(dir_ / "fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>" << (dir_ / "fonts").string()
                                       << "</dir>\n  <cachedir>" << (dir_ / "cache").string()
                                       << "</cachedir>\n</fontconfig>\n";
    if (const char* was = std::getenv("FONTCONFIG_FILE")) previous_ = was;
    ::setenv("FONTCONFIG_FILE", (dir_ / "fonts.conf").c_str(), 1);
  }
  ~OwnFonts() {
    if (previous_)
      ::setenv("FONTCONFIG_FILE", previous_->c_str(), 1);
    else
      ::unsetenv("FONTCONFIG_FILE");
  }

  /// Installs a copy of the system's font file of `family`; returns the copy.
  std::filesystem::path install(const std::string& family) {
    std::optional<rt::FontCatalog::Face> face;
    {
      // Looked up before this configuration takes hold, as no catalog is alive.
      const char* was = std::getenv("FONTCONFIG_FILE");
      std::string mine = was ? was : "";
      ::unsetenv("FONTCONFIG_FILE");
      face = rt::FontCatalog().find(family);
      ::setenv("FONTCONFIG_FILE", mine.c_str(), 1);
    }
    if (!face) throw std::runtime_error(rt::FontCatalog::missingMessage(family));
    const auto copy = dir_ / "fonts" / std::filesystem::path(face->file).filename();
    std::filesystem::copy_file(face->file, copy, std::filesystem::copy_options::overwrite_existing);
    return copy;
  }

  /// Damages an installed file in place, as a disk or an interrupted copy
  /// does after fontconfig has listed it: the first `keep` (0..1) of it stays.
  static void cut(const std::filesystem::path& file, double keep) {
    const auto size = std::filesystem::file_size(file);
    std::filesystem::resize_file(file, static_cast<uintmax_t>(double(size) * keep));
  }

 private:
  testing_support::TempDir dir_{"fonts"};
  std::optional<std::string> previous_;
};

// Collects the log lines the text engine writes.
struct TextLog {
  testing_support::ScopedLogCapture capture;
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const std::string& line : capture.texts())
      if (line.rfind("text: ", 0) == 0) out.push_back(line);
    return out;
  }
  std::string all() const { return capture.all(); }
  int containing(const std::vector<std::string>& parts) const {
    int n = 0;
    for (const auto& l : lines()) {
      bool all = true;
      for (const auto& p : parts) all = all && l.find(p) != std::string::npos;
      n += all;
    }
    return n;
  }
};

const char* const kArabic = "بِسْمِ اللَّهِ";
const char* const kHindi = "भाग दो";

// Draws many texts, in the families and the texts given, so a problem told
// once would show again if it were told per text.
void drawMany(rt::SdlTextEngine& engine, const std::vector<std::string>& families) {
  for (int i = 0; i < 40; ++i)
    for (const std::string& family : families) {
      engine.render(styleOf(family, 20 + i), "Velmi " + std::to_string(i), 300, 60, 1);
      engine.render(styleOf(family, 20 + i), kArabic + std::to_string(i), 300, 60, 1);
      engine.render(styleOf(family, 20 + i), kHindi + std::to_string(i), 300, 60, 1);
    }
}

TEST(SdlTextEngineTest, AFontCutShortIsNamedOnceAndItsScriptDrawnWithAnotherInstalledFace) {
  OwnFonts fonts;
  const auto amiri = fonts.install("Amiri");
  fonts.install("Amiri Quran");
  fonts.install("Noto Sans");
  const auto devanagari = fonts.install("Noto Sans Devanagari");
  TextLog log;
  rt::SdlTextEngine engine;   // fontconfig lists the fonts whole...
  OwnFonts::cut(amiri, 0.5);  // ...and then they are damaged
  OwnFonts::cut(devanagari, 0.5);

  auto arabic = engine.render(styleOf("Amiri", 32, rt::TextDirection::RightToLeft), kArabic, 300, 60, 1);
  ASSERT_TRUE(arabic) << "the Arabic text should be drawn with another face; log:\n" << log.all();
  EXPECT_GT(inkedPixels(arabic.surface.get()), 100);
  EXPECT_EQ(runsOf(engine, styleOf("Amiri"), "سلام"), std::vector<std::string>{"سلام|Amiri Quran|rtl"});
  // No face draws Devanagari now; the Latin words beside the Hindi ones still draw.
  EXPECT_EQ(runsOf(engine, styleOf("Noto Sans Devanagari"), "Velmi " + std::string(kHindi)).front(),
            "Velmi |Noto Sans");
  drawMany(engine, {"Amiri", "Noto Sans Devanagari", "Noto Sans"});

  EXPECT_EQ(log.containing({"\"Amiri\"", amiri.string(), "draws nothing"}), 1) << log.all();
  EXPECT_EQ(log.containing({"\"Noto Sans Devanagari\"", devanagari.string(), "draws nothing"}), 1) << log.all();
  EXPECT_EQ(log.containing({"Arabic text is drawn with \"Amiri Quran\"", "in place of \"Amiri\""}), 1) << log.all();
  EXPECT_EQ(log.containing({"no installed font can draw Devanagari text", "fonts-noto-core"}), 1) << log.all();
  EXPECT_EQ(log.lines().size(), 4u) << log.all();
  EXPECT_EQ(engine.problems().size(), log.lines().size());
  EXPECT_FALSE(engine.hasFont("Amiri"));
  EXPECT_TRUE(engine.hasFont("Amiri Quran"));
}

TEST(SdlTextEngineTest, AFontThatCannotBeOpenedIsNamedOnceAndNotTriedAgain) {
  OwnFonts fonts;
  const auto latin = fonts.install("Noto Sans");
  fonts.install("Noto Serif");
  fonts.install("Amiri");
  fonts.install("Noto Sans Devanagari");
  TextLog log;
  rt::SdlTextEngine engine;
  OwnFonts::cut(latin, 0.0002);  // a hundred bytes: no font any more

  auto image = engine.render(styleOf("Noto Sans", 24), "Hello", 300, 60, 1);
  ASSERT_TRUE(image) << log.all();
  EXPECT_GT(inkedPixels(image.surface.get()), 50);
  EXPECT_EQ(runsOf(engine, styleOf("Noto Sans"), "Hello"), std::vector<std::string>{"Hello|Noto Serif"});
  drawMany(engine, {"Noto Sans", "Amiri"});

  EXPECT_EQ(log.containing({"\"Noto Sans\"", latin.string(), "cannot be opened"}), 1) << log.all();
  EXPECT_EQ(log.containing({"Latin text is drawn with \"Noto Serif\"", "in place of \"Noto Sans\""}), 1) << log.all();
  EXPECT_EQ(log.lines().size(), 2u) << log.all();
}

TEST(SdlTextEngineTest, WithNoFontsInstalledEveryMissingFamilyAndScriptIsNamedOnce) {
  OwnFonts fonts;
  TextLog log;
  rt::SdlTextEngine engine;
  EXPECT_FALSE(engine.render(styleOf("Amiri", 24), kArabic, 300, 60, 1));
  EXPECT_EQ(engine.measure(styleOf("Noto Sans Devanagari", 24), kHindi, 0).width, 0);
  drawMany(engine, {"Amiri", "Noto Sans Devanagari", "Noto Sans"});

  for (const char* family : {"\"Amiri\"", "\"Noto Sans\"", "\"Noto Sans Devanagari\""})
    EXPECT_EQ(log.containing({family, "is not installed"}), 1) << family << ":\n" << log.all();
  for (const char* script : {"Latin", "Arabic", "Devanagari"})
    EXPECT_EQ(log.containing({std::string("no installed font can draw ") + script + " text"}), 1) << script << ":\n"
                                                                                                  << log.all();
  EXPECT_EQ(log.lines().size(), 6u) << log.all();
}

}  // namespace
