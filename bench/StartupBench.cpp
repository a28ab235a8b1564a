// Start-up inside one process: reading the content pack (whole, and what the
// app reads before it starts), and the whole way
// from nothing to the first frame drawn (text engine, pack, root with its
// construction and first-frame scripts, a renderer and its first, cold frame
// on a 750 x 1334 software surface). The first run in the process also pays
// for fontconfig and a cold file cache; it is kept as the counter "first_ms".
// The start-up of a whole desktop process is measured by bench/desktop-idle.sh.
//
//   StartupBench [--content DIR] [--scale N] [benchmark flags]     (or VT_BENCH_CONTENT=DIR)
//   StartupBench [--content DIR] --scale N --write-pack OUT
//
// --scale N measures a pack N times the size of DIR's (bench/ScaledPack.h):
// every symbol N times and a book N times as long. With --write-pack the grown
// pack is written to OUT and kept, and nothing is measured (scripts/bench
// starts the app's process on it).
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ScaledPack.h"
#include "platform/content/Library.h"
#include "platform/display/Stage.h"
#include "platform/headless/HeadlessServices.h"
#include "platform/render/Letterbox.h"
#include "platform/render/PictureDecoding.h"
#include "platform/render/Renderer.h"
#include "platform/render/SdlTextEngine.h"
#include "platform/runtime/AppHost.h"
#include "platform/runtime/Runtime.h"
#include "platform/sound/Mixer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path& pack() {
  static fs::path dir = fs::path(VT_SOURCE_DIR) / "content";
  return dir;
}

void BM_LoadPack(benchmark::State& state) {
  for (auto _ : state) {
    rt::Library library;
    library.load(pack());
    benchmark::DoNotOptimize(library.symbols().size());
  }
}
BENCHMARK(BM_LoadPack)->Unit(benchmark::kMillisecond);

// What the app reads before it starts: the library's top-level fields and
// sounds, and the symbols of the root's first frame.
void BM_LoadPackForStart(benchmark::State& state) {
  for (auto _ : state) {
    rt::Library library;
    library.loadStartingWith(pack());
    benchmark::DoNotOptimize(library.symbolsRead());
  }
}
BENCHMARK(BM_LoadPackForStart)->Unit(benchmark::kMillisecond);

// The app thread's part of reading the rest once its thread has read it:
// merging its symbols in beside those handed out, and letting go of the rest.
void BM_TakeInTheRest(benchmark::State& state) {
  std::unique_ptr<rt::Library> library;
  for (auto _ : state) {
    state.PauseTiming();
    library = std::make_unique<rt::Library>();  // the last one goes untimed
    library->loadStartingWith(pack());
    std::atomic<bool> read{false};
    library->readRest([&] { read = true; });
    while (!read) std::this_thread::yield();
    state.ResumeTiming();
    benchmark::DoNotOptimize(library->finishReading());
  }
}
// A fixed count: the timed part is a fraction of a millisecond beside a whole
// read untimed, so filling the usual half second of timed work would read
// the pack thousands of times.
BENCHMARK(BM_TakeInTheRest)->Iterations(40)->Unit(benchmark::kMillisecond);

void BM_LaunchToFirstFrame(benchmark::State& state) {
  const fs::path data = fs::temp_directory_path() / ("vt-startbench-" + std::to_string(::getpid()));
  double first = -1;
  for (auto _ : state) {
    auto start = Clock::now();
    {
      // As the app starts: the pack is read while the fonts are found.
      rt::AppHost::preload(pack());
      rt::SdlTextEngine text;
      rt::HeadlessServices services;
      services.setDataDirectory(data);
      rt::Mixer mixer(48000);
      rt::LaunchOptions options;
      options.contentDir = pack();
      options.dataDir = data;
      rt::AppHost host(options, services, mixer, &text);
      if (!host.launch()) {
        state.SkipWithError("the pack cannot be launched");
        break;
      }
      SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 750, 1334, 32, SDL_PIXELFORMAT_ARGB8888);
      SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
      {
        rt::Renderer renderer(sdl, text);
        const rt::Stage& stage = host.runtime().stage();
        renderer.draw(stage, rt::Letterbox::fit(stage.stageWidth(), stage.stageHeight(), 750, 1334));
        SDL_RenderFlush(sdl);
        if (first < 0) first = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        // Tearing down is not part of starting up.
        state.PauseTiming();
      }
      SDL_DestroyRenderer(sdl);
      SDL_FreeSurface(surface);
    }
    state.ResumeTiming();
  }
  std::error_code ec;
  fs::remove_all(data, ec);
  state.counters["first_ms"] = first;
}
BENCHMARK(BM_LaunchToFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  rt::AppHost::whenPackRead([](const rt::Library& library) {
    rt::PictureDecoding::decodeAheadIn(library.directory(), library.firstFramePictures());
  });
  if (const char* dir = std::getenv("VT_BENCH_CONTENT")) pack() = dir;
  std::vector<char*> rest = {argv[0]};
  int scale = 1;
  fs::path writeTo;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--content" && i + 1 < argc)
      pack() = argv[++i];
    else if (std::string(argv[i]) == "--write-pack" && i + 1 < argc)
      writeTo = argv[++i];
    else if (std::string(argv[i]) == "--scale" && i + 1 < argc)
      scale = std::max(1, std::atoi(argv[++i]));
    else
      rest.push_back(argv[i]);
  }
  if (!fs::exists(pack() / "library.json")) {
    std::cerr << "StartupBench: no content pack at " << pack().string()
              << " (give --content DIR or VT_BENCH_CONTENT)\n";
    return 2;
  }
  if (!writeTo.empty()) {
    bench::scaledPack(pack(), scale, writeTo);
    return 0;
  }
  fs::path grown;
  if (scale > 1) {
    grown = fs::temp_directory_path() / ("vt-scaled-pack-" + std::to_string(::getpid()));
    pack() = bench::scaledPack(pack(), scale, grown);
    std::cerr << "StartupBench: a pack " << scale << " times the size, in " << grown.string() << " ("
              << fs::file_size(grown / "library.json") / 1024 << " KB of library)\n";
  }
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!grown.empty()) {
    std::error_code ec;
    fs::remove_all(grown, ec);
  }
  return 0;
}
