// Drawing a lesson-like page: 120 buttons, each a rounded rectangle with an
// Arabic word, on the 750 x 1334 stage; and the real app's busiest page while
// one of its strips plays, frame by frame as the loop runs it.
//
//   RenderBench [benchmark flags]     (the pack from VT_BENCH_CONTENT, else content/)
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PagedApp.h"

#include "platform/display/Art.h"
#include "platform/display/Button.h"
#include "platform/display/Clip.h"
#include "platform/display/Container.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/render/Renderer.h"
#include "platform/render/SdlTextEngine.h"

namespace {

const std::vector<std::string> kWords = {"بِسْمِ", "اللَّهِ",     "الرَّحْمَٰنِ", "الرَّحِيمِ", "أَلْحَمْدُ", "لِلَّهِ",
                                         "رَبِّ",  "الْعَالَمِينَ", "مَالِكِ",   "يَوْمِ",    "الدِّينِ", "نَسْتَعِينُ"};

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

/// The page of buttons on a stage, with a software window the stage's size.
struct ButtonPage {
  rt::SdlTextEngine text;
  rt::Stage stage{750, 1334};
  std::shared_ptr<rt::Container> page = std::make_shared<rt::Container>();
  Window window{750, 1334};
  rt::Letterbox placement = rt::Letterbox::fit(750, 1334, 750, 1334);
  ButtonPage() {
    buildPage(*page);
    stage.addChild(page);
  }
};

// A frame drawn whole with every cache warm: what a frame costs when all of
// it has to be drawn again (a page turn, a window resized).
void BM_DrawPageWarm(benchmark::State& state) {
  ButtonPage b;
  auto& [text, stage, page, window, placement] = b;
  rt::Renderer renderer(window.renderer, text);
  renderer.draw(stage, placement);
  SDL_RenderFlush(window.renderer);
  uint64_t builds = renderer.cacheStats().textBuilds + renderer.cacheStats().shapeBuilds;
  for (auto _ : state) {
    renderer.invalidate();
    renderer.draw(stage, placement);
    SDL_RenderFlush(window.renderer);
  }
  uint64_t after = renderer.cacheStats().textBuilds + renderer.cacheStats().shapeBuilds;
  state.counters["rebuilds"] = static_cast<double>(after - builds);
}
BENCHMARK(BM_DrawPageWarm)->Unit(benchmark::kMillisecond);

// One button pressed and released in turn: the frame repaints that button.
void BM_DrawPageOneButtonChanged(benchmark::State& state) {
  ButtonPage b;
  auto& [text, stage, page, window, placement] = b;
  rt::Renderer renderer(window.renderer, text);
  auto* button = dynamic_cast<rt::Button*>(page->getChildAt(57));
  button->downState()->y = 2;  // the pressed art sits lower
  renderer.draw(stage, placement);
  bool down = false;
  for (auto _ : state) {
    down = !down;
    button->setState(down ? rt::Button::State::Down : rt::Button::State::Up);
    renderer.draw(stage, placement);
    SDL_RenderFlush(window.renderer);
  }
  state.counters["partial"] = static_cast<double>(renderer.cacheStats().partialRepaints);
}
BENCHMARK(BM_DrawPageOneButtonChanged)->Unit(benchmark::kMillisecond);

// The first frame of a page: every label shaped, every texture made.
void BM_DrawPageCold(benchmark::State& state) {
  ButtonPage b;
  auto& [text, stage, page, window, placement] = b;
  for (auto _ : state) {
    rt::Renderer renderer(window.renderer, text);
    renderer.draw(stage, placement);
    SDL_RenderFlush(window.renderer);
  }
}
BENCHMARK(BM_DrawPageCold)->Unit(benchmark::kMillisecond);

// The credits screen's snapshot of the page, caches warm, read back as RGBA;
// two pages in turn, so every snapshot is drawn whole.
void BM_SnapshotWarm(benchmark::State& state) {
  rt::SdlTextEngine text;
  std::shared_ptr<rt::Container> pages[2] = {std::make_shared<rt::Container>(), std::make_shared<rt::Container>()};
  for (auto& page : pages) buildPage(*page);
  rt::Renderer renderer(text);
  renderer.snapshot(*pages[0], 750, 1334);
  renderer.snapshot(*pages[1], 750, 1334);
  int turn = 0;
  for (auto _ : state) {
    rt::Image image = renderer.snapshot(*pages[turn ^= 1], 750, 1334);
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

// The page with the most objects and the button on it that starts a strip.
constexpr int kBusiestPage = 28;
constexpr const char* kStripButton = "clip/btnCon1/btn2";
constexpr const char* kStrip = "mcSound1";

bench::PagedApp& pagedApp() {
  static std::filesystem::path pack = [] {
    const char* dir = std::getenv("VT_BENCH_CONTENT");
    return dir ? std::filesystem::path(dir) : std::filesystem::path(VT_SOURCE_DIR) / "content";
  }();
  static bench::PagedApp app(pack);
  return app;
}

// Taps the button that starts the page's strip, as a reader would.
bool startStrip(bench::PagedApp& app) {
  rt::DisplayObject* button = app.book().findPath(kStripButton);
  if (!button) return false;
  rt::Rect bounds = button->boundsIn(nullptr);
  rt::Point centre{bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};
  app.runtime().pointerDown(centre);
  app.runtime().pointerUp(centre);
  app.runtime().flushCreated();
  auto* strip = dynamic_cast<rt::Clip*>(app.book().findPath(kStrip));
  return strip && strip->isPlaying();
}

// The busiest page drawn whole with every cache warm: what a frame costs
// when everything on it has to be drawn again.
void BM_BusiestPageWhole(benchmark::State& state) {
  bench::PagedApp& app = pagedApp();
  if (!app.ok()) {
    state.SkipWithError(app.problem().c_str());
    return;
  }
  app.standOn(kBusiestPage, true);
  for (auto _ : state) {
    app.renderer().invalidate();
    app.draw();
  }
}
BENCHMARK(BM_BusiestPageWhole)->Unit(benchmark::kMillisecond);

// One frame of the loop on the busiest page while a strip plays: the tick's
// app work, then drawing when the renderer says the picture is out of date.
// A frame lasts 41.7 ms at 24 fps; the counters say how many frames drew.
void BM_StripPlayingFrame(benchmark::State& state) {
  bench::PagedApp& app = pagedApp();
  if (!app.ok()) {
    state.SkipWithError(app.problem().c_str());
    return;
  }
  app.standOn(kBusiestPage, true);
  if (!startStrip(app)) {
    state.SkipWithError("the strip on the busiest page does not start");
    return;
  }
  app.draw();
  rt::FrameHooks hooks;
  hooks.needsDrawing = [&app] { return app.needsDrawing(); };
  double drawMs = 0;
  hooks.draw = [&app, &drawMs] { drawMs += app.draw(); };
  int64_t frames = 0, drawn = 0;
  double totalMs = 0;
  for (auto _ : state) {
    auto* strip = dynamic_cast<rt::Clip*>(app.book().findPath(kStrip));
    if (!strip || !strip->isPlaying()) {
      state.PauseTiming();
      startStrip(app);
      state.ResumeTiming();
    }
    auto start = bench::Clock::now();
    rt::FrameOutcome outcome = rt::runFrame(app.runtime(), hooks, app.runtime().nextDueTime());
    double ms = bench::msSince(start);
    state.SetIterationTime(ms / 1000);
    totalMs += ms;
    ++frames;
    if (outcome.drew) ++drawn;
  }
  if (frames == 0) return;
  state.counters["draws_per_frame"] = static_cast<double>(drawn) / frames;
  state.counters["draw_ms_per_frame"] = drawMs / frames;
  state.counters["share_of_frame_pct"] = totalMs / frames / (1000.0 / 24) * 100;
}
BENCHMARK(BM_StripPlayingFrame)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMillisecond);

}  // namespace
