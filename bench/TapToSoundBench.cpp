// From a tap to its first sample: on every page of a content pack, every
// button (or other object that takes taps) that starts a sound is tapped right
// after its page was entered, and the mixer is then pulled the way the audio
// device pulls it, one 256-frame buffer every 5.3 ms of real time, until the
// first sample that is not silence comes out. The recording's own lead-in (the
// silent samples it starts with at the point where the tap starts it) is taken
// off, so what remains is the delay the app adds: 0 when the sound was ready,
// more when a stream had not decoded its start yet or a voice started late.
// The time the tap's handlers take counts too: the summary gives the time
// from the tap event (before the press is dispatched) to the first sample.
//
//   TapToSoundBench [--content DIR] [--delay-ms N]... [--speed F]... [--per-page N] [--page N] [--verbose]
//
// --delay-ms waits that long in real time between entering the page and the
// tap (default: both 0 and 100 are run), --speed plays at that speed (default
// 1; a slowed voice goes through its time stretcher, and the lead-in taken off
// is the recording's own, lasting longer by the speed), --per-page caps the
// taps per page, --page taps only on that page.
// The figures are frames of the 48 kHz mixer output, not times, so this is a
// plain program rather than a timing benchmark; the time the tap's handlers
// take on the app thread is printed as well.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "PagedApp.h"
#include "platform/display/Button.h"
#include "platform/display/Clip.h"
#include "platform/display/Container.h"
#include "platform/display/Event.h"
#include "platform/sound/AudioDecoder.h"

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::median;
using bench::msSince;

constexpr int kBufferFrames = 256;
constexpr int kMaxBuffers = 400;  // about two seconds of output

struct Settings {
  fs::path pack = fs::path(VT_SOURCE_DIR) / "content";
  std::vector<int> delays = {0, 100};
  std::vector<double> speeds = {1.0};
  int perPage = 1000;
  int onlyPage = 0;  ///< 0: every page
  bool verbose = false;
};

/// Where an object stands under the book, as child indices: instances are
/// made anew at every entry, but the same page builds the same tree.
using IndexPath = std::vector<int>;

void collectTappable(const rt::DisplayObject& object, IndexPath& path, std::vector<IndexPath>& out) {
  auto* container = dynamic_cast<const rt::Container*>(&object);
  if (!container) return;
  for (int i = 0; i < container->numChildren(); ++i) {
    const rt::DisplayObject* child = container->getChildAt(i);
    if (!child->visible) continue;
    path.push_back(i);
    if (dynamic_cast<const rt::Button*>(child) || child->hasEventListener(rt::EventType::kTap) ||
        child->hasEventListener(rt::EventType::kClick))
      out.push_back(path);
    collectTappable(*child, path, out);
    path.pop_back();
  }
}

rt::DisplayObject* resolve(rt::DisplayObject& top, const IndexPath& path) {
  rt::DisplayObject* at = &top;
  for (int index : path) {
    auto* container = dynamic_cast<rt::Container*>(at);
    if (!container || index >= container->numChildren()) return nullptr;
    at = container->getChildAt(index);
  }
  return at;
}

/// A clip by the path the mixer tags its voice with, from the root.
rt::Clip* clipAt(rt::Runtime& runtime, const std::string& path) {
  rt::DisplayObject* at = runtime.stage().getChildAt(0);
  size_t begin = 0;
  while (at && begin < path.size()) {
    size_t end = path.find('/', begin);
    if (end == std::string::npos) end = path.size();
    std::string name = path.substr(begin, end - begin);
    begin = end + 1;
    if (name.empty()) continue;
    auto* container = dynamic_cast<rt::Container*>(at);
    at = container ? container->getChildByName(name) : nullptr;
  }
  return at ? at->asClip() : nullptr;
}

struct Tap {
  int page = 0;
  std::string object;
  double handlerMs = 0;
  int64_t firstSample = -1;  ///< frames of output before the first sound
  int64_t leadIn = 0;        ///< of that, silence the recording itself starts with, as heard
  int64_t added() const { return firstSample - leadIn; }
};

class TapRun {
 public:
  TapRun(bench::PagedApp& app, const Settings& settings) : app_(app), settings_(settings) {}

  void run(int delayMs, double speed) {
    app_.runtime().setPlaybackSpeed(speed);
    speed_ = app_.runtime().playbackSpeed();
    taps_.clear();
    silent_ = turning_ = unreachable_ = 0;
    for (int p = 1; p <= app_.pages(); ++p) {
      if (settings_.onlyPage && p != settings_.onlyPage) continue;
      enter(p);
      std::vector<IndexPath> paths;
      IndexPath path;
      collectTappable(app_.book(), path, paths);
      int tapped = 0;
      for (size_t i = 0; i < paths.size() && tapped < settings_.perPage; ++i) {
        if (i > 0) enter(p);
        if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        if (tapOne(p, paths[i])) ++tapped;
      }
    }
    report(delayMs);
    app_.runtime().setPlaybackSpeed(1.0);
  }

 private:
  void enter(int page) {
    app_.standOn(app_.neighbourOf(page), false);
    app_.change(page);
  }

  /// Taps the object at `path`; returns whether it started a sound that was measured.
  bool tapOne(int page, const IndexPath& path) {
    rt::Runtime& runtime = app_.runtime();
    rt::Mixer& mixer = app_.mixer();
    rt::DisplayObject* object = resolve(app_.book(), path);
    if (!object) return false;
    rt::Rect bounds = object->boundsIn(nullptr);
    rt::Point centre{bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};
    rt::DisplayObject* hit = runtime.pointerTarget(centre);
    auto* asContainer = dynamic_cast<rt::Container*>(object);
    if (bounds.empty() || !hit || (hit != object && !(asContainer && asContainer->contains(hit)))) {
      ++unreachable_;  // covered, scrolled away or off the stage
      return false;
    }
    const std::string name = rt::Runtime::pathOf(object);
    // Only what the tap starts may sound (its handlers stop everything first anyway).
    mixer.stopAll();
    auto start = Clock::now();
    runtime.pointerDown(centre);
    runtime.flushCreated();
    runtime.pointerUp(centre);
    runtime.flushCreated();
    const double handlerMs = msSince(start);
    if (app_.page() != page) {
      ++turning_;
      return false;
    }
    std::vector<std::string> tags = mixer.playingTags();
    int64_t leadIn = -1;
    for (const std::string& tag : tags) {
      int64_t l = leadInOf(tag);
      if (l >= 0 && (leadIn < 0 || l < leadIn)) leadIn = l;
    }
    if (leadIn < 0) {
      ++silent_;  // starts nothing audible at once
      return false;
    }
    Tap tap;
    tap.page = page;
    tap.object = name;
    tap.handlerMs = handlerMs;
    // The recording's silence is heard longer by the speed.
    tap.leadIn = static_cast<int64_t>(std::llround(double(leadIn) / speed_));
    tap.firstSample = pullUntilSound();
    taps_.push_back(tap);
    if (settings_.verbose)
      std::printf("page %2d %-40s lead-in %6lld first sample %6lld added %6lld frames, handlers %.3f ms\n", page,
                  name.c_str(), static_cast<long long>(tap.leadIn), static_cast<long long>(tap.firstSample),
                  static_cast<long long>(tap.added()), handlerMs);
    mixer.stopAll();
    return true;
  }

  /// Pulls buffers at the device's pace; returns the output frame of the first
  /// sample that is not zero, or -1 when none came within the limit.
  int64_t pullUntilSound() {
    rt::Mixer& mixer = app_.mixer();
    std::vector<float> out(kBufferFrames * 2);
    const auto period = std::chrono::nanoseconds(1'000'000'000LL * kBufferFrames / mixer.sampleRate());
    auto due = Clock::now();
    for (int b = 0; b < kMaxBuffers; ++b) {
      mixer.render(out.data(), kBufferFrames, 2);
      for (int f = 0; f < kBufferFrames; ++f) {
        if (out[size_t(f) * 2] != 0.0f) return int64_t(b) * kBufferFrames + f;
      }
      due += period;
      std::this_thread::sleep_until(due);
    }
    return -1;
  }

  /// The silent samples the voice tagged `tag` starts with, from where it
  /// starts; -1 when it is not known or nothing in it sounds.
  int64_t leadInOf(const std::string& tag) {
    rt::Library& library = app_.library();
    rt::Mixer& mixer = app_.mixer();
    std::string asset;
    int64_t offset = 0;
    if (library.soundDef(tag)) {
      asset = tag;  // an asset plays whole, from its start
    } else if (rt::Clip* clip = clipAt(app_.runtime(), tag); clip && clip->symbol()) {
      asset = clip->symbol()->recording;
      offset = std::max<int64_t>(0, mixer.position(clip->recordingChannel()));
    }
    const rt::SoundDef* def = asset.empty() ? nullptr : library.soundDef(asset);
    if (!def) return -1;
    auto& decoded = decoded_[def->file];
    if (!decoded) decoded = rt::decodeSoundFile(library.directory() / def->file, mixer.sampleRate());
    if (!decoded) return -1;
    const auto& samples = decoded->samples();
    for (size_t i = static_cast<size_t>(offset); i < samples.size(); ++i) {
      if (samples[i] != 0.0f) return static_cast<int64_t>(i) - offset;
    }
    return -1;
  }

  void report(int delayMs) {
    std::vector<double> added, handler, absolute;
    int late = 0, never = 0;
    const Tap* worst = nullptr;
    for (const Tap& tap : taps_) {
      handler.push_back(tap.handlerMs);
      if (tap.firstSample < 0) {
        ++never;
        continue;
      }
      added.push_back(double(tap.added()));
      absolute.push_back(double(tap.firstSample));
      if (tap.added() > 0) ++late;
      if (!worst || tap.added() > worst->added()) worst = &tap;
    }
    const double rate = app_.mixer().sampleRate();
    std::printf("speed %g, tap %d ms after the page was entered: %zu taps that start a sound on %d pages", speed_,
                delayMs, taps_.size(), app_.pages());
    std::printf(" (%d start nothing at once, %d turn the page, %d cannot be reached)\n", silent_, turning_,
                unreachable_);
    if (!added.empty()) {
      std::printf("  frames the app adds before the first sample: median %.0f, worst %.0f (%.2f ms, page %d %s)\n",
                  median(added), double(worst->added()), 1000.0 * double(worst->added()) / rate, worst->page,
                  worst->object.c_str());
      std::printf("  earliest: %.0f frames (a stretched voice may sound a little before its silence is over)\n",
                  *std::min_element(added.begin(), added.end()));
      std::printf("  taps with any added frames: %d; no sound within %d buffers: %d\n", late, kMaxBuffers, never);
      std::printf("  first sample after the tap, lead-in included: median %.0f frames (%.2f ms)\n", median(absolute),
                  1000.0 * median(absolute) / rate);
    }
    if (!handler.empty())
      std::printf("  the tap's handlers on the app thread: median %.3f ms, worst %.3f ms\n", median(handler),
                  *std::max_element(handler.begin(), handler.end()));
    // From the tap event: the handlers, then the frames the mixer was behind.
    std::vector<double> fromTap;
    for (const Tap& tap : taps_)
      if (tap.firstSample >= 0) fromTap.push_back(tap.handlerMs + 1000.0 * double(tap.added()) / rate);
    if (!fromTap.empty()) {
      const double limit = double(kBufferFrames) * 1000.0 / rate;
      const auto over = std::count_if(fromTap.begin(), fromTap.end(), [&](double ms) { return ms > limit; });
      std::printf(
          "  from the tap event to the first sample (handlers included, lead-in taken off): median %.3f ms, "
          "worst %.3f ms, %lld of %zu over one %d-frame buffer (%.2f ms)\n",
          median(fromTap), *std::max_element(fromTap.begin(), fromTap.end()), static_cast<long long>(over),
          fromTap.size(), kBufferFrames, limit);
    }
  }

  bench::PagedApp& app_;
  const Settings& settings_;
  std::vector<Tap> taps_;
  int silent_ = 0, turning_ = 0, unreachable_ = 0;
  double speed_ = 1.0;
  std::map<std::string, std::shared_ptr<rt::DecodedSound>> decoded_;
};

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  if (const char* pack = std::getenv("VT_BENCH_CONTENT")) settings.pack = pack;
  bool delayGiven = false, speedGiven = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool hasValue = i + 1 < argc;
    if (arg == "--content" && hasValue)
      settings.pack = argv[++i];
    else if (arg == "--delay-ms" && hasValue) {
      if (!delayGiven) settings.delays.clear();
      delayGiven = true;
      settings.delays.push_back(std::max(0, std::atoi(argv[++i])));
    } else if (arg == "--speed" && hasValue) {
      if (!speedGiven) settings.speeds.clear();
      speedGiven = true;
      settings.speeds.push_back(std::atof(argv[++i]));
    } else if (arg == "--per-page" && hasValue)
      settings.perPage = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--page" && hasValue)
      settings.onlyPage = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--verbose")
      settings.verbose = true;
    else {
      std::cerr << "usage: TapToSoundBench [--content DIR] [--delay-ms N]... [--speed F]... [--per-page N] [--page N] "
                   "[--verbose]\n";
      return 2;
    }
  }
  if (!fs::exists(settings.pack / "library.json")) {
    std::cerr << "TapToSoundBench: no content pack at " << settings.pack.string()
              << " (give --content DIR or VT_BENCH_CONTENT)\n";
    return 2;
  }
  bench::PagedApp app(settings.pack);
  if (!app.ok()) {
    std::cerr << "TapToSoundBench: " << app.problem() << '\n';
    return 2;
  }
  TapRun run(app, settings);
  for (double speed : settings.speeds)
    for (int delay : settings.delays) run.run(delay, speed);
  return 0;
}
