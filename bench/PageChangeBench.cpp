// A page change of the real app, page by page over a whole content pack: the
// app launched headless, the main screen open, then for every page the book's
// go-to, the root's refresh, the first-frame scripts and one frame tick (the
// "logic"), and the same followed by drawing the next frame on a software
// renderer over a 750 x 1334 surface, as the desktop window draws a phone-sized
// stage (the "logic + draw").
//
//   PageChangeBench [--content DIR] [--iterations N] [benchmark flags]
//       one benchmark per page and kind, then a summary over the pages
//   PageChangeBench --table [--content DIR] [--sweeps N]
//       turns every page N times without the benchmark library and prints a
//       table, one line per page, and the same summary
//
// Every change starts from the neighbouring page (the one a reader turns from),
// after that page has settled: its deferred set-ups have run and its frame has
// been drawn. The half second of clock after each change is measured apart
// ("after"): the set-ups pages schedule a few tens of milliseconds after entry
// land there, and the worst single step of it is what a reader could notice.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/VelmiTorvel.h"
#include "book/mcCon_18.h"
#include "platform/AppHost.h"
#include "platform/Mixer.h"
#include "platform/Runtime.h"
#include "platform/Stage.h"
#include "platform/headless/HeadlessServices.h"
#include "platform/sdl/Letterbox.h"
#include "platform/sdl/Renderer.h"
#include "platform/sdl/SdlTextEngine.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kMixerRate = 48000;
constexpr int kSurfaceWidth = 750, kSurfaceHeight = 1334;
constexpr int64_t kSettleMs = 500;
// The root wires the navigator 40 ms after the main screen shows and fades the
// book in over a second; page changes are measured once both are behind.
constexpr int64_t kMainScreenSettleMs = 1200;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

/// The real app on the headless backend, on its main screen, with a software
/// renderer of its own to draw frames into.
class PagedApp {
 public:
  explicit PagedApp(const fs::path& pack) {
    data_ = fs::temp_directory_path() / ("vt-pagebench-" + std::to_string(::getpid()));
    fs::remove_all(data_);
    fs::create_directories(data_);
    services_.setDataDirectory(data_);
    rt::LaunchOptions options;
    options.contentDir = pack;
    options.dataDir = data_;
    host_ = std::make_unique<rt::AppHost>(options, services_, mixer_, &text_);
    if (!host_->launch()) {
      problem_ = "the pack " + pack.string() + " cannot be launched (see the message above)";
      return;
    }
    root_ = dynamic_cast<vt::VelmiTorvel*>(host_->root());
    if (!root_) {
      problem_ = "the pack's root is not the app's root clip";
      return;
    }
    rt::Runtime& runtime = host_->runtime();
    runtime.advanceBy(kSettleMs);  // the start screen's own deferred work
    root_->gotoAndStop("main");    // what the play button does
    runtime.flushCreated();
    runtime.advanceBy(kMainScreenSettleMs);
    book_ = root_->book();
    if (!book_) {
      problem_ = "the main screen holds no book (mcCon)";
      return;
    }
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, kSurfaceWidth, kSurfaceHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    sdl_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
    if (!sdl_) {
      problem_ = std::string("no software renderer: ") + SDL_GetError();
      return;
    }
    renderer_ = std::make_unique<rt::Renderer>(sdl_, text_);
    placement_ = rt::Letterbox::fit(runtime.stage().stageWidth(), runtime.stage().stageHeight(), kSurfaceWidth,
                                    kSurfaceHeight);
    draw();
  }

  ~PagedApp() {
    renderer_.reset();
    if (host_) host_->shutdown();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (surface_) SDL_FreeSurface(surface_);
    std::error_code ec;
    fs::remove_all(data_, ec);
  }

  bool ok() const { return problem_.empty(); }
  const std::string& problem() const { return problem_; }
  int pages() const { return book_ ? book_->totalFrames() : 0; }
  int page() const { return book_ ? book_->currentFrame() : 0; }
  /// The page a reader turns from to reach `page`.
  int neighbourOf(int page) const { return page > 1 ? page - 1 : std::min(2, pages()); }

  /// The logic of a page change, as the navigator runs it: returns milliseconds.
  double change(int page) {
    rt::Runtime& runtime = host_->runtime();
    auto start = Clock::now();
    book_->gotoAndStop(page);
    root_->manageNP();
    runtime.flushCreated();
    tick();
    return msSince(start);
  }

  /// Draws the next frame into the surface: returns milliseconds.
  double draw() {
    auto start = Clock::now();
    renderer_->draw(host_->runtime().stage(), placement_);
    SDL_RenderFlush(sdl_);
    return msSince(start);
  }

  /// Runs the clock on for half a second the way the loop does, step by due
  /// step; returns the longest step in milliseconds.
  double settle() {
    rt::Runtime& runtime = host_->runtime();
    const int64_t until = runtime.now() + kSettleMs;
    double longest = 0;
    while (runtime.now() < until) {
      auto start = Clock::now();
      runtime.advanceTo(std::min(until, runtime.nextDueTime()));
      longest = std::max(longest, msSince(start));
    }
    return longest;
  }

  /// Puts the book on `page` with everything it schedules done and, when
  /// `drawn`, its frame drawn. Not measured.
  void standOn(int page, bool drawn) {
    change(page);
    settle();
    if (drawn) draw();
  }

  rt::Renderer::CacheStats cacheStats() const { return renderer_->cacheStats(); }

 private:
  /// Advances to exactly the next frame tick, running the timers due before it.
  void tick() {
    rt::Runtime& runtime = host_->runtime();
    const uint64_t ticks = runtime.tickCount();
    while (runtime.tickCount() == ticks) runtime.advanceTo(runtime.nextDueTime());
  }

  fs::path data_;
  rt::SdlTextEngine text_;
  rt::HeadlessServices services_;
  rt::Mixer mixer_{kMixerRate};
  std::unique_ptr<rt::AppHost> host_;
  vt::VelmiTorvel* root_ = nullptr;
  vt::mcCon_18* book_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<rt::Renderer> renderer_;
  rt::Letterbox placement_;
  std::string problem_;
};

/// Everything measured on one page.
struct PageFigures {
  std::vector<double> logic, logicAndDraw, after;
  double firstDraw = -1;  ///< logic + draw the first time the renderer met the page
};

struct Settings {
  fs::path pack = fs::path(VT_SOURCE_DIR) / "content";
  int iterations = 20;
  int sweeps = 5;
  bool table = false;
};

void printSummary(const std::map<int, PageFigures>& pages) {
  struct Column {
    const char* name;
    std::vector<double> PageFigures::*values;
  };
  const Column columns[] = {{"logic", &PageFigures::logic},
                            {"logic + draw", &PageFigures::logicAndDraw},
                            {"after (worst step of the next 0.5 s)", &PageFigures::after}};
  std::printf("\nover %zu pages (median of each page's runs):\n", pages.size());
  for (const Column& column : columns) {
    std::vector<double> medians;
    int worstPage = 0;
    double worst = -1, worstSingle = 0;
    for (const auto& [page, figures] : pages) {
      const auto& values = figures.*column.values;
      if (values.empty()) continue;
      double m = median(values);
      medians.push_back(m);
      if (m > worst) worst = m, worstPage = page;
      worstSingle = std::max(worstSingle, *std::max_element(values.begin(), values.end()));
    }
    if (medians.empty()) continue;
    std::printf("  %-38s median %7.3f ms, worst page %2d at %7.3f ms (slowest single run %.3f ms)\n", column.name,
                median(medians), worstPage, worst, worstSingle);
  }
  std::vector<double> first;
  int firstPage = 0;
  double firstWorst = -1;
  for (const auto& [page, figures] : pages) {
    if (figures.firstDraw < 0) continue;
    first.push_back(figures.firstDraw);
    if (figures.firstDraw > firstWorst) firstWorst = figures.firstDraw, firstPage = page;
  }
  if (!first.empty())
    std::printf("  %-38s median %7.3f ms, worst page %2d at %7.3f ms\n", "logic + draw, first visit", median(first),
                firstPage, firstWorst);
}

int runTable(const Settings& settings) {
  PagedApp app(settings.pack);
  if (!app.ok()) {
    std::cerr << "PageChangeBench: " << app.problem() << '\n';
    return 2;
  }
  std::map<int, PageFigures> pages;
  for (int sweep = 0; sweep < settings.sweeps; ++sweep) {
    // Logic alone, every page in reading order, nothing drawn.
    for (int p = 1; p <= app.pages(); ++p) {
      app.standOn(app.neighbourOf(p), false);
      pages[p].logic.push_back(app.change(p));
      pages[p].after.push_back(app.settle());
    }
    // Then with the frame after each change drawn; the first sweep meets
    // every page's art for the first time.
    for (int p = 1; p <= app.pages(); ++p) {
      app.standOn(app.neighbourOf(p), true);
      double ms = app.change(p);
      ms += app.draw();
      pages[p].logicAndDraw.push_back(ms);
      if (sweep == 0) pages[p].firstDraw = ms;
    }
  }
  std::printf("%4s %10s %10s %14s %12s %12s\n", "page", "logic ms", "worst ms", "logic+draw ms", "first ms",
              "after ms");
  for (const auto& [p, f] : pages) {
    std::printf("%4d %10.3f %10.3f %14.3f %12.3f %12.3f\n", p, median(f.logic),
                *std::max_element(f.logic.begin(), f.logic.end()), median(f.logicAndDraw), f.firstDraw,
                median(f.after));
  }
  printSummary(pages);
  auto stats = app.cacheStats();
  std::printf("renderer caches at the end: %zu text, %zu shape, %zu bitmap textures\n", stats.textTextures,
              stats.shapeTextures, stats.bitmapTextures);
  return 0;
}

int runBenchmarks(const Settings& settings, int argc, char** argv) {
  PagedApp app(settings.pack);
  if (!app.ok()) {
    std::cerr << "PageChangeBench: " << app.problem() << '\n';
    return 2;
  }
  std::map<int, PageFigures> pages;
  const int count = app.pages();
  for (int p = 1; p <= count; ++p) {
    benchmark::RegisterBenchmark(("BM_PageChangeLogic/page:" + std::to_string(p)).c_str(),
                                 [&app, &pages, p](benchmark::State& state) {
                                   auto& figures = pages[p];
                                   for (auto _ : state) {
                                     app.standOn(app.neighbourOf(p), false);
                                     double ms = app.change(p);
                                     state.SetIterationTime(ms / 1000);
                                     figures.logic.push_back(ms);
                                     figures.after.push_back(app.settle());
                                   }
                                   state.counters["after_ms"] = median(figures.after);
                                 })
        ->UseManualTime()
        ->Iterations(settings.iterations)
        ->Unit(benchmark::kMillisecond);
  }
  for (int p = 1; p <= count; ++p) {
    benchmark::RegisterBenchmark(("BM_PageChangeLogicAndDraw/page:" + std::to_string(p)).c_str(),
                                 [&app, &pages, p](benchmark::State& state) {
                                   auto& figures = pages[p];
                                   for (auto _ : state) {
                                     app.standOn(app.neighbourOf(p), true);
                                     double ms = app.change(p);
                                     ms += app.draw();
                                     state.SetIterationTime(ms / 1000);
                                     if (figures.firstDraw < 0) figures.firstDraw = ms;
                                     figures.logicAndDraw.push_back(ms);
                                   }
                                   state.counters["first_ms"] = figures.firstDraw;
                                 })
        ->UseManualTime()
        ->Iterations(settings.iterations)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printSummary(pages);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  if (const char* pack = std::getenv("VT_BENCH_CONTENT")) settings.pack = pack;
  // Our own options are taken out; the rest goes to the benchmark library.
  std::vector<char*> rest = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto number = [&](int& into) {
      if (i + 1 < argc) into = std::max(1, std::atoi(argv[++i]));
    };
    if (arg == "--table") settings.table = true;
    else if (arg == "--content" && i + 1 < argc) settings.pack = argv[++i];
    else if (arg == "--iterations") number(settings.iterations);
    else if (arg == "--sweeps") number(settings.sweeps);
    else rest.push_back(argv[i]);
  }
  if (!fs::exists(settings.pack / "library.json")) {
    std::cerr << "PageChangeBench: no content pack at " << settings.pack.string()
              << " (give --content DIR or VT_BENCH_CONTENT)\n";
    return 2;
  }
  if (settings.table) return runTable(settings);
  int restCount = static_cast<int>(rest.size());
  return runBenchmarks(settings, restCount, rest.data());
}
