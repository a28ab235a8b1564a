#include "FaceSheet.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "TaughtMarks.h"
#include "Theme.h"
#include "platform/display/Art.h"
#include "platform/display/Container.h"
#include "platform/display/TextField.h"
#include "platform/render/Renderer.h"
#include "platform/render/SdlTextEngine.h"

namespace vt::gen {

namespace {

constexpr double kCaptionW = 300, kFaceW = 400, kHeaderH = 100, kArabicSize = 64, kLineSpacing = 1.5;
// Room for a face set larger than the first (its letters being smaller).
constexpr double kRowH = kArabicSize * 1.45 * kLineSpacing + 30;
// Each face is set at the size that gives this line the width it has in the
// first face, so the columns compare letters of one size, not nominal sizes.
const char* const kWidthProbe = "بِسْمِ اللّٰهِ الرَّحْمٰنِ الرَّحِيْمِ";

std::shared_ptr<rt::Shape> box(double x, double y, double w, double h, uint32_t rgb) {
  auto shape = std::make_shared<rt::Shape>();
  rt::ShapeItem item;
  item.bounds = {x, y, w, h};
  item.fill = rt::Color{rgb, 1.0};
  shape->items.push_back(item);
  return shape;
}

std::shared_ptr<rt::TextField> label(const std::string& text, const std::string& family, double size, double x,
                                     double y, double w, double h) {
  auto f = std::make_shared<rt::TextField>();
  f->style.font = family;
  f->style.size = size;
  f->style.color = rt::Color{0x1b2b3a, 1.0};
  f->style.multiline = true;
  f->boxWidth = w;
  f->boxHeight = h;
  f->x = x;
  f->y = y;
  f->setText(text);
  return f;
}

}  // namespace

std::vector<std::string> candidateArabicFaces() {
  return {"Amiri", "Amiri Quran", "Scheherazade", "Noto Naskh Arabic", "Lateef"};
}

int writeFaceSheet(const std::filesystem::path& png) {
  rt::SdlTextEngine text;
  std::vector<std::string> faces;
  for (const std::string& family : candidateArabicFaces()) {
    if (text.hasFont(family))
      faces.push_back(family);
    else
      std::cerr << "vt-generate: " << rt::FontCatalog::missingMessage(family) << "; left out of the sheet\n";
  }
  const double width = kCaptionW + kFaceW * double(faces.size());
  const double height = kHeaderH + kRowH * double(kTaughtCombinations.size());
  std::vector<double> sizes;
  for (const std::string& family : faces) {
    rt::TextStyle style;
    style.font = family;
    style.size = kArabicSize;
    style.direction = rt::TextDirection::RightToLeft;
    double w = text.measure(style, kWidthProbe, 0).width;
    style.font = faces.front();
    double first = text.measure(style, kWidthProbe, 0).width;
    sizes.push_back(w > 0 ? kArabicSize * first / w : kArabicSize);
  }

  auto sheet = std::make_shared<rt::Container>();
  sheet->addChild(box(0, 0, width, height, 0xffffff));
  for (size_t c = 0; c < faces.size(); ++c) {
    const double x = kCaptionW + kFaceW * double(c);
    auto head = label(faces[c] + (faces[c] == theme::kArabicFont ? "  (chosen)" : ""), theme::kLatinFont, 26, x + 10,
                      14, kFaceW - 20, 40);
    head->style.bold = true;
    head->style.align = rt::TextAlign::Center;
    sheet->addChild(head);
    char scale[64];
    std::snprintf(scale, sizeof scale, "set at %.2f x the size", sizes[c] / kArabicSize);
    auto note = label(scale, theme::kLatinFont, 20, x + 10, 54, kFaceW - 20, 34);
    note->style.align = rt::TextAlign::Center;
    sheet->addChild(note);
  }
  for (size_t r = 0; r < kTaughtCombinations.size(); ++r) {
    const TaughtCombination& combination = kTaughtCombinations[r];
    const double y = kHeaderH + kRowH * double(r);
    sheet->addChild(box(0, y, width, 2, 0xd9d2c0));
    sheet->addChild(label(combination.what, theme::kLatinFont, 22, 16, y + 20, kCaptionW - 28, kRowH - 30));
    for (size_t c = 0; c < faces.size(); ++c) {
      const double x = kCaptionW + kFaceW * double(c);
      // The tinted band is the line's own box: ink outside it reaches into
      // the line above or below when the text wraps.
      const double lineH = sizes[c] * kLineSpacing, lineTop = y + (kRowH - lineH) / 2;
      sheet->addChild(box(x + 12, lineTop, kFaceW - 24, lineH, 0xf4efe1));
      auto arabic = label(combination.text, faces[c], sizes[c], x + 12, lineTop, kFaceW - 24, lineH);
      arabic->style.multiline = false;
      arabic->style.align = rt::TextAlign::Center;
      arabic->style.direction = rt::TextDirection::RightToLeft;
      arabic->style.lineSpacing = kLineSpacing;
      sheet->addChild(arabic);
    }
  }
  rt::Renderer renderer(text);
  rt::Image image = renderer.snapshot(*sheet, static_cast<int>(width), static_cast<int>(height));
  if (!png.parent_path().empty()) std::filesystem::create_directories(png.parent_path());
  if (!rt::Renderer::savePng(image, png.string())) throw std::runtime_error("cannot write " + png.string());
  return static_cast<int>(faces.size());
}

}  // namespace vt::gen
