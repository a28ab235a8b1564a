#include "platform/desktop/DesktopBackend.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "platform/display/DisplayObject.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/sound/Mixer.h"
#include "platform/runtime/Runtime.h"
#include "platform/storage/SharedStorage.h"
#include "platform/display/Stage.h"
#include "platform/desktop/AudioDevice.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/DesktopServices.h"
#include "platform/desktop/InWindowDialog.h"
#include "platform/render/Letterbox.h"
#include "platform/render/Renderer.h"
#include "platform/render/SdlTextEngine.h"
#include "platform/render/SnapshotRenderer.h"

namespace rt {

namespace {

constexpr int kStartWidth = 450;
constexpr int kStartHeight = 800;
constexpr int kPreferredAudioRate = 48000;
// Loads completed on other threads are posted without waking the loop, so
// while any is outstanding the loop looks in often; otherwise it sleeps until
// the runtime's next due time, never longer than this.
constexpr int64_t kLongestSleepMs = 500;
constexpr int64_t kLoadPollMs = 5;

struct SdlSession {
  bool ok = false;
  SdlSession() { ok = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0; }
  ~SdlSession() { SDL_Quit(); }
};

struct WindowDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct RendererDeleter {
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};

std::filesystem::path chooseDataFolder(const LaunchOptions& options, const DesktopIdentity& identity) {
  if (!options.dataDir.empty()) return options.dataDir;
  if (!identity.organisation.empty() || !identity.application.empty()) {
    if (auto folder = DesktopServices::preferredDataFolder(identity.organisation, identity.application))
      return *folder;
    SDL_Log("no per-user data folder (%s); keeping data in ./data", SDL_GetError());
  }
  return "data";
}

std::string stagePoint(double x, double y) { return std::to_string(std::lround(x)) + "," + std::to_string(std::lround(y)); }

// Where a dialog's parts lie on the stage, for whoever drives the window
// from outside (the window tests click its buttons by these lines).
void logDialogLayout(const InWindowDialog& dialog) {
  const MessageBoxRequest* request = dialog.request();
  if (!request) return;
  Rect panel = dialog.panelBounds();
  SDL_Log("in-window dialog \"%s\": panel %s %ldx%ld", request->title.c_str(), stagePoint(panel.x, panel.y).c_str(),
          std::lround(panel.width), std::lround(panel.height));
  std::vector<Rect> buttons = dialog.buttonBounds();
  for (size_t i = 0; i < buttons.size() && i < request->buttons.size(); ++i) {
    const Rect& b = buttons[i];
    SDL_Log("in-window dialog \"%s\": button %zu \"%s\" centre %s", request->title.c_str(), i,
            request->buttons[i].c_str(), stagePoint(b.x + b.width / 2, b.y + b.height / 2).c_str());
  }
}

/// The window, its renderer and the loop that drives one launched app.
class DesktopApp {
 public:
  DesktopApp(SDL_Window* window, SDL_Renderer* renderer, AppHost& host, SdlTextEngine& text, InWindowDialog& dialogs)
      : window_(window),
        sdlRenderer_(renderer),
        host_(host),
        dialogs_(dialogs),
        drawer_(renderer, text),
        input_(host.runtime()) {
    input_.setModal(&dialogs_);
  }

  int run() {
    Uint64 start = SDL_GetTicks64();
    auto now = [start] { return int64_t(SDL_GetTicks64() - start); };
    FrameHooks hooks;
    hooks.takeInput = [this] { takeInput(); };
    hooks.stopRequested = [this] { return quit_; };
    hooks.syncTextInput = [this] { input_.syncTextInput(); };
    // A minimised window has no pixels to draw into; it is drawn when shown again.
    hooks.needsDrawing = [this] { return !placement_.empty() && (windowChanged_ || drawer_.needsRedraw(placement_)); };
    hooks.draw = [this] { draw(); };
    updateGeometry();
    windowChanged_ = true;
    while (!quit_) {
      FrameOutcome frame = runFrame(host_.runtime(), hooks, now);
      if (frame.stopped) break;
      windowChanged_ = false;
      int64_t wait = sleepAfter(frame, now(), kLongestSleepMs, kLoadPollMs);
      SDL_Event event;
      if (wait > 0 && SDL_WaitEventTimeout(&event, int(std::clamp<int64_t>(wait, 1, INT_MAX))))
        windowChanged_ |= handle(event);
    }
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
    drawer_.draw(host_.runtime().stage(), placement_);
    if (dialogs_.active()) drawer_.drawOver(dialogs_.stage(), placement_);
    SDL_RenderPresent(sdlRenderer_);
    if (!firstFrameShown_) {
      firstFrameShown_ = true;
      // SDL's ticks count from SDL_Init, so this includes the pack's loading.
      SDL_Log("first frame drawn after %llu ms", static_cast<unsigned long long>(SDL_GetTicks64()));
    }
  }

  /// Handles one event; returns whether the window needs a fresh layout and drawing.
  bool handle(const SDL_Event& event) {
    if (event.type == SDL_QUIT) {
      quit_ = true;
      return false;
    }
    if (event.type == SDL_WINDOWEVENT) {
      switch (event.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          return true;
        default:
          return false;
      }
    }
    if (event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET) return true;
    input_.handle(event);
    return false;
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
  }

  SDL_Window* window_;
  SDL_Renderer* sdlRenderer_;
  AppHost& host_;
  InWindowDialog& dialogs_;
  Renderer drawer_;
  DesktopInput input_;
  Letterbox placement_;
  bool quit_ = false;
  bool windowChanged_ = false;  // since the last frame: lay out and draw again
  bool firstFrameShown_ = false;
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
    std::cerr << "cannot start SDL: " << SDL_GetError() << '\n';
    return 1;
  }
  std::unique_ptr<SDL_Window, WindowDeleter> window(
      SDL_CreateWindow(identity.windowTitle.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kStartWidth,
                       kStartHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN));
  if (!window) {
    std::cerr << "cannot open a window: " << SDL_GetError() << '\n';
    return 1;
  }
  std::unique_ptr<SDL_Renderer, RendererDeleter> renderer(
      SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE));
  if (!renderer) {
    SDL_Log("no accelerated renderer (%s); drawing in software", SDL_GetError());
    renderer.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE));
  }
  if (!renderer) {
    std::cerr << "cannot create a renderer: " << SDL_GetError() << '\n';
    return 1;
  }

  LaunchOptions resolved = options;
  resolved.dataDir = chooseDataFolder(options, identity);
  SharedStorage::setDataDirectory(resolved.dataDir);

  // The device may insist on its own rate, and the mixer must run at that one.
  AudioDevice speakers;
  speakers.open(kPreferredAudioRate);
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
  SDL_ShowWindow(window.get());
  DesktopApp loop(window.get(), renderer.get(), host, text, dialogs);
  app = &loop;
  int status = exitBeforeLoop ? 0 : loop.run();
  app = nullptr;
  return status;
}

}  // namespace rt
