#include "platform/desktop/DesktopBackend.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/desktop/AudioDevice.h"
#include "platform/desktop/DataFolder.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/DesktopServices.h"
#include "platform/desktop/InWindowDialog.h"
#include "platform/desktop/WindowPlacement.h"
#include "platform/desktop/WindowRenderer.h"
#include "platform/desktop/ZoomMemory.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/Stage.h"
#include "platform/render/Letterbox.h"
#include "platform/render/PictureDecoding.h"
#include "platform/render/Renderer.h"
#include "platform/render/SdlTextEngine.h"
#include "platform/render/SnapshotRenderer.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/Runtime.h"
#include "platform/sound/Mixer.h"
#include "platform/storage/Files.h"
#include "platform/storage/SharedStorage.h"

namespace rt {

namespace {

// The window takes the design stage's shape; the pack may only say its size
// once it is loaded, after the window is open.
constexpr int kPhoneWidth = 750;
constexpr int kPhoneHeight = 1334;
constexpr int kPreferredAudioRate = 48000;
// A tap lands anywhere in a device period and is heard from the next buffer
// on: 256 frames (5.3 ms at 48 kHz) keeps every tap within 10.7 ms of its
// sound, with room for the event's delivery. Mixing costs the same per frame.
constexpr int kAudioBufferFrames = 256;
// Loads completed on other threads are posted without waking the loop, so
// while any is outstanding the loop looks in often; otherwise it sleeps until
// the runtime's next due time, never longer than this.
constexpr int64_t kLongestSleepMs = 500;
constexpr int64_t kLoadPollMs = 5;
// With --trace the loop says when the picture has stopped changing. While a
// sound plays the ticks stay due though nothing may move: this many ticks in
// a row with nothing to draw count as still too (half a second at 24 fps).
constexpr uint64_t kStillTicks = 12;

struct SdlSession {
  bool ok = false;
  SdlSession() { ok = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0; }
  ~SdlSession() { SDL_Quit(); }
};

/// Whether the caller named SDL's video driver `driver` in SDL_VIDEODRIVER
/// (one driver or a comma-separated list of them).
bool videoDriverAskedFor(const char* driver) {
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (!asked) return false;
  std::string list = asked;
  for (size_t start = 0; start <= list.size();) {
    size_t end = std::min(list.find(',', start), list.size());
    if (SDL_strcasecmp(list.substr(start, end - start).c_str(), driver) == 0) return true;
    start = end + 1;
  }
  return false;
}

/// When no display can be opened SDL quietly falls back to a video driver
/// that shows nothing, and the app would run where no one can see it. Unless
/// the caller chose that driver, the line that says which display failed.
std::optional<std::string> invisibleDisplayProblem() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || (SDL_strcasecmp(driver, "offscreen") != 0 && SDL_strcasecmp(driver, "dummy") != 0) ||
      videoDriverAskedFor(driver))
    return std::nullopt;
  std::string displays;
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    displays += (displays.empty() ? "" : " or ") + std::string(variable) + "=" + value;
  }
  if (displays.empty()) return "cannot open a window: no display is set (neither DISPLAY nor WAYLAND_DISPLAY)";
  return "cannot open a window: no display answers at " + displays;
}

struct WindowDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct RendererDeleter {
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};

std::filesystem::path chooseDataFolder(const LaunchOptions& options, const DesktopIdentity& identity) {
  if (!options.dataDir.empty()) return options.dataDir;
  if (!identity.dataFolderName.empty()) {
    if (auto choice = DataFolder::choose(identity.dataFolderName, identity.legacyFolder)) {
      if (!choice->note.empty()) logInfo("data folder: " + choice->note);
      return choice->folder;
    }
    logWarning("no per-user data folder (neither XDG_DATA_HOME nor a home folder); keeping data in ./data");
  }
  return "data";
}

/// The usable area (without panels and docks) and the whole of every screen.
void measureScreens(std::vector<WindowRect>& usable, std::vector<WindowRect>& screens) {
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect whole, area;
    if (SDL_GetDisplayBounds(i, &whole) != 0) continue;
    if (SDL_GetDisplayUsableBounds(i, &area) != 0) area = whole;
    screens.push_back({whole.x, whole.y, whole.w, whole.h});
    usable.push_back({area.x, area.y, area.w, area.h});
  }
}

void setWindowIcon(SDL_Window* window, const std::filesystem::path& contentDir, const std::filesystem::path& icon) {
  if (icon.empty()) return;
  // The icon is a picture of the pack like any other: it stays inside the
  // pack and its header is checked before it is decoded.
  auto file = Files::resolveIn(contentDir, icon.generic_string());
  if (!file) {
    logWarning("window: no icon (" + icon.string() + " lies outside the pack)");
    return;
  }
  std::string problem;
  SurfacePtr picture = PictureDecoding::decode(*file, problem);
  if (!picture) {
    logWarning("window: no icon (" + file->string() + ": " + problem + ")");
    return;
  }
  SDL_SetWindowIcon(window, picture.get());
}

std::string stagePoint(double x, double y) {
  return std::to_string(std::lround(x)) + "," + std::to_string(std::lround(y));
}

// Where a dialog's parts lie on the stage, for whoever drives the window
// from outside (the window tests click its buttons by these lines).
void logDialogLayout(const InWindowDialog& dialog) {
  const MessageBoxRequest* request = dialog.request();
  if (!request) return;
  Rect panel = dialog.panelBounds();
  logInfo("in-window dialog \"" + request->title + "\": panel " + stagePoint(panel.x, panel.y) + " " +
          std::to_string(std::lround(panel.width)) + "x" + std::to_string(std::lround(panel.height)));
  std::vector<Rect> buttons = dialog.buttonBounds();
  for (size_t i = 0; i < buttons.size() && i < request->buttons.size(); ++i) {
    const Rect& b = buttons[i];
    logInfo("in-window dialog \"" + request->title + "\": button " + std::to_string(i) + " \"" + request->buttons[i] +
            "\" centre " + stagePoint(b.x + b.width / 2, b.y + b.height / 2));
  }
}

/// Opens the app's window, hidden until the app has launched, where
/// `placement` says (`chosen`); null (with SDL's error) when it cannot.
SDL_Window* openWindow(const WindowPlacement& placement, const DesktopIdentity& identity,
                       const std::filesystem::path& contentDir, WindowRect& chosen, bool& fromMemory) {
  std::vector<WindowRect> usable, screens;
  measureScreens(usable, screens);
  std::string problem;
  chosen = placement.choose(usable, screens, kPhoneWidth, kPhoneHeight, &problem, &fromMemory);
  if (!problem.empty()) logInfo("window: " + problem);
  const int x = usable.empty() ? int(SDL_WINDOWPOS_CENTERED) : chosen.x;
  const int y = usable.empty() ? int(SDL_WINDOWPOS_CENTERED) : chosen.y;
  SDL_Window* window = SDL_CreateWindow(identity.windowTitle.c_str(), x, y, chosen.width, chosen.height,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (!window) return nullptr;
  SDL_SetWindowMinimumSize(window, WindowPlacement::kMinimumWidth, WindowPlacement::kMinimumHeight);
  setWindowIcon(window, contentDir, identity.icon);
  return window;
}

/// The window, its renderer and the loop that drives one launched app.
class DesktopApp {
 public:
  DesktopApp(SDL_Window* window, SDL_Renderer* renderer, AppHost& host, SdlTextEngine& text, InWindowDialog& dialogs,
             const WindowPlacement& placement, ZoomMemory& zooms, const WindowRect& chosen, bool fromMemory)
      : window_(window),
        sdlRenderer_(renderer),
        host_(host),
        dialogs_(dialogs),
        placementFile_(placement),
        zooms_(zooms),
        drawer_(renderer, text),
        input_(host.runtime()),
        trace_(host.options().trace),
        chosen_(chosen),
        fromMemory_(fromMemory) {
    input_.setModal(&dialogs_);
    settleOnceFramed();
    noteWindowedPlace();
  }

  int run() {
    Uint64 start = SDL_GetTicks64();
    auto now = [start] { return int64_t(SDL_GetTicks64() - start); };
    FrameHooks hooks;
    hooks.takeInput = [this] { takeInput(); };
    hooks.stopRequested = [this] { return quit_; };
    hooks.syncTextInput = [this] { input_.syncTextInput(); };
    // A minimised window has no pixels to draw into; it is drawn when shown again.
    hooks.needsDrawing = [this] {
      const DisplayObject* overlay = dialogs_.active() ? &dialogs_.stage() : nullptr;
      return !placement_.empty() &&
             (windowChanged_ || drawer_.needsRedraw(host_.runtime().stage(), placement_, overlay));
    };
    hooks.draw = [this] { draw(); };
    updateGeometry();
    windowChanged_ = true;
    while (!quit_) {
      FrameOutcome frame = runFrame(host_.runtime(), hooks, now);
      if (frame.stopped) break;
      windowChanged_ = false;
      int64_t wait = sleepAfter(frame, now(), kLongestSleepMs, kLoadPollMs);
      if (trace_) traceStillness(frame, wait);
      SDL_Event event;
      if (wait > 0 && SDL_WaitEventTimeout(&event, int(std::clamp<int64_t>(wait, 1, INT_MAX))))
        windowChanged_ |= handle(event);
    }
    rememberPlace();
    rememberZoom();
    return 0;
  }

  void requestQuit() { quit_ = true; }

 private:
  void takeInput() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) windowChanged_ |= handle(event);
    if (windowChanged_) updateGeometry();
  }

  void draw() {
    // After a window event the window's pixels (or the renderer's targets) may be gone.
    if (windowChanged_) drawer_.invalidate();
    drawer_.draw(host_.runtime().stage(), placement_);
    if (dialogs_.active()) drawer_.drawOver(dialogs_.stage(), placement_);
    SDL_RenderPresent(sdlRenderer_);
    if (trace_) {
      int width = 0, height = 0;
      SDL_GetWindowSize(window_, &width, &height);
      writeProcessLine("window frame " + std::to_string(width) + "x" + std::to_string(height));
    }
    if (!firstFrameShown_) {
      firstFrameShown_ = true;
      // SDL's ticks count from SDL_Init, so this includes the pack's loading.
      logInfo("first frame drawn after " + std::to_string(SDL_GetTicks64()) + " ms");
    }
  }

  /// Once the window manager has framed the window (SDL hears of the frame
  /// a little after the window shows; with no window manager there is none),
  /// the first size is fitted again with the frame counted, and a remembered
  /// place is pulled in so that its frame stays on the usable area. Either
  /// way the window goes where its drawable area was meant to be: a window
  /// manager puts the frame's corner where a new window asked to open, so it
  /// is placed again even when SDL has not yet heard that it was moved.
  void settleOnceFramed() {
    if (framed_ && frameSeen_) return;
    WindowFrame frame;
    if (SDL_GetWindowBordersSize(window_, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0 ||
        frame == WindowFrame{})
      return;
    frameSeen_ = true;
    if (framed_) return;
    framed_ = true;
    std::vector<WindowRect> usable, screens;
    measureScreens(usable, screens);
    if (usable.empty()) return;
    WindowRect target =
        fromMemory_ ? WindowPlacement::pulledInside(chosen_, frame, *WindowPlacement::areaHolding(chosen_, usable))
                    : WindowPlacement::fitted(usable.front(), kPhoneWidth, kPhoneHeight, frame);
    SDL_SetWindowSize(window_, target.width, target.height);
    SDL_SetWindowPosition(window_, target.x, target.y);
    noteWindowedPlace();
  }

  /// The window's place as the user left it, while it is neither full
  /// screen, maximised nor minimised: what the next start opens at.
  void noteWindowedPlace() {
    if (SDL_GetWindowFlags(window_) &
        (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))
      return;
    if (fullScreen_) return;
    WindowRect now;
    // Where SDL has the drawable area, which is also where it puts it back
    // (settleWindow): no frame is added or taken, so nothing creeps whatever
    // the frame is while full screen comes and goes.
    SDL_GetWindowPosition(window_, &now.x, &now.y);
    SDL_GetWindowSize(window_, &now.width, &now.height);
    windowed_ = now;
  }

  void rememberPlace() {
    std::string problem;
    if (!placementFile_.save(windowed_, &problem)) logWarning("window: cannot remember its place: " + problem);
  }

  /// Notes the zoom at the size it was chosen at, and writes what is noted.
  void noteZoom() {
    if (zoomWidth_ <= 0) return;
    const ZoomView& zoom = host_.runtime().zoomView();
    zooms_.remember(zoomWidth_, zoomHeight_, {zoom.factor(), zoom.origin()});
  }

  void rememberZoom() {
    noteZoom();
    std::string problem;
    if (!zooms_.save(&problem)) logWarning("window: cannot remember the zoom: " + problem);
  }

  /// At another size the page takes the zoom chosen at that size (100 % when none was).
  void zoomForSize(int width, int height) {
    if (width == zoomWidth_ && height == zoomHeight_) return;
    noteZoom();
    zoomWidth_ = width;
    zoomHeight_ = height;
    auto choice = zooms_.at(width, height);
    Runtime& runtime = host_.runtime();
    if (choice)
      runtime.zoomRestore(choice->factor, choice->origin);
    else
      runtime.zoomRestore(ZoomView::kMinFactor, {});
  }

  void toggleFullScreen() {
    const bool full = fullScreen_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (!full) noteWindowedPlace();
    if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      logWarning(std::string("window: cannot ") + (full ? "leave" : "enter") + " full screen: " + SDL_GetError());
      return;
    }
    fullScreen_ = !full;
    // SDL takes the full screen's size as the window's on asking, whether or
    // not anything made the window that size (nothing does without a window
    // manager): back in a window, the place it had is asked for again, so
    // that SDL's idea of the window and the window agree.
    if (full && !frameSeen_ && windowed_.width > 0) {
      SDL_SetWindowSize(window_, windowed_.width, windowed_.height);
      SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
  }

  /// Handles one event; returns whether the window needs a fresh layout and drawing.
  bool handle(const SDL_Event& event) {
    if (event.type == SDL_QUIT) {
      quit_ = true;
      return false;
    }
    // F11 is the window's, whatever shows in it: full screen on and off.
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F11) {
      // From the user's first full screen on, the place is the user's.
      framed_ = true;
      if (!event.key.repeat) toggleFullScreen();
      noteInput(event);
      return true;
    }
    if (event.type == SDL_WINDOWEVENT) {
      settleOnceFramed();
      if (event.window.event == SDL_WINDOWEVENT_MOVED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        noteWindowedPlace();
      if (trace_ && event.window.event == SDL_WINDOWEVENT_MOVED)
        writeProcessLine("window moved " + std::to_string(event.window.data1) + "," +
                         std::to_string(event.window.data2));
      switch (event.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: return true;
        default: return false;
      }
    }
    if (event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET) return true;
    if (input_.handle(event)) noteInput(event);
    return false;
  }

  // With --trace, a line once each press, release, wheel turn, key and piece
  // of text has been handled (moves are left out: a drag has dozens), so that
  // whoever drives the window knows its handlers have run.
  void noteInput(const SDL_Event& event) {
    inputSincePass_ = true;
    if (!trace_) return;
    switch (event.type) {
      case SDL_MOUSEBUTTONDOWN: writeProcessLine("window input mouse-down"); break;
      case SDL_MOUSEBUTTONUP: writeProcessLine("window input mouse-up"); break;
      case SDL_MOUSEWHEEL: writeProcessLine("window input wheel"); break;
      case SDL_FINGERDOWN: writeProcessLine("window input finger-down"); break;
      case SDL_FINGERUP: writeProcessLine("window input finger-up"); break;
      case SDL_KEYDOWN:
        writeProcessLine(std::string("window input key ") + SDL_GetKeyName(event.key.keysym.sym));
        break;
      case SDL_TEXTINPUT: writeProcessLine(std::string("window input text ") + event.text.text); break;
      default: break;
    }
  }

  /// With --trace, "window still" once after input or drawing when the
  /// picture stands: nothing is due within the longest sleep, or kStillTicks
  /// frame ticks have passed with nothing to draw. A window test takes its
  /// screenshots, and asserts that something did not happen, after it.
  void traceStillness(const FrameOutcome& frame, int64_t wait) {
    const uint64_t ticks = host_.runtime().tickCount();
    if (frame.drew || inputSincePass_) {
      changedAtTick_ = ticks;
      stillTold_ = false;
    }
    inputSincePass_ = false;
    if (stillTold_ || (wait < kLongestSleepMs && ticks - changedAtTick_ < kStillTicks)) return;
    writeProcessLine("window still");
    stillTold_ = true;
  }

  void updateGeometry() {
    int windowWidth = 0, windowHeight = 0, pixelWidth = 0, pixelHeight = 0;
    SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
    if (SDL_GetRendererOutputSize(sdlRenderer_, &pixelWidth, &pixelHeight) != 0) {
      pixelWidth = windowWidth;
      pixelHeight = windowHeight;
    }
    const Stage& stage = host_.runtime().stage();
    placement_ = Letterbox::fit(stage.stageWidth(), stage.stageHeight(), pixelWidth, pixelHeight);
    dialogs_.setStageSize(stage.stageWidth(), stage.stageHeight());
    input_.setGeometry(windowWidth, windowHeight, pixelWidth, pixelHeight, placement_);
    if (pixelWidth > 0 && pixelHeight > 0) zoomForSize(pixelWidth, pixelHeight);
  }

  SDL_Window* window_;
  SDL_Renderer* sdlRenderer_;
  AppHost& host_;
  InWindowDialog& dialogs_;
  const WindowPlacement& placementFile_;
  ZoomMemory& zooms_;
  int zoomWidth_ = 0, zoomHeight_ = 0;  // the output size the zoom now belongs to
  WindowRect windowed_;
  bool fullScreen_ = false;  // asked for, whether or not it came about
  bool framed_ = false;      // the frame is counted in the window's place, or it is too late to
  bool frameSeen_ = false;   // a window manager framed the window
  Renderer drawer_;
  DesktopInput input_;
  Letterbox placement_;
  bool quit_ = false;
  bool windowChanged_ = false;  // since the last frame: lay out and draw again
  bool firstFrameShown_ = false;
  const bool trace_;
  bool inputSincePass_ = false;  // input was handled since the last pass of the loop
  uint64_t changedAtTick_ = 0;   // the tick of the last pass that drew or took input
  bool stillTold_ = false;
  const WindowRect chosen_;  // where the window was opened, from memory or fitted
  const bool fromMemory_;
};

}  // namespace

int runDesktop(const LaunchOptions& options, const DesktopIdentity& identity) {
  // The library is read while SDL, the window, the renderer, the audio device
  // and the fonts are set up; the launch below takes it when they are.
  AppHost::preload(options.contentDir);
  // A touch should arrive once: as a finger, not also as the mouse SDL makes of it.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  // The back key is the app's to handle (Android passes it on otherwise).
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  // A book is no game: leave the desktop's compositor running.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SdlSession session;
  if (!session.ok) {
    writeProcessLine(std::string("cannot start SDL: ") + SDL_GetError());
    return 1;
  }
  if (auto problem = invisibleDisplayProblem()) {
    writeProcessLine(*problem);
    return 1;
  }
  LaunchOptions resolved = options;
  resolved.dataDir = chooseDataFolder(options, identity);
  SharedStorage::setDataDirectory(resolved.dataDir);

  WindowPlacement placement(resolved.dataDir / "window.json");
  WindowRect chosen;
  bool fromMemory = false;
  std::unique_ptr<SDL_Window, WindowDeleter> window(
      openWindow(placement, identity, resolved.contentDir, chosen, fromMemory));
  if (!window) {
    writeProcessLine(std::string("cannot open a window: ") + SDL_GetError());
    return 1;
  }
  std::unique_ptr<SDL_Renderer, RendererDeleter> renderer(createWindowRenderer(window.get()));
  if (!renderer) {
    writeProcessLine(std::string("cannot create a renderer: ") + SDL_GetError());
    return 1;
  }

  // The device may insist on its own rate, and the mixer must run at that one.
  AudioDevice speakers;
  speakers.open(kPreferredAudioRate, kAudioBufferFrames);
  Mixer mixer(speakers.isOpen() ? speakers.sampleRate() : kPreferredAudioRate);
  speakers.attach(&mixer);
  // Detach before the mixer goes, whatever way this function is left.
  struct Detach {
    AudioDevice& device;
    ~Detach() { device.attach(nullptr); }
  } detach{speakers};
  // The loop exists only once the app has launched, but the root's start-up
  // may already ask to exit; remember that and end before the first frame.
  // Declared before the services, so their exit handler never outlives these.
  DesktopApp* app = nullptr;
  bool exitBeforeLoop = false;
  SdlTextEngine text;
  // Dialogs are drawn in the window with our own text engine: the system's
  // message boxes have no fonts for Hindi. They take the stage's size when
  // asked for, since the pack sets it only while the app launches.
  InWindowDialog dialogs(&text);
  dialogs.onShown = logDialogLayout;
  DesktopHooks hooks = DesktopHooks::sdl(window.get());
  hooks.showInWindow = [&dialogs](const MessageBoxRequest& request, std::function<void(int)> onChosen) {
    if (Runtime::exists()) dialogs.setStageSize(runtime().stage().stageWidth(), runtime().stage().stageHeight());
    dialogs.show(request, std::move(onChosen));
  };
  DesktopServices services(resolved.dataDir, std::move(hooks));
  AppHost host(resolved, services, mixer, &text);
  services.setExitHandler([&] {
    if (app)
      app->requestQuit();
    else
      exitBeforeLoop = true;
  });
  SnapshotRenderer snapshots(text);

  if (!host.launch()) return 2;
  ZoomMemory zooms(resolved.dataDir / "zoom.json");
  std::string zoomProblem;
  zooms.load(&zoomProblem);
  if (!zoomProblem.empty()) logWarning("window: " + zoomProblem);
  SDL_ShowWindow(window.get());
  DesktopApp loop(window.get(), renderer.get(), host, text, dialogs, placement, zooms, chosen, fromMemory);
  app = &loop;
  int status = exitBeforeLoop ? 0 : loop.run();
  app = nullptr;
  return status;
}

}  // namespace rt
