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
//   PageChangeBench --tours N [--content DIR]
//       reads the book N times from the first page to the last, every page
//       drawn, and prints the process's memory after each tour: its peak
//       resident size so far (getrusage) and what it holds now
//
// Every change starts from the neighbouring page (the one a reader turns from),
// after that page has settled: its deferred set-ups have run and its frame has
// been drawn. The half second of clock after each change is measured apart
// ("after"): the set-ups pages schedule a few tens of milliseconds after entry
// land there, and the worst single step of it is what a reader could notice.
// The table also shows what standing on each page costs the loop while nothing
// moves ("idle": app-thread work per second of clock as a share of one core,
// and how many frames needed drawing in that time).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "PagedApp.h"

namespace {

using bench::median;
using bench::PagedApp;
namespace fs = std::filesystem;

/// Everything measured on one page.
struct PageFigures {
  std::vector<double> logic, logicAndDraw, after;
  double firstDraw = -1;       ///< logic + draw the first time the renderer met the page
  uint64_t rebuilt = 0;        ///< textures made by the last logic + draw, once every page had been drawn
  bench::PagedApp::Idle idle;  ///< standing on the page once it has settled and been drawn
};

// Long enough to hold a few hundred ticks, short enough for 64 pages.
constexpr int64_t kIdleMs = 2000;

struct Settings {
  fs::path pack = fs::path(VT_SOURCE_DIR) / "content";
  int iterations = 20;
  int sweeps = 5;
  int tours = 0;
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

uint64_t textureBuilds(const rt::Renderer::CacheStats& stats) {
  return stats.textBuilds + stats.shapeBuilds + stats.bitmapLoads;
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
      const uint64_t builds = textureBuilds(app.cacheStats());
      double ms = app.change(p);
      ms += app.draw();
      pages[p].logicAndDraw.push_back(ms);
      pages[p].rebuilt = textureBuilds(app.cacheStats()) - builds;
      if (sweep == 0) {
        pages[p].firstDraw = ms;
        app.settle();
        app.draw();
        pages[p].idle = app.idle(kIdleMs);
      }
    }
  }
  std::printf("%4s %10s %10s %14s %12s %8s %12s %10s %6s\n", "page", "logic ms", "worst ms", "logic+draw ms",
              "first ms", "rebuilt", "after ms", "idle %", "draws");
  for (const auto& [p, f] : pages) {
    std::printf("%4d %10.3f %10.3f %14.3f %12.3f %8llu %12.3f %10.3f %6d\n", p, median(f.logic),
                *std::max_element(f.logic.begin(), f.logic.end()), median(f.logicAndDraw), f.firstDraw,
                static_cast<unsigned long long>(f.rebuilt), median(f.after), f.idle.msPerSecond / 10, f.idle.draws);
  }
  printSummary(pages);
  double idleWorst = 0;
  int idlePage = 0, drawing = 0;
  std::vector<double> idle;
  for (const auto& [p, f] : pages) {
    idle.push_back(f.idle.msPerSecond / 10);
    if (f.idle.draws > 0) ++drawing;
    if (idle.back() > idleWorst) idleWorst = idle.back(), idlePage = p;
  }
  std::printf("  %-38s median %7.3f %% of a core, worst page %2d at %.3f %%; %d pages drew frames while idle\n",
              "idle on a page (the loop's own work)", median(idle), idlePage, idleWorst, drawing);
  auto stats = app.cacheStats();
  std::printf("renderer caches at the end: %zu text, %zu shape, %zu bitmap textures\n", stats.textTextures,
              stats.shapeTextures, stats.bitmapTextures);
  return 0;
}

double peakResidentMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;  // Linux counts kilobytes
}

double residentMb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024.0) / 1024.0;
}

double textureMb(const rt::Renderer::CacheStats& stats) {
  return static_cast<double>(stats.textBytes + stats.shapeBytes + stats.bitmapBytes + stats.fillTileBytes) /
         (1024.0 * 1024.0);
}

int runTours(const Settings& settings) {
  PagedApp app(settings.pack);
  if (!app.ok()) {
    std::cerr << "PageChangeBench: " << app.problem() << '\n';
    return 2;
  }
  std::printf("after launch: peak %.1f MB, resident %.1f MB\n", peakResidentMb(), residentMb());
  std::printf("%4s %10s %12s %8s %8s %8s %10s %16s\n", "tour", "peak MB", "resident MB", "text", "shape", "bitmap",
              "texture MB", "text/shape MB");
  for (int tour = 1; tour <= settings.tours; ++tour) {
    for (int p = 1; p <= app.pages(); ++p) {
      app.change(p);
      app.draw();
      app.settle();
      app.draw();
    }
    auto stats = app.cacheStats();
    std::printf("%4d %10.1f %12.1f %8zu %8zu %8zu %10.1f %8.1f/%.1f\n", tour, peakResidentMb(), residentMb(),
                stats.textTextures, stats.shapeTextures, stats.bitmapTextures, textureMb(stats),
                stats.textBytes / 1048576.0, stats.shapeBytes / 1048576.0);
  }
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
    if (arg == "--table")
      settings.table = true;
    else if (arg == "--content" && i + 1 < argc)
      settings.pack = argv[++i];
    else if (arg == "--iterations")
      number(settings.iterations);
    else if (arg == "--sweeps")
      number(settings.sweeps);
    else if (arg == "--tours")
      number(settings.tours);
    else
      rest.push_back(argv[i]);
  }
  if (!fs::exists(settings.pack / "library.json")) {
    std::cerr << "PageChangeBench: no content pack at " << settings.pack.string()
              << " (give --content DIR or VT_BENCH_CONTENT)\n";
    return 2;
  }
  if (settings.tours > 0) return runTours(settings);
  if (settings.table) return runTable(settings);
  int restCount = static_cast<int>(rest.size());
  return runBenchmarks(settings, restCount, rest.data());
}
