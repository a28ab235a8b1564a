/* The peer of the end-to-end tap benchmark: the smallest SDL_mixer program
 * that plays a recording when its window is clicked. The recording is loaded
 * whole at start; a press halts what plays and starts it again. 1,024-frame
 * chunks, 48 kHz stereo, as a small-latency SDL_mixer program would open it.
 *
 *   MixerPeer FILE [CHUNK_FRAMES]
 *
 * Prints "ready" once the window is shown and the device runs. Bench only. */
#include <SDL.h>
#include <SDL_mixer.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: MixerPeer FILE [CHUNK_FRAMES]\n");
    return 2;
  }
  const int chunk = argc > 2 ? atoi(argv[2]) : 1024;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_EVENTS) != 0) {
    fprintf(stderr, "MixerPeer: %s\n", SDL_GetError());
    return 1;
  }
  if (Mix_OpenAudio(48000, AUDIO_S16SYS, 2, chunk) != 0) {
    fprintf(stderr, "MixerPeer: %s\n", Mix_GetError());
    return 1;
  }
  Mix_Chunk* sound = Mix_LoadWAV(argv[1]);
  if (!sound) {
    fprintf(stderr, "MixerPeer: %s\n", Mix_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("mixer peer", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 450, 800, 0);
  if (!window) {
    fprintf(stderr, "MixerPeer: %s\n", SDL_GetError());
    return 1;
  }
  printf("ready\n");
  fflush(stdout);
  SDL_Event event;
  int running = 1;
  while (running && SDL_WaitEvent(&event)) {
    if (event.type == SDL_QUIT) running = 0;
    if (event.type == SDL_MOUSEBUTTONDOWN) {
      Mix_HaltChannel(-1);
      Mix_PlayChannel(-1, sound, 0);
    }
  }
  Mix_FreeChunk(sound);
  Mix_CloseAudio();
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
