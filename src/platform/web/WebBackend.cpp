#include "platform/web/WebBackend.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Log.h"
#include "platform/display/Clip.h"
#include "platform/display/Container.h"
#include "platform/display/Stage.h"
#include "platform/render/Letterbox.h"
#include "platform/render/Renderer.h"
#include "platform/render/SdlTextEngine.h"
#include "platform/render/SnapshotRenderer.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/Runtime.h"
#include "platform/sound/Mixer.h"
#include "platform/storage/SharedStorage.h"
#include "platform/web/WebServices.h"

namespace {

// Samples the audio callback has mixed that were not silent: the page reads
// it (a test that taps a word waits for it to grow).
std::atomic<uint64_t> gAudibleSamples{0};

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE double vt_web_audible_samples() { return double(gAudibleSamples.load()); }

namespace rt {
namespace {
AppHost* gHost = nullptr;
std::string gProbe;
}  // namespace
}  // namespace rt

/// What a test of the page reads of the display tree: the object at PATH
/// (instance names from the root joined by "/") as one line of JSON: its
/// frame and frame count when it is a clip, whether it shows, and its bounds
/// in stage units; "null" when the path names nothing.
extern "C" EMSCRIPTEN_KEEPALIVE const char* vt_web_probe(const char* path) {
  using namespace rt;
  gProbe = "null";
  DisplayObject* current = gHost && gHost->launched() ? gHost->root() : nullptr;
  std::string rest = path ? path : "";
  size_t start = 0;
  while (current && start < rest.size()) {
    size_t slash = rest.find('/', start);
    std::string name = rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    start = slash == std::string::npos ? rest.size() : slash + 1;
    if (name.empty()) continue;
    auto* container = dynamic_cast<Container*>(current);
    current = container ? container->getChildByName(name) : nullptr;
  }
  if (!current) return gProbe.c_str();
  bool shown = true;
  for (const DisplayObject* o = current; o; o = o->parent()) shown = shown && o->visible;
  Rect b = current->boundsIn(nullptr);
  gProbe = "{\"visible\":" + std::string(shown ? "true" : "false") + ",\"x\":" + std::to_string(b.x) +
           ",\"y\":" + std::to_string(b.y) + ",\"width\":" + std::to_string(b.width) +
           ",\"height\":" + std::to_string(b.height);
  if (auto* clip = dynamic_cast<Clip*>(current))
    gProbe += ",\"frame\":" + std::to_string(clip->currentFrame()) +
              ",\"frames\":" + std::to_string(clip->totalFrames()) + ",\"label\":\"" + clip->currentLabel() + "\"";
  gProbe += "}";
  return gProbe.c_str();
}

namespace rt {

namespace {

constexpr int kAudioRate = 48000;
// Web audio takes larger buffers than a desktop device: smaller ones crackle
// when the page is busy for a moment.
constexpr int kAudioBufferFrames = 1024;

// clang-format off
// The largest rectangle of the stage's shape that the page holds, in CSS pixels.
EM_JS(void, vtFittedSize, (int stageWidth, int stageHeight, int* width, int* height), {
  var w = window.innerWidth, h = window.innerHeight;
  var scale = Math.min(w / stageWidth, h / stageHeight);
  HEAP32[width >> 2] = Math.max(1, Math.floor(stageWidth * scale));
  HEAP32[height >> 2] = Math.max(1, Math.floor(stageHeight * scale));
});

// The browser's back action, counted by the page (shell.js) since the last call.
EM_JS(int, vtTakeBackPresses, (), {
  var n = Module.vtBackPresses | 0;
  Module.vtBackPresses = 0;
  return n;
});

EM_JS(void, vtFirstFrame, (), {
  if (Module.vtOnFirstFrame) Module.vtOnFirstFrame();
});

EM_JS(void, vtEnded, (), {
  if (Module.vtOnExit) Module.vtOnExit();
});
// clang-format on

struct AudioOut {
  SDL_AudioDeviceID device = 0;
  SDL_AudioSpec spec{};
  Mixer* mixer = nullptr;

  static void SDLCALL fill(void* self, Uint8* stream, int bytes) {
    auto* out = static_cast<AudioOut*>(self);
    const int channels = std::max<int>(1, out->spec.channels);
    const int frames = bytes / int(sizeof(float) * size_t(channels));
    auto* samples = reinterpret_cast<float*>(stream);
    if (out->mixer && out->mixer->anyPlaying()) {
      out->mixer->render(samples, frames, channels);
      uint64_t audible = 0;
      for (int i = 0; i < frames * channels; ++i)
        if (samples[i] != 0.0f) ++audible;
      if (audible) gAudibleSamples.fetch_add(audible);
      return;
    }
    std::memset(stream, 0, size_t(bytes));
    if (out->mixer) out->mixer->countSilence(frames);
  }

  bool open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = kAudioRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kAudioBufferFrames;
    want.callback = &AudioOut::fill;
    want.userdata = this;
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &spec, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0) return false;
    SDL_PauseAudioDevice(device, 0);
    return true;
  }
};

/// Everything the page's loop needs, alive for the page's lifetime: the
/// browser calls the loop long after runWeb returned.
class WebApp {
 public:
  explicit WebApp(const LaunchOptions& options) : options_(options) {}

  int start() {
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // Keys stay the page's where the app has no use for them (reload, the
    // developer tools); only the canvas takes the keyboard.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      writeProcessLine(std::string("cannot start SDL: ") + SDL_GetError());
      return 1;
    }
    SharedStorage::setDataDirectory(options_.dataDir);
    int width = 0, height = 0;
    vtFittedSize(750, 1334, &width, &height);
    window_ =
        SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
      writeProcessLine(std::string("cannot open the canvas: ") + SDL_GetError());
      return 1;
    }
    sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!sdlRenderer_) {
      logInfo(std::string("no WebGL renderer (") + SDL_GetError() + "); drawing in software");
      sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!sdlRenderer_) {
      writeProcessLine(std::string("cannot create a renderer: ") + SDL_GetError());
      return 1;
    }
    if (!audio_.open()) logWarning(std::string("audio: no web audio (") + SDL_GetError() + "); running silent");
    mixer_ = std::make_unique<Mixer>(audio_.device ? audio_.spec.freq : kAudioRate);
    if (audio_.device) {
      SDL_LockAudioDevice(audio_.device);
      audio_.mixer = mixer_.get();
      SDL_UnlockAudioDevice(audio_.device);
    }
    text_ = std::make_unique<SdlTextEngine>();
    services_ = std::make_unique<WebServices>(options_.dataDir);
    services_->setExitHandler([this] { quit_ = true; });
    host_ = std::make_unique<AppHost>(options_, *services_, *mixer_, text_.get());
    // The share sheet's picture of the stage is drawn through it.
    snapshots_ = std::make_unique<SnapshotRenderer>(*text_);
    if (!host_->launch()) return 2;
    gHost = host_.get();
    drawer_ = std::make_unique<Renderer>(sdlRenderer_, *text_);
    hooks_.takeInput = [this] { takeInput(); };
    hooks_.stopRequested = [this] { return quit_; };
    hooks_.syncTextInput = [this] { syncTextInput(); };
    hooks_.needsDrawing = [this] {
      return !placement_.empty() && (resized_ || drawer_->needsRedraw(host_->runtime().stage(), placement_));
    };
    hooks_.draw = [this] { draw(); };
    start_ = SDL_GetTicks64();
    layOut();
    return 0;
  }

  void step() {
    if (ended_) return;
    FrameOutcome frame = runFrame(host_->runtime(), hooks_, [this] { return int64_t(SDL_GetTicks64() - start_); });
    resized_ = false;
    if (frame.stopped) end();
  }

 private:
  void end() {
    ended_ = true;
    emscripten_cancel_main_loop();
    if (audio_.device) SDL_PauseAudioDevice(audio_.device, 1);
    vtEnded();
  }

  void layOut() {
    const Stage& stage = host_->runtime().stage();
    int width = 0, height = 0;
    vtFittedSize(stage.stageWidth(), stage.stageHeight(), &width, &height);
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
    if (width != windowWidth || height != windowHeight) SDL_SetWindowSize(window_, width, height);
    SDL_GetWindowSize(window_, &windowWidth_, &windowHeight_);
    if (SDL_GetRendererOutputSize(sdlRenderer_, &pixelWidth_, &pixelHeight_) != 0) {
      pixelWidth_ = windowWidth_;
      pixelHeight_ = windowHeight_;
    }
    placement_ = Letterbox::fit(stage.stageWidth(), stage.stageHeight(), pixelWidth_, pixelHeight_);
    resized_ = true;
  }

  void draw() {
    if (resized_) drawer_->invalidate();
    drawer_->draw(host_->runtime().stage(), placement_);
    SDL_RenderPresent(sdlRenderer_);
    if (!firstFrameShown_) {
      firstFrameShown_ = true;
      vtFirstFrame();
    }
  }

  std::optional<Point> toStage(double windowX, double windowY, bool clamp) const {
    if (windowWidth_ <= 0 || windowHeight_ <= 0 || placement_.empty()) return std::nullopt;
    Point pixel{windowX * pixelWidth_ / windowWidth_, windowY * pixelHeight_ / windowHeight_};
    if (clamp) return placement_.clampedStageFromPixel(pixel);
    return placement_.stageFromPixel(pixel);
  }

  void press(bool finger, SDL_FingerID id, double x, double y) {
    if (pressed_) return;
    auto point = toStage(x, y, false);
    if (!point) return;
    pressed_ = true;
    byFinger_ = finger;
    finger_ = id;
    host_->runtime().pointerDown(*point);
  }

  void move(double x, double y) {
    auto point = toStage(x, y, pressed_);
    if (point) host_->runtime().pointerMove(*point);
  }

  void release(double x, double y) {
    pressed_ = false;
    if (auto point = toStage(x, y, true)) host_->runtime().pointerUp(*point);
  }

  void takeInput() {
    Runtime& runtime = host_->runtime();
    for (int n = vtTakeBackPresses(); n > 0; --n) runtime.keyDown(Key::Back, 0);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      switch (event.type) {
        case SDL_QUIT: quit_ = true; break;
        case SDL_WINDOWEVENT:
          if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_RESIZED)
            layOut();
          break;
        case SDL_MOUSEBUTTONDOWN:
          if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT)
            press(false, 0, event.button.x, event.button.y);
          break;
        case SDL_MOUSEMOTION:
          if (event.motion.which != SDL_TOUCH_MOUSEID && !(pressed_ && byFinger_)) move(event.motion.x, event.motion.y);
          break;
        case SDL_MOUSEBUTTONUP:
          if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT && pressed_ &&
              !byFinger_)
            release(event.button.x, event.button.y);
          break;
        case SDL_MOUSEWHEEL:
          if (auto point = toStage(event.wheel.mouseX, event.wheel.mouseY, false))
            runtime.wheel(*point, event.wheel.preciseX * 100, -event.wheel.preciseY * 100);
          break;
        case SDL_FINGERDOWN:
          press(true, event.tfinger.fingerId, double(event.tfinger.x) * windowWidth_,
                double(event.tfinger.y) * windowHeight_);
          break;
        case SDL_FINGERMOTION:
          if (pressed_ && byFinger_ && event.tfinger.fingerId == finger_)
            move(double(event.tfinger.x) * windowWidth_, double(event.tfinger.y) * windowHeight_);
          break;
        case SDL_FINGERUP:
          if (pressed_ && byFinger_ && event.tfinger.fingerId == finger_)
            release(double(event.tfinger.x) * windowWidth_, double(event.tfinger.y) * windowHeight_);
          break;
        case SDL_KEYDOWN: key(event.key); break;
        case SDL_TEXTINPUT: runtime.textInput(event.text.text); break;
        default: break;
      }
    }
    // SDL hears of the page's size only for its own canvas; the page may change around it.
    int width = 0, height = 0;
    const Stage& stage = runtime.stage();
    vtFittedSize(stage.stageWidth(), stage.stageHeight(), &width, &height);
    if (width != windowWidth_ || height != windowHeight_) layOut();
  }

  void key(const SDL_KeyboardEvent& event) {
    Runtime& runtime = host_->runtime();
    const SDL_Keycode sym = event.keysym.sym;
    if (sym == SDLK_BACKSPACE && runtime.deleteBackward()) return;
    if (sym == SDLK_DELETE && runtime.deleteForward()) return;
    if (event.repeat) return;
    if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && runtime.enterInField()) return;
    const bool shortcut = event.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI);
    std::optional<Key> mapped;
    switch (sym) {
      case SDLK_ESCAPE:
      case SDLK_BACKSPACE:
      case SDLK_AC_BACK: mapped = Key::Back; break;
      case SDLK_F2:
      case SDLK_MENU: mapped = Key::Menu; break;
      case SDLK_F3: mapped = Key::Search; break;
      case SDLK_LEFT: mapped = shortcut ? std::nullopt : std::optional(Key::Left); break;
      case SDLK_RIGHT: mapped = shortcut ? std::nullopt : std::optional(Key::Right); break;
      case SDLK_PAGEUP: mapped = shortcut ? std::nullopt : std::optional(Key::PageUp); break;
      case SDLK_PAGEDOWN: mapped = shortcut ? std::nullopt : std::optional(Key::PageDown); break;
      case SDLK_HOME: mapped = shortcut ? std::nullopt : std::optional(Key::Home); break;
      case SDLK_SPACE: mapped = shortcut ? std::nullopt : std::optional(Key::Space); break;
      default: break;
    }
    runtime.keyDown(mapped.value_or(Key::Other), shortcut ? 0 : int(sym));
  }

  void syncTextInput() {
    bool focused = host_->runtime().stage().focus() != nullptr;
    if (focused == textInputOn_) return;
    textInputOn_ = focused;
    if (focused)
      SDL_StartTextInput();
    else
      SDL_StopTextInput();
  }

  LaunchOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdlRenderer_ = nullptr;
  AudioOut audio_;
  std::unique_ptr<Mixer> mixer_;
  std::unique_ptr<SdlTextEngine> text_;
  std::unique_ptr<WebServices> services_;
  std::unique_ptr<AppHost> host_;
  std::unique_ptr<SnapshotRenderer> snapshots_;
  std::unique_ptr<Renderer> drawer_;
  FrameHooks hooks_;
  Letterbox placement_;
  int windowWidth_ = 0, windowHeight_ = 0, pixelWidth_ = 0, pixelHeight_ = 0;
  Uint64 start_ = 0;
  bool pressed_ = false, byFinger_ = false;
  SDL_FingerID finger_ = 0;
  bool quit_ = false, ended_ = false, resized_ = false, firstFrameShown_ = false;
  bool textInputOn_ = true;
};

void stepApp(void* app) { static_cast<WebApp*>(app)->step(); }

}  // namespace

int runWeb(const LaunchOptions& options) {
  AppHost::preload(options.contentDir);
  // The page's loop calls it for as long as the page lives, so it is never freed.
  auto* app = new WebApp(options);
  int status = app->start();
  if (status != 0) return status;
  // Every animation frame; a frame with nothing due costs little.
  emscripten_set_main_loop_arg(stepApp, app, 0, false);
  return 0;
}

}  // namespace rt
