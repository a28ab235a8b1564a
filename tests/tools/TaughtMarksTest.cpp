// The marks the book teaches, drawn in the pack's Arabic face as a word
// button draws them, each combination against a small picture of it that was
// looked at when it was written: a face that stacks two marks in one column,
// merges them or drops one draws another picture. VT_UPDATE_REFERENCES=1
// writes the pictures anew (look at them before committing); a failure leaves
// the picture drawn and its difference in the build folder's marks-shots.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "../../tools/generate/TaughtMarks.h"
#include "../../tools/generate/Theme.h"
#include "platform/display/Container.h"
#include "platform/display/TextField.h"
#include "platform/render/FontCatalog.h"
#include "platform/render/ImageCompare.h"
#include "platform/render/Renderer.h"
#include "platform/render/SdlTextEngine.h"

namespace {

namespace fs = std::filesystem;
using namespace vt::gen;

// Drawn at twice the stage size, so a mark is a few dozen pixels.
constexpr double kScale = 2;
constexpr double kBoxW = 360;
// As the scenario runner compares its shots: the edges of glyphs may differ
// by a few steps between runs of the rasteriser, a moved mark by far more.
constexpr int kChannelTolerance = 48;

bool updating() {
  const char* update = std::getenv("VT_UPDATE_REFERENCES");
  return update && *update && std::string(update) != "0";
}

TEST(TaughtMarks, EachCombinationDrawsAsItsReference) {
  rt::SdlTextEngine text;
  ASSERT_TRUE(text.hasFont(theme::kArabicFont)) << rt::FontCatalog::missingMessage(theme::kArabicFont);
  rt::Renderer renderer(text);
  const double size = theme::kArabicSize * theme::kArabicFaceScale, boxH = size * 1.5, pad = size * 0.5;
  const fs::path references = fs::path(VT_SOURCE_DIR) / "tests" / "reference" / "marks";
  const fs::path shots = fs::path(VT_BINARY_DIR) / "marks-shots";
  for (const TaughtCombination& c : kTaughtCombinations) {
    SCOPED_TRACE(std::string(c.name) + ": " + c.what);
    auto root = std::make_shared<rt::Container>();
    auto sheet = std::make_shared<rt::Container>();
    sheet->scaleX = sheet->scaleY = kScale;
    auto field = std::make_shared<rt::TextField>();
    field->style.font = theme::kArabicFont;
    field->style.size = size;
    field->style.direction = rt::TextDirection::RightToLeft;
    field->style.align = rt::TextAlign::Center;
    field->style.lineSpacing = 1.5;
    field->boxWidth = kBoxW;
    field->boxHeight = boxH;
    field->y = pad;
    field->setText(c.text);
    sheet->addChild(field);
    root->addChild(sheet);
    rt::Image image = renderer.snapshot(*root, int(kBoxW * kScale), int((boxH + 2 * pad) * kScale));
    const fs::path reference = references / (std::string(c.name) + ".png");
    if (updating()) {
      fs::create_directories(references);
      EXPECT_TRUE(rt::Renderer::savePng(image, reference.string()));
      continue;
    }
    std::string problem;
    auto expected = rt::loadPng(reference.string(), &problem);
    ASSERT_TRUE(expected.has_value()) << problem << "; run with VT_UPDATE_REFERENCES=1 to write it";
    rt::ImageDifference d = rt::compareImages(image, *expected, kChannelTolerance);
    if (d.sameSize && d.differing == 0) continue;
    fs::create_directories(shots);
    rt::Renderer::savePng(image, (shots / (std::string(c.name) + "-actual.png")).string());
    if (d.sameSize) rt::Renderer::savePng(d.diff, (shots / (std::string(c.name) + "-diff.png")).string());
    ADD_FAILURE() << "\"" << c.text << "\" draws otherwise than " << reference.string() << ": "
                  << (d.sameSize ? std::to_string(d.differing) + " pixels apart" : "a picture of another size")
                  << "; the picture and the difference are in " << shots.string();
  }
}

}  // namespace
