// From a real X click on the next button to the new page on the X screen, for
// the app in a desktop window under an X server, and for a minimal SDL program
// that redraws its whole window on a click (peer/RedrawPeer.c), in the same
// run, with each renderer asked for in turn.
//
//   PageTurnWindowBench --app BIN --peer BIN [--content DIR] [--turns N] [--settle-ms N]
//                       [--renderers auto,opengl,software] [--work DIR] [--verbose]
//
// Needs DISPLAY (scripts/bench starts a private Xvfb). A turn's figure is the
// time from the click (sent as XTest requests from here, so its moment is
// exact) to the moment the window's pixels on the X server first differ from
// what they were before it: the X server, the event loop, the page change, the
// drawing and the presenting all count. The pixels watched are four rows
// across the upper three quarters of the window, away from the buttons, read
// back with XGetImage as fast as the server answers. The first pass through
// the book shows each page for the first time; the second comes back to pages
// already seen. The peer is clicked as many times in its own window.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "PagedApp.h"

// Last: it brings Xlib, whose macros (Status, None, Bool) would clash with names above.
#include "XWindowBench.h"

#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using bench::kStageHeight;
using bench::kStageWidth;
using bench::median;

struct Settings {
  fs::path app, peer;
  fs::path pack = fs::path(VT_SOURCE_DIR) / "content";
  int turns = 20;
  int settleMs = 700;  ///< after a turn, before the next: past the app's preparing of the pages either side
  std::vector<std::string> renderers = {"auto", "opengl", "software"};
  fs::path work;
  bool verbose = false;
};

std::string lineWith(const fs::path& log, const std::string& text) {
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);)
    if (line.find(text) != std::string::npos) return line;
  return {};
}

/// CPU time `pid` has used so far, all its threads (those ended too), in ms.
double cpuMs(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto close = all.rfind(')');
  if (close == std::string::npos) return 0;
  std::stringstream fields(all.substr(close + 2));
  std::vector<std::string> f;
  for (std::string w; fields >> w;) f.push_back(w);
  if (f.size() < 13) return 0;
  // utime and stime: the 14th and 15th fields of the line, counted from the pid.
  return (std::atof(f[11].c_str()) + std::atof(f[12].c_str())) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

/// The rows of a window that are watched for a change.
class Rows {
 public:
  Rows(Display* display, const bench::ProgramWindow& window) : display_(display), window_(window) {
    for (double at : {0.2, 0.35, 0.5, 0.65}) ys_.push_back(int(window.height * at));
  }
  std::vector<uint32_t> grab() const {
    std::vector<uint32_t> pixels;
    pixels.reserve(ys_.size() * size_t(window_.width));
    for (int y : ys_) {
      XImage* image = XGetImage(display_, window_.id, 0, y, unsigned(window_.width), 1, AllPlanes, ZPixmap);
      if (!image) continue;
      for (int x = 0; x < window_.width; ++x) pixels.push_back(uint32_t(XGetPixel(image, x, 0)));
      XDestroyImage(image);
    }
    return pixels;
  }

 private:
  Display* display_;
  const bench::ProgramWindow& window_;
  std::vector<int> ys_;
};

/// One click at screen pixel (x, y): the time until the watched rows change;
/// nullopt when they do not within two seconds.
std::optional<double> measureTurn(bench::XTestClick& x11, const Rows& rows, int x, int y) {
  x11.moveTo(x, y);
  static std::mt19937 random(20270103);
  std::this_thread::sleep_for(std::chrono::microseconds(50000 + std::uniform_int_distribution<int>(0, 25000)(random)));
  const std::vector<uint32_t> before = rows.grab();
  const auto clicked = x11.click();
  while (Clock::now() - clicked < std::chrono::seconds(2)) {
    if (rows.grab() != before) return std::chrono::duration<double, std::milli>(Clock::now() - clicked).count();
  }
  return std::nullopt;
}

struct Figures {
  std::vector<double> ms;
  int missed = 0;
  double cpuPerTurn = -1;  ///< the program's CPU over the pass, all threads, per turn
  void add(std::optional<double> v) {
    if (v)
      ms.push_back(*v);
    else
      ++missed;
  }
  double med() const { return ms.empty() ? 0 : median(ms); }
  std::string summary(double over) const {
    if (ms.empty()) return "none measured";
    char line[200];
    const int above = int(std::count_if(ms.begin(), ms.end(), [&](double v) { return v > over; }));
    std::snprintf(line, sizeof line, "%.2f / %.2f / %.2f ms (min / median / max), %d of %zu over %.0f ms%s",
                  *std::min_element(ms.begin(), ms.end()), median(ms), *std::max_element(ms.begin(), ms.end()), above,
                  ms.size(), over, missed ? (", " + std::to_string(missed) + " unchanged").c_str() : "");
    std::string text = line;
    if (cpuPerTurn >= 0) {
      std::snprintf(line, sizeof line, "; CPU %.1f ms a turn, all threads", cpuPerTurn);
      text += line;
    }
    return text;
  }
};

std::vector<std::string> rendererEnv(const std::string& renderer) {
  if (renderer == "auto") return {};
  return {"SDL_RENDER_DRIVER=" + renderer};
}

/// Starts a program timed here: the renderer is this run's to choose, never
/// the one this process was started with.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, const fs::path& log) {
  return bench::spawn(args, extraEnv, log, {"SDL_RENDER_DRIVER"});
}

/// The app's turns with one renderer: first visits, then turns back to pages
/// already seen. False when the app could not be driven.
bool measureApp(const Settings& settings, Display* display, bench::XTestClick& x11, const std::string& renderer,
                Figures& first, Figures& warm, bench::ProgramWindow& window, std::string& chosen) {
  const fs::path log = settings.work / ("app-" + renderer + ".log");
  fs::remove_all(settings.work / "data");
  std::vector<std::string> env = rendererEnv(renderer);
  env.push_back("SDL_AUDIODRIVER=dummy");
  env.push_back("VT_LOG=debug");
  const pid_t app =
      spawn({settings.app.string(), "--content", settings.pack.string(), "--data", (settings.work / "data").string()},
            env, log);
  if (app <= 0 || !window.find(app) || !bench::waitForLine(log, "first frame drawn", 20)) {
    std::cerr << "PageTurnWindowBench: the app did not show its window (see " << log << ")\n";
    bench::stop(app);
    return false;
  }
  chosen = lineWith(log, "renderer: ");
  if (auto at = chosen.find("renderer: "); at != std::string::npos) chosen = chosen.substr(at + 10);
  Rows rows(display, window);
  bench::PagedApp plan(settings.pack);
  if (!plan.ok()) {
    std::cerr << "PageTurnWindowBench: " << plan.problem() << '\n';
    bench::stop(app);
    return false;
  }
  auto centreOf = [&](const char* name) -> std::optional<std::pair<int, int>> {
    rt::DisplayObject* root = plan.runtime().stage().getChildAt(0);
    rt::DisplayObject* object = root && root->asContainer() ? root->asContainer()->getChildByName(name) : nullptr;
    if (!object) return std::nullopt;
    const rt::Rect r = object->boundsIn(nullptr);
    return window.screenOf(r.x + r.width / 2, r.y + r.height / 2);
  };
  const auto next = centreOf("btnNext");
  if (!next) {
    std::cerr << "PageTurnWindowBench: the main screen shows no btnNext\n";
    bench::stop(app);
    return false;
  }
  // Into the book: the play button's place on the start screen.
  const auto [px, py] = window.screenOf(kStageWidth / 2, kStageHeight * 0.64);
  x11.moveTo(px, py);
  x11.click();
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  for (int pass = 0; pass < 2; ++pass) {
    const double cpuBefore = cpuMs(app);
    for (int turn = 0; turn < settings.turns; ++turn) {
      const std::optional<double> ms = measureTurn(x11, rows, next->first, next->second);
      (pass == 0 ? first : warm).add(ms);
      if (settings.verbose)
        std::printf("app %-9s %s turn %2d: %s\n", renderer.c_str(), pass == 0 ? "first" : "again", turn + 1,
                    ms ? (std::to_string(*ms) + " ms").c_str() : "unchanged");
      std::this_thread::sleep_for(std::chrono::milliseconds(settings.settleMs));
    }
    (pass == 0 ? first : warm).cpuPerTurn = (cpuMs(app) - cpuBefore) / settings.turns;
    // Back to the contents page (Home), to turn through the same pages again.
    bench::output("xdotool key --window " + std::to_string(window.id) + " Home");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  }
  bench::stop(app);
  return true;
}

Figures measurePeer(const Settings& settings, Display* display, bench::XTestClick& x11, const std::string& renderer,
                    const bench::ProgramWindow& like, std::string& chosen) {
  Figures figures;
  const fs::path log = settings.work / ("peer-" + renderer + ".log");
  const pid_t peer = spawn({settings.peer.string(), std::to_string(like.width), std::to_string(like.height)},
                           rendererEnv(renderer), log);
  bench::ProgramWindow window;
  if (peer <= 0 || !window.find(peer) || !bench::waitForLine(log, "ready", 10)) {
    std::cerr << "PageTurnWindowBench: the peer did not show its window (see " << log << ")\n";
    bench::stop(peer);
    return figures;
  }
  chosen = lineWith(log, "ready");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Rows rows(display, window);
  const auto [x, y] = window.screenOf(kStageWidth / 2, kStageHeight * 0.9);
  for (int turn = 0; turn < 2 * settings.turns; ++turn) {
    figures.add(measureTurn(x11, rows, x, y));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  bench::stop(peer);
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool value = i + 1 < argc;
    if (arg == "--app" && value) {
      settings.app = argv[++i];
    } else if (arg == "--peer" && value) {
      settings.peer = argv[++i];
    } else if (arg == "--content" && value) {
      settings.pack = argv[++i];
    } else if (arg == "--turns" && value) {
      settings.turns = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--settle-ms" && value) {
      settings.settleMs = std::max(0, std::atoi(argv[++i]));
    } else if (arg == "--work" && value) {
      settings.work = argv[++i];
    } else if (arg == "--verbose") {
      settings.verbose = true;
    } else if (arg == "--renderers" && value) {
      settings.renderers.clear();
      std::stringstream list(argv[++i]);
      for (std::string r; std::getline(list, r, ',');) settings.renderers.push_back(r);
    } else {
      std::cerr << "usage: PageTurnWindowBench --app BIN --peer BIN [--content DIR] [--turns N] [--settle-ms N]"
                   " [--renderers auto,opengl,software] [--work DIR] [--verbose]\n";
      return 2;
    }
  }
  if (settings.app.empty() || settings.peer.empty() || !std::getenv("DISPLAY")) {
    std::cerr << "PageTurnWindowBench: needs --app, --peer and an X server in DISPLAY\n";
    return 2;
  }
  const bool ownWork = settings.work.empty();
  if (ownWork) {
    char pattern[] = "/tmp/vt-turn-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    settings.work = pattern;
  }
  Display* display = bench::openDisplay("PageTurnWindowBench");
  if (!display) return 1;
  bench::XTestClick x11(display);
  if (!x11.ok()) {
    std::cerr << "PageTurnWindowBench: libXtst.so.6 is missing\n";
    return 1;
  }
  int status = 0;
  std::printf("page turn in the real window, click to the new page on the X screen (%d turns a pass)\n",
              settings.turns);
  for (const std::string& renderer : settings.renderers) {
    Figures first, warm;
    bench::ProgramWindow window;
    std::string appChose, peerChose;
    if (!measureApp(settings, display, x11, renderer, first, warm, window, appChose)) {
      status = 1;
      continue;
    }
    const Figures peer = measurePeer(settings, display, x11, renderer, window, peerChose);
    std::printf("renderer %s: the app drew with %s; the peer is %s\n", renderer.c_str(), appChose.c_str(),
                peerChose.c_str());
    std::printf("  %-9s app, first visit:     %s\n", renderer.c_str(), first.summary(8).c_str());
    std::printf("  %-9s app, warm:            %s\n", renderer.c_str(), warm.summary(8).c_str());
    std::printf("  %-9s peer redraw:          %s\n", renderer.c_str(), peer.summary(8).c_str());
    if (peer.med() > 0)
      std::printf("  %-9s app warm median / peer median: %.2f\n", renderer.c_str(), warm.med() / peer.med());
    std::fflush(stdout);
  }
  XCloseDisplay(display);
  if (ownWork) fs::remove_all(settings.work);
  return status;
}
