// Drawing a lesson-like page: 120 buttons, each a rounded rectangle with an
// Arabic word, on the 750 x 1334 stage.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/display/Art.h"
#include "platform/display/Button.h"
#include "platform/display/Container.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/render/Renderer.h"
#include "platform/render/SdlTextEngine.h"

namespace {

const std::vector<std::string> kWords = {"بِسْمِ", "اللَّهِ", "الرَّحْمَٰنِ", "الرَّحِيمِ", "أَلْحَمْدُ", "لِلَّهِ",
                                         "رَبِّ", "الْعَالَمِينَ", "مَالِكِ", "يَوْمِ", "الدِّينِ", "نَسْتَعِينُ"};

std::shared_ptr<rt::Container> buttonArt(const std::string& word, double w, double h) {
  auto art = std::make_shared<rt::Container>();
  auto shape = std::make_shared<rt::Shape>();
  rt::ShapeItem item;
  item.bounds = {0, 0, w, h};
  item.cornerRadius = 12;
  item.fill = rt::Color{0xF4E9D0, 1.0};
  item.stroke = rt::Color{0x7A5C2E, 1.0};
  item.strokeWidth = 2;
  shape->items.push_back(item);
  art->addChild(shape);
  auto label = std::make_shared<rt::TextField>();
  label->style.font = "Amiri";
  label->style.size = 24;
  label->style.direction = rt::TextDirection::RightToLeft;
  label->style.align = rt::TextAlign::Center;
  label->boxWidth = w - 8;
  label->boxHeight = h - 8;
  label->x = 4;
  label->y = 4;
  label->setText(word);
  art->addChild(label);
  return art;
}

// 4 columns x 30 rows of buttons, every label different.
void buildPage(rt::Container& page) {
  const double w = 176, h = 40;
  for (int i = 0; i < 120; ++i) {
    auto button = std::make_shared<rt::Button>();
    std::string word = kWords[i % kWords.size()] + " " + kWords[(i / kWords.size() + 3) % kWords.size()];
    button->setStates(buttonArt(word, w, h), buttonArt(word, w, h), nullptr);
    button->x = 9 + (i % 4) * 184;
    button->y = 7 + (i / 4) * 44;
    page.addChild(button);
  }
}

struct Window {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  Window(int w, int h) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer = SDL_CreateSoftwareRenderer(surface);
  }
  ~Window() {
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
};

// A frame drawn with every cache warm: what each frame of an idle or
// animating page costs on the software renderer.
void BM_DrawPageWarm(benchmark::State& state) {
  rt::SdlTextEngine text;
  rt::Stage stage(750, 1334);
  auto page = std::make_shared<rt::Container>();
  buildPage(*page);
  stage.addChild(page);
  Window window(750, 1334);
  rt::Renderer renderer(window.renderer, text);
  rt::Letterbox placement = rt::Letterbox::fit(750, 1334, 750, 1334);
  renderer.draw(stage, placement);
  SDL_RenderFlush(window.renderer);
  uint64_t builds = renderer.cacheStats().textBuilds + renderer.cacheStats().shapeBuilds;
  for (auto _ : state) {
    renderer.draw(stage, placement);
    SDL_RenderFlush(window.renderer);
  }
  uint64_t after = renderer.cacheStats().textBuilds + renderer.cacheStats().shapeBuilds;
  state.counters["rebuilds"] = static_cast<double>(after - builds);
}
BENCHMARK(BM_DrawPageWarm)->Unit(benchmark::kMillisecond);

// The first frame of a page: every label shaped, every texture made.
void BM_DrawPageCold(benchmark::State& state) {
  rt::SdlTextEngine text;
  rt::Stage stage(750, 1334);
  auto page = std::make_shared<rt::Container>();
  buildPage(*page);
  stage.addChild(page);
  Window window(750, 1334);
  rt::Letterbox placement = rt::Letterbox::fit(750, 1334, 750, 1334);
  for (auto _ : state) {
    rt::Renderer renderer(window.renderer, text);
    renderer.draw(stage, placement);
    SDL_RenderFlush(window.renderer);
  }
}
BENCHMARK(BM_DrawPageCold)->Unit(benchmark::kMillisecond);

// The credits screen's snapshot of the page, caches warm, read back as RGBA.
void BM_SnapshotWarm(benchmark::State& state) {
  rt::SdlTextEngine text;
  auto page = std::make_shared<rt::Container>();
  buildPage(*page);
  rt::Renderer renderer(text);
  renderer.snapshot(*page, 750, 1334);
  for (auto _ : state) {
    rt::Image image = renderer.snapshot(*page, 750, 1334);
    benchmark::DoNotOptimize(image.rgba.data());
  }
}
BENCHMARK(BM_SnapshotWarm)->Unit(benchmark::kMillisecond);

// A snapshot by a renderer that has drawn nothing before.
void BM_SnapshotCold(benchmark::State& state) {
  rt::SdlTextEngine text;
  auto page = std::make_shared<rt::Container>();
  buildPage(*page);
  for (auto _ : state) {
    rt::Renderer renderer(text);
    rt::Image image = renderer.snapshot(*page, 750, 1334);
    benchmark::DoNotOptimize(image.rgba.data());
  }
}
BENCHMARK(BM_SnapshotCold)->Unit(benchmark::kMillisecond);

}  // namespace
