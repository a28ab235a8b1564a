#pragma once
#include <SDL.h>

#include <memory>

namespace rt {

/// Frees an SDL surface when its owner goes.
struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

}  // namespace rt
