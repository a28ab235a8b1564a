// From a real X click to the first sample written by the audio device, for the
// app in a desktop window under an X server, and for a minimal SDL_mixer
// program playing the same recording, in the same run.
//
//   EndToEndTapBench --app BIN [--peer BIN] [--content DIR] [--pages 2,5,9] [--per-page N] [--repeats N]
//                    [--settle-ms N] [--work DIR] [--keep] [--verbose]
//
// Needs DISPLAY (scripts/bench starts a private Xvfb). Both programs run with
// SDL's disk audio driver, which writes every buffer to a file as the device
// would play it, at the device's pace; this program watches that file. The
// taps are planned first on the headless app: for each page, the objects whose
// tap starts a sound, where they stand, and the silence the recording starts
// with from where the tap starts it. Navigation clicks go through xdotool; the
// measured clicks send the same XTest requests from here, so their moment is
// exact. A tap's figure is the time from the click to the moment the device
// buffer holding the recording's first frame is written (its lead-in silence taken off), so
// the X server, the event loop, the tap's handlers and the wait for the next
// device buffer all count. The first tap of an object after its page was
// entered and the repeats after it are reported apart.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "PagedApp.h"
#include "platform/display/Button.h"
#include "platform/display/Clip.h"
#include "platform/display/Container.h"
#include "platform/display/Event.h"
#include "platform/sound/AudioDecoder.h"

// Last: it brings Xlib, whose macros (Status, None, Bool) would clash with names above.
#include "XWindowBench.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using bench::median;

constexpr int kRate = 48000;
// One period of the app's device, as the app reports the device it opened
// (its log at debug level); until then the buffer it asks for.
double gTargetFrames = 256;
double targetMs() { return gTargetFrames * 1000.0 / kRate; }

struct Settings {
  fs::path app, peer;
  fs::path pack = fs::path(VT_SOURCE_DIR) / "content";
  std::vector<int> pages = {2, 3, 5, 9, 12};
  int perPage = 3;
  int repeats = 2;
  fs::path work;
  bool verbose = false;
  bool keep = false;   ///< leave the work folder (the programs' logs and audio output)
  int settleMs = 400;  ///< after a page turn, before its first tap
};

// --- planning on the headless app ---

struct PlannedTap {
  int page = 0;
  rt::Point centre;
  std::string object, recording;  ///< what is tapped, the file it starts
  int64_t leadIn = 0;             ///< silent frames the recording starts with from where the tap starts it
};

void collectTappable(rt::DisplayObject& object, std::vector<rt::DisplayObject*>& out) {
  auto* container = object.asContainer();
  if (!container) return;
  for (int i = 0; i < container->numChildren(); ++i) {
    rt::DisplayObject* child = container->getChildAt(i);
    if (!child->visible) continue;
    if (dynamic_cast<rt::Button*>(child) || child->hasEventListener(rt::EventType::kTap)) out.push_back(child);
    collectTappable(*child, out);
  }
}

int64_t leadInOf(const fs::path& file, int64_t offset) {
  std::vector<float> samples;
  if (!rt::decodeSamples(file, kRate, samples)) return -1;
  for (size_t i = static_cast<size_t>(std::max<int64_t>(0, offset)); i < samples.size(); ++i)
    if (samples[i] != 0.0f) return static_cast<int64_t>(i) - offset;
  return -1;
}

std::vector<PlannedTap> plan(const Settings& settings, rt::Point& play, rt::Point& next) {
  bench::PagedApp app(settings.pack);
  if (!app.ok()) {
    std::cerr << "EndToEndTapBench: " << app.problem() << '\n';
    std::exit(2);
  }
  auto centreOf = [](const rt::DisplayObject* o) {
    rt::Rect r = o->boundsIn(nullptr);
    return rt::Point{r.x + r.width / 2, r.y + r.height / 2};
  };
  rt::DisplayObject* root = app.runtime().stage().getChildAt(0);
  if (auto* n = root->asContainer()->getChildByName("btnNext")) next = centreOf(n);
  std::vector<PlannedTap> taps;
  for (int page : settings.pages) {
    if (page < 2 || page > app.pages()) continue;
    app.standOn(page, false);
    std::vector<rt::DisplayObject*> candidates;
    collectTappable(app.book(), candidates);
    int found = 0;
    for (size_t i = 0; i < candidates.size() && found < settings.perPage; ++i) {
      app.standOn(page, false);
      std::vector<rt::DisplayObject*> fresh;
      collectTappable(app.book(), fresh);
      if (i >= fresh.size()) break;
      rt::DisplayObject* object = fresh[i];
      const rt::Point centre = centreOf(object);
      if (object->boundsIn(nullptr).empty() || app.runtime().pointerTarget(centre) != object) continue;
      app.mixer().stopAll();
      app.runtime().pointerDown(centre);
      app.runtime().pointerUp(centre);
      app.runtime().flushCreated();
      if (app.page() != page) continue;
      for (const std::string& tag : app.mixer().playingTags()) {
        std::string asset;
        int64_t offset = 0;
        if (app.library().soundDef(tag)) {
          asset = tag;
        } else {
          // A strip: its clip is found by the path the voice is tagged with.
          rt::DisplayObject* at = root;
          std::stringstream parts(tag);
          for (std::string name; at && std::getline(parts, name, '/');)
            if (!name.empty()) at = at->asContainer() ? at->asContainer()->getChildByName(name) : nullptr;
          if (rt::Clip* clip = at ? at->asClip() : nullptr; clip && clip->symbol()) {
            asset = clip->symbol()->recording;
            offset = std::max<int64_t>(0, app.mixer().position(clip->recordingChannel()));
          }
        }
        const rt::SoundDef* def = asset.empty() ? nullptr : app.library().soundDef(asset);
        const int64_t leadIn = def ? leadInOf(app.library().directory() / def->file, offset) : -1;
        if (leadIn < 0) continue;
        taps.push_back(
            {page, centre, rt::Runtime::pathOf(object), (app.library().directory() / def->file).string(), leadIn});
        ++found;
        break;
      }
      app.mixer().stopAll();
    }
  }
  return taps;
}

// --- processes and X ---

/// What a program needs to play into `file` through SDL's disk driver, with
/// each device buffer reaching the file as it is written (see
/// peer/UnbufferedDiskAudio.c); the same for the app and the peer.
std::vector<std::string> diskAudioEnv(const fs::path& file) {
  std::vector<std::string> env = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + file.string()};
#ifdef VT_UNBUFFERED_DISK_AUDIO
  env.push_back("LD_PRELOAD=" VT_UNBUFFERED_DISK_AUDIO);
#endif
  return env;
}

int run(const std::vector<std::string>& args) {
  pid_t pid = bench::spawn(args, {}, {});
  int status = -1;
  if (pid > 0) waitpid(pid, &status, 0);
  return status;
}

/// The centre of instance `name` in the headless app's tree dump just after
/// launch (the start screen), as the window tests find it.
std::optional<rt::Point> startScreenCentre(const Settings& settings, const std::string& name) {
  const fs::path scenario = settings.work / "start.scn";
  std::ofstream(scenario) << "launch\nwait 300\ndump\n";
  const std::string dump = bench::output("SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy '" + settings.app.string() +
                                         "' --headless --scenario '" + scenario.string() + "' --content '" +
                                         settings.pack.string() + "' 2>&1");
  std::stringstream lines(dump);
  for (std::string line; std::getline(lines, line);) {
    std::stringstream fields(line);
    std::vector<std::string> f;
    for (std::string w; fields >> w;) f.push_back(w);
    if (f.size() < 8 || f[0] != name || f[3] != "yes") continue;
    const double x = std::atof(f[4].c_str()), y = std::atof(f[5].c_str());
    return rt::Point{x + std::atof(f[6].c_str()) / 2, y + std::atof(f[7].c_str()) / 2};
  }
  return std::nullopt;
}

void moveTo(const bench::ProgramWindow& window, rt::Point p) {
  auto [sx, sy] = window.screenOf(p.x, p.y);
  run({"xdotool", "mousemove", std::to_string(sx), std::to_string(sy)});
}

void clickAt(const bench::ProgramWindow& window, rt::Point p) {
  moveTo(window, p);
  run({"xdotool", "click", "1"});
  std::this_thread::sleep_for(std::chrono::milliseconds(650));  // never a double click
}

// --- the device's output, as the disk driver writes it ---

/// Follows the disk driver's file: when each stretch of frames was written,
/// and where the first sounding frame after a point lies.
class Output {
 public:
  Output(fs::path file, int bytesPerSample) : file_(std::move(file)), sampleBytes_(bytesPerSample) {}

  int64_t framesWritten() const {
    struct stat st {};
    return ::stat(file_.c_str(), &st) == 0 ? int64_t(st.st_size) / (2 * sampleBytes_) : 0;
  }

  /// Polls the file until a sounding frame at or after `from` is written, or
  /// `timeout` passes. Returns that frame, -1 on timeout; records write times.
  int64_t watchForSound(int64_t from, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    std::ifstream in(file_, std::ios::binary);
    int64_t checked = from;
    while (Clock::now() < deadline) {
      const int64_t written = framesWritten();
      const auto now = Clock::now();
      if (written > lastSeen_) {
        writes_.push_back({written, now});
        lastSeen_ = written;
      }
      if (written > checked) {
        const int64_t n = written - checked;
        std::vector<char> bytes(static_cast<size_t>(n * 2 * sampleBytes_));
        in.clear();
        in.seekg(checked * 2 * sampleBytes_);
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        for (int64_t f = 0; f < n; ++f)
          if (sounding(bytes.data() + f * 2 * sampleBytes_)) return checked + f;
        checked = written;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return -1;
  }

  /// Waits until `ms` of silence in a row have been written (what a tap
  /// started has ended), at most `timeout`.
  bool waitForQuiet(int ms, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
      const int64_t end = framesWritten();
      const int64_t span = int64_t(ms) * kRate / 1000;
      if (end > span && !soundIn(end - span, end)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  /// When the file first held frame `frame`.
  std::optional<Clock::time_point> timeWritten(int64_t frame) const {
    for (const auto& [frames, when] : writes_)
      if (frames > frame) return when;
    return std::nullopt;
  }

  /// The edge between two written stretches (or `from`) nearest to `frame`.
  int64_t nearestEdge(int64_t frame, int64_t from) const {
    int64_t best = from;
    for (const auto& [frames, when] : writes_)
      if (frames >= from && std::llabs(frames - frame) < std::llabs(best - frame)) best = frames;
    return best;
  }

  void note(int64_t frames, Clock::time_point when) {
    if (frames > lastSeen_) {
      writes_.push_back({frames, when});
      lastSeen_ = frames;
    }
  }

 private:
  bool sounding(const char* frame) const {
    if (sampleBytes_ == 4) {
      float v;
      std::memcpy(&v, frame, 4);
      return v != 0.0f;
    }
    int16_t v;
    std::memcpy(&v, frame, 2);
    return v != 0;
  }
  bool soundIn(int64_t from, int64_t to) const {
    std::ifstream in(file_, std::ios::binary);
    std::vector<char> bytes(static_cast<size_t>((to - from) * 2 * sampleBytes_));
    in.seekg(from * 2 * sampleBytes_);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    for (int64_t f = 0; f < to - from; ++f)
      if (sounding(bytes.data() + f * 2 * sampleBytes_)) return true;
    return false;
  }

  fs::path file_;
  int sampleBytes_;
  int64_t lastSeen_ = 0;
  std::vector<std::pair<int64_t, Clock::time_point>> writes_;
};

/// One real click at screen pixel (x, y): the time from the click to the write
/// of the device buffer that holds the recording's first frame; nullopt when
/// nothing sounded.
std::optional<double> measureClick(bench::XTestClick& x11, Output& out, int x, int y, int64_t leadIn) {
  x11.moveTo(x, y);
  // A random part in the pause keeps the click's moment apart from the
  // device's period (the waits before it follow the device's writes).
  static std::mt19937 random(20261223);
  std::this_thread::sleep_for(std::chrono::microseconds(100000 + std::uniform_int_distribution<int>(0, 25000)(random)));
  const int64_t from = out.framesWritten();
  const auto clicked = x11.click();
  out.note(from, clicked);
  const int64_t sounding = out.watchForSound(from, std::chrono::milliseconds(2000 + leadIn * 1000 / kRate));
  if (sounding < 0) return std::nullopt;
  // Both programs start a voice at the start of a device buffer, but their
  // decoders may make the recording's lead-in a few frames longer or shorter
  // than the planned one, so the start is taken as the buffer edge nearest to
  // where the lead-in puts it, never a whole buffer off.
  const int64_t started = out.nearestEdge(std::max(from, sounding - leadIn), from);
  const auto written = out.timeWritten(started);
  if (!written) return std::nullopt;
  return std::chrono::duration<double, std::milli>(*written - clicked).count();
}

struct Figures {
  std::vector<double> ms;
  int missed = 0;
  void add(std::optional<double> v) {
    if (v)
      ms.push_back(*v);
    else
      ++missed;
  }
  int over(double limit) const {
    return int(std::count_if(ms.begin(), ms.end(), [&](double v) { return v > limit; }));
  }
  std::string summary() const {
    if (ms.empty()) return "none measured";
    char line[200];
    std::snprintf(line, sizeof line, "%.2f / %.2f / %.2f ms (min / median / max), %d of %zu over %.1f ms%s",
                  *std::min_element(ms.begin(), ms.end()), median(ms), *std::max_element(ms.begin(), ms.end()),
                  over(targetMs()), ms.size(), targetMs(),
                  missed ? (", " + std::to_string(missed) + " silent").c_str() : "");
    return line;
  }
};

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool value = i + 1 < argc;
    if (arg == "--app" && value)
      settings.app = argv[++i];
    else if (arg == "--peer" && value)
      settings.peer = argv[++i];
    else if (arg == "--content" && value)
      settings.pack = argv[++i];
    else if (arg == "--per-page" && value)
      settings.perPage = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--repeats" && value)
      settings.repeats = std::max(0, std::atoi(argv[++i]));
    else if (arg == "--work" && value)
      settings.work = argv[++i];
    else if (arg == "--verbose")
      settings.verbose = true;
    else if (arg == "--keep")
      settings.keep = true;
    else if (arg == "--settle-ms" && value)
      settings.settleMs = std::max(0, std::atoi(argv[++i]));
    else if (arg == "--pages" && value) {
      settings.pages.clear();
      std::stringstream list(argv[++i]);
      for (std::string p; std::getline(list, p, ',');) settings.pages.push_back(std::atoi(p.c_str()));
    } else {
      std::cerr << "usage: EndToEndTapBench --app BIN [--peer BIN] [--content DIR] [--pages 2,5,9] [--per-page N]"
                   " [--repeats N] [--work DIR] [--verbose]\n";
      return 2;
    }
  }
  if (settings.app.empty() || !std::getenv("DISPLAY")) {
    std::cerr << "EndToEndTapBench: needs --app and an X server in DISPLAY\n";
    return 2;
  }
  if (settings.work.empty()) settings.work = fs::temp_directory_path() / ("vt-e2etap-" + std::to_string(::getpid()));
  fs::remove_all(settings.work);
  fs::create_directories(settings.work);

  Display* display = bench::openDisplay("EndToEndTapBench");
  if (!display) return 2;
  bench::XTestClick x11(display);
  if (!x11.ok()) {
    std::cerr << "EndToEndTapBench: no XTest (libXtst.so.6, which xdotool uses)\n";
    return 2;
  }
  rt::Point play, next;
  const std::vector<PlannedTap> taps = plan(settings, play, next);
  if (auto centre = startScreenCentre(settings, "mcPlay")) {
    play = *centre;
  } else {
    std::cerr << "EndToEndTapBench: the start screen shows no mcPlay to open the book with\n";
    return 1;
  }
  if (taps.empty()) {
    std::cerr << "EndToEndTapBench: no tap on the pages asked for starts a sound\n";
    return 1;
  }

  // The app, in its window, with the disk driver standing in for the speakers.
  const fs::path appOut = settings.work / "app.raw", appLog = settings.work / "app.log";
  pid_t app = bench::spawn({settings.app.string(), "--content", settings.pack.string(), "--data",
                            (settings.work / "data").string(), "--trace"},
                           diskAudioEnv(appOut), appLog);
  bench::ProgramWindow window;
  if (app <= 0 || !window.find(app) || !bench::waitForLine(appLog, "first frame drawn", 20)) {
    std::cerr << "EndToEndTapBench: the app did not show its window (see " << appLog << ")\n";
    bench::stop(app);
    return 1;
  }
  Output output(appOut, 4);  // float samples, stereo
  clickAt(window, play);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  {
    // "audio: DRIVER at RATE Hz, N-frame buffers (MS ms)"
    std::ifstream in(appLog);
    for (std::string line; std::getline(in, line);) {
      const auto at = line.find("-frame buffers");
      if (line.find("audio: ") == std::string::npos || at == std::string::npos) continue;
      const auto from = line.rfind(' ', at);
      if (from != std::string::npos) gTargetFrames = std::atof(line.c_str() + from + 1);
    }
  }
  Figures first, repeat;
  int page = 1;
  for (const PlannedTap& tap : taps) {
    while (page < tap.page) {
      clickAt(window, next);
      ++page;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(settings.settleMs));
    for (int round = 0; round <= settings.repeats; ++round) {
      output.waitForQuiet(600, std::chrono::milliseconds(6000));
      auto [x, y] = window.screenOf(tap.centre.x, tap.centre.y);
      std::optional<double> ms = measureClick(x11, output, x, y, tap.leadIn);
      (round == 0 ? first : repeat).add(ms);
      if (settings.verbose)
        std::printf("app page %2d %-40s %s %s\n", tap.page, tap.object.c_str(), round == 0 ? "first " : "repeat",
                    ms ? (std::to_string(*ms) + " ms").c_str() : "silent");
      std::this_thread::sleep_for(std::chrono::milliseconds(650));
    }
  }
  bench::stop(app);

  // The peer on the first recording the taps start whole from its beginning.
  Figures peer;
  const PlannedTap* peerTap = nullptr;
  for (const PlannedTap& tap : taps)
    if (leadInOf(tap.recording, 0) == tap.leadIn && (!peerTap || tap.leadIn < peerTap->leadIn)) peerTap = &tap;
  if (!settings.peer.empty() && peerTap) {
    const fs::path peerOut = settings.work / "peer.raw", peerLog = settings.work / "peer.log";
    pid_t mixer = bench::spawn({settings.peer.string(), peerTap->recording, "1024"}, diskAudioEnv(peerOut), peerLog);
    bench::ProgramWindow peerWindow;
    if (mixer > 0 && peerWindow.find(mixer) && bench::waitForLine(peerLog, "ready", 10)) {
      Output peerOutput(peerOut, 2);  // 16-bit samples, stereo
      const size_t rounds = first.ms.size() + repeat.ms.size();
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      for (size_t i = 0; i < std::max<size_t>(rounds, 10); ++i) {
        peerOutput.waitForQuiet(600, std::chrono::milliseconds(6000));
        auto [x, y] = peerWindow.screenOf(375, 667);
        peer.add(measureClick(x11, peerOutput, x, y, peerTap->leadIn));
        std::this_thread::sleep_for(std::chrono::milliseconds(650));
      }
    } else {
      std::cerr << "EndToEndTapBench: the SDL_mixer peer did not start (see " << peerLog << ")\n";
    }
    bench::stop(mixer);
  }

  std::printf("end-to-end tap, app, first tap of an object: %s\n", first.summary().c_str());
  std::printf("end-to-end tap, app, repeated taps: %s\n", repeat.summary().c_str());
  if (!peer.ms.empty()) {
    std::printf("end-to-end tap, SDL_mixer peer (1,024-frame chunks, %s): %s\n",
                fs::path(peerTap->recording).filename().c_str(), peer.summary().c_str());
    std::vector<double> all = first.ms;
    all.insert(all.end(), repeat.ms.begin(), repeat.ms.end());
    if (all.empty()) return 1;
    const double appWorst = *std::max_element(all.begin(), all.end());
    const double peerBest = *std::min_element(peer.ms.begin(), peer.ms.end());
    std::printf("end-to-end tap, app median / peer median: %.2f; app worst %.2f ms against peer best %.2f ms\n",
                median(all) / median(peer.ms), appWorst, peerBest);
  }
  if (!settings.keep) {
    std::error_code ec;
    fs::remove_all(settings.work, ec);
  }
  return 0;
}
