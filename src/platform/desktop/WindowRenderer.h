#pragma once
#include <string_view>

struct SDL_Renderer;
struct SDL_Window;

namespace rt {

/// Whether `glRenderer` (what GL_RENDERER reads) names a rasteriser that runs
/// on the CPU: Mesa's llvmpipe and softpipe, SwiftShader, and the like.
bool isSoftwareGlRenderer(std::string_view glRenderer);

/// Makes the renderer a window draws with. A GL that rasterises on the CPU
/// draws a page several times slower than SDL's own software renderer (every
/// scaled texture goes through a general shader pipeline), so there SDL's
/// renderer is taken instead; a driver named by SDL_RENDER_DRIVER is kept as
/// asked. Which renderer, and why, goes to the debug log. Null (SDL's error
/// set) when no renderer can be made.
SDL_Renderer* createWindowRenderer(SDL_Window* window);

}  // namespace rt
