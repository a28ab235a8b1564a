#include "platform/desktop/WindowRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/base/Log.h"

namespace rt {

namespace {

constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER, without GL's headers
constexpr Uint32 kWanted = SDL_RENDERER_TARGETTEXTURE;

std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

std::string rendererName(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  return SDL_GetRendererInfo(renderer, &info) == 0 && info.name ? info.name : "unknown";
}

/// GL_RENDERER of the context `renderer` made current, or empty when it is no
/// GL renderer or GL does not say.
std::string glRendererOf(SDL_Renderer* renderer) {
  if (rendererName(renderer).rfind("opengl", 0) != 0) return {};
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString || !SDL_GL_GetCurrentContext()) return {};
  const unsigned char* text = getString(kGlRenderer);
  return text ? reinterpret_cast<const char*>(text) : "";
}

/// SDL's software renderer, presenting its pixels to the window itself.
/// Left to itself, SDL would hand each frame to a GL texture and draw that:
/// where GL is a CPU rasteriser too, every frame would be drawn twice. A
/// setting of SDL_FRAMEBUFFER_ACCELERATION in the environment still wins.
SDL_Renderer* softwareRenderer(SDL_Window* window) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | kWanted);
}

}  // namespace

bool isSoftwareGlRenderer(std::string_view glRenderer) {
  const std::string name = lowered(glRenderer);
  for (const char* known : {"llvmpipe", "softpipe", "swiftshader", "software rasterizer", "software renderer", "swrast",
                            "basic render driver"})
    if (name.find(known) != std::string::npos) return true;
  return false;
}

SDL_Renderer* createWindowRenderer(SDL_Window* window) {
  const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | kWanted);
  if (renderer && asked && *asked) {
    logDebug("renderer: " + rendererName(renderer) + ", as SDL_RENDER_DRIVER asks");
    return renderer;
  }
  if (renderer) {
    const std::string gl = glRendererOf(renderer);
    if (!isSoftwareGlRenderer(gl)) {
      logDebug("renderer: " + rendererName(renderer) + (gl.empty() ? "" : " on " + gl));
      return renderer;
    }
    SDL_DestroyRenderer(renderer);
    renderer = softwareRenderer(window);
    if (renderer) {
      logDebug("renderer: SDL's software renderer, since GL draws on the CPU here (" + gl + ")");
      return renderer;
    }
    // Drawing at all comes first: back to the GL that was there.
    logDebug(std::string("renderer: SDL's software renderer failed (") + SDL_GetError() + "); GL on " + gl);
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | kWanted);
  }
  logInfo(std::string("no accelerated renderer (") + SDL_GetError() + "); drawing in software");
  renderer = softwareRenderer(window);
  if (renderer) logDebug("renderer: SDL's software renderer");
  return renderer;
}

}  // namespace rt
