/* The peer of the window page-turn benchmark: the smallest SDL program that
 * redraws its whole window when it is clicked. A window-sized picture (what a
 * page's art is to the app) is copied to the window, tinted anew on each press
 * so every pixel changes, and presented. The renderer is SDL's choice
 * (SDL_RENDER_DRIVER picks one), as in any SDL program.
 *
 *   RedrawPeer WIDTH HEIGHT
 *
 * Prints "ready" once the window is shown and drawn. Bench only. */
#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>

static void draw(SDL_Renderer* renderer, SDL_Texture* stage, int turn) {
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_SetTextureColorMod(stage, (Uint8)(255 - (turn * 40) % 160), (Uint8)(200 + (turn * 13) % 55),
                         (Uint8)(120 + (turn * 29) % 135));
  SDL_RenderCopy(renderer, stage, NULL, NULL);
  SDL_RenderPresent(renderer);
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: RedrawPeer WIDTH HEIGHT\n");
    return 2;
  }
  const int width = atoi(argv[1]), height = atoi(argv[2]);
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    fprintf(stderr, "RedrawPeer: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_Window* window = SDL_CreateWindow("RedrawPeer", 0, 0, width, height, 0);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : NULL;
  if (!renderer) {
    fprintf(stderr, "RedrawPeer: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Texture* stage = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
  Uint32* pixels = malloc(sizeof(Uint32) * (size_t)width * (size_t)height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels[y * width + x] = 0xff000000u | (Uint32)((x * 255 / width) << 16) | (Uint32)((y * 255 / height) << 8) | 0x80u;
  SDL_UpdateTexture(stage, NULL, pixels, width * (int)sizeof(Uint32));
  free(pixels);
  SDL_RendererInfo info;
  SDL_GetRendererInfo(renderer, &info);
  int turn = 0;
  draw(renderer, stage, turn);
  printf("ready (%s)\n", info.name);
  fflush(stdout);
  SDL_Event event;
  while (SDL_WaitEvent(&event)) {
    if (event.type == SDL_QUIT) break;
    if (event.type == SDL_MOUSEBUTTONDOWN) draw(renderer, stage, ++turn);
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) draw(renderer, stage, turn);
  }
  SDL_DestroyTexture(stage);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
