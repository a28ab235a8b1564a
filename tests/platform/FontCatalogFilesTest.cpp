// The font catalog of builds without fontconfig (the browser's): the font
// files of one folder, known by the names inside them. Built from its own
// sources, in place of the fontconfig catalog the render room holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/render/FontCatalog.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

const fs::path kNoto = "/usr/share/fonts/truetype/noto";
const fs::path kAmiri = "/usr/share/fonts/opentype/fonts-hosny-amiri";
const fs::path kScheherazade = "/usr/share/fonts/truetype/scheherazade";

class FontCatalogFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Names that say nothing of what is inside: the catalog reads the fonts.
    const std::pair<fs::path, const char*> fonts[] = {
        {kNoto / "NotoSans-Regular.ttf", "a.ttf"},
        {kNoto / "NotoSans-Bold.ttf", "b.ttf"},
        {kNoto / "NotoSansDevanagari-Regular.ttf", "c.ttf"},
        {kAmiri / "Amiri-Slanted.ttf", "d.ttf"},
        {kAmiri / "Amiri-Regular.ttf", "e.ttf"},
        {kScheherazade / "Scheherazade-Regular.ttf", "f.ttf"},
    };
    for (const auto& [from, to] : fonts) {
      if (!fs::exists(from)) GTEST_SKIP() << from << " is not installed (scripts/deps installs it)";
      fs::copy_file(from, dir_ / to);
    }
    std::ofstream(dir_ / "broken.ttf") << "not a font";
    std::ofstream(dir_ / "notes.txt") << "not a font either";
    rt::FontCatalog::setFontFolder(dir_);
  }
  std::string fileOf(const std::optional<rt::FontCatalog::Face>& face) {
    return face ? fs::path(face->file).filename().string() : "(none)";
  }
  testing_support::TempDir scratch_{"font-folder"};
  fs::path dir_ = scratch_.path();
};

TEST_F(FontCatalogFilesTest, FamiliesAreFoundByTheNamesInsideTheFiles) {
  rt::FontCatalog catalog;
  struct Case {
    const char* family;
    bool bold;
    const char* file;
  } cases[] = {
      {"Noto Sans", false, "a.ttf"},
      {"noto sans", false, "a.ttf"},            // names compare without case
      {"Noto Sans", true, "b.ttf"},             // the bold face when there is one
      {"Noto Sans Devanagari", true, "c.ttf"},  // else the regular one (emboldened by the engine)
      {"Amiri", false, "e.ttf"},                // upright before slanted
      {"Noto", false, "(none)"},                // exactly the family asked for, never a near one
      {"Lateef", false, "(none)"},
  };
  for (const Case& c : cases) EXPECT_EQ(fileOf(catalog.find(c.family, c.bold)), c.file) << c.family;
}

TEST_F(FontCatalogFilesTest, LanguagesAreTheScriptsAFontDraws) {
  rt::FontCatalog catalog;
  EXPECT_EQ(catalog.familiesFor("hi"), std::vector<std::string>{"Noto Sans Devanagari"});
  auto arabic = catalog.familiesFor("ar");
  EXPECT_EQ(arabic, (std::vector<std::string>{"Amiri", "Scheherazade"}));
  auto latin = catalog.familiesFor("en");
  EXPECT_NE(std::find(latin.begin(), latin.end(), "Noto Sans"), latin.end());
  EXPECT_EQ(std::find(latin.begin(), latin.end(), "Noto Sans Devanagari"), latin.end());
  EXPECT_TRUE(catalog.familiesFor("xx").empty());
}

}  // namespace
