#pragma once
// The real app on the headless backend, launched from a content pack and
// brought to its main screen, with a software renderer of its own: what the
// benchmarks that turn pages and tap buttons drive.
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/VelmiTorvel.h"
#include "book/mcCon_18.h"
#include "platform/base/Allocator.h"
#include "platform/content/Library.h"
#include "platform/display/Stage.h"
#include "platform/headless/HeadlessServices.h"
#include "platform/render/Letterbox.h"
#include "platform/render/Renderer.h"
#include "platform/render/SdlTextEngine.h"
#include "platform/runtime/AppHost.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/Runtime.h"
#include "platform/sound/Mixer.h"

namespace bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline constexpr int kMixerRate = 48000;
inline constexpr int kSurfaceWidth = 750, kSurfaceHeight = 1334;
inline constexpr int64_t kSettleMs = 500;
// The root wires the navigator 40 ms after the main screen shows and fades the
// book in over a second; page changes are measured once both are behind.
inline constexpr int64_t kMainScreenSettleMs = 1200;

inline double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

inline double median(std::vector<double> values) {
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
    rt::limitAllocatorArenas();  // as the app's main() does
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
    placement_ =
        rt::Letterbox::fit(runtime.stage().stageWidth(), runtime.stage().stageHeight(), kSurfaceWidth, kSurfaceHeight);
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
      rt::runFrame(runtime, {}, std::min(until, runtime.nextDueTime()));
      longest = std::max(longest, msSince(start));
    }
    return longest;
  }

  /// Whether the loop would draw a frame now: the renderer's own test.
  bool needsDrawing() { return renderer_->needsRedraw(host_->runtime().stage(), placement_); }

  /// What the loop does while the reader only looks at the page.
  struct Idle {
    double msPerSecond = 0;  ///< app-thread work per second of clock
    int draws = 0;           ///< frames that needed drawing in that time
  };
  /// Runs `ms` of clock the way the desktop loop does: every due step, then a
  /// frame drawn only when the tree changed. The time spent waiting is not counted.
  Idle idle(int64_t ms) {
    rt::Runtime& runtime = host_->runtime();
    const int64_t until = runtime.now() + ms;
    Idle result;
    auto start = Clock::now();
    rt::FrameHooks hooks;
    hooks.needsDrawing = [this] { return renderer_->needsRedraw(host_->runtime().stage(), placement_); };
    hooks.draw = [this] { draw(); };
    while (runtime.now() < until) {
      if (rt::runFrame(runtime, hooks, std::min(until, runtime.nextDueTime())).drew) ++result.draws;
    }
    result.msPerSecond = msSince(start) * 1000.0 / double(ms);
    return result;
  }

  /// Puts the book on `page` with everything it schedules done and, when
  /// `drawn`, its frame drawn. Not measured.
  void standOn(int page, bool drawn) {
    change(page);
    settle();
    if (drawn) draw();
  }

  rt::Renderer::CacheStats cacheStats() const { return renderer_->cacheStats(); }
  rt::Renderer& renderer() { return *renderer_; }

  rt::Runtime& runtime() { return host_->runtime(); }
  rt::Library& library() { return host_->library(); }
  rt::Mixer& mixer() { return mixer_; }
  vt::mcCon_18& book() { return *book_; }

 private:
  /// Advances to exactly the next frame tick, running the timers due before it.
  void tick() {
    rt::Runtime& runtime = host_->runtime();
    const uint64_t ticks = runtime.tickCount();
    // A still page has no tick due; the clock still passes one.
    while (runtime.tickCount() == ticks)
      rt::runFrame(runtime, {}, std::min(runtime.nextDueTime(), runtime.now() + 1000 / runtime.frameRate()));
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

}  // namespace bench
