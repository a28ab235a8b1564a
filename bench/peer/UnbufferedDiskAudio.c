/* Loaded into the programs the end-to-end tap benchmark starts (LD_PRELOAD):
 * makes the file SDL's disk audio driver writes to unbuffered. SDL opens it
 * with stdio, whose buffer holds two 512-frame device buffers before anything
 * reaches the file, so a watcher of the file would see every buffer up to one
 * device period late, and only every second one. A real device takes each
 * buffer as it is written; unbuffered, the file does too. Every other file is
 * left as it is. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef FILE* (*OpenFn)(const char*, const char*);

static FILE* opened(FILE* file, const char* path) {
  const char* audio = getenv("SDL_DISKAUDIOFILE");
  if (file && audio && path && strcmp(path, audio) == 0) setvbuf(file, NULL, _IONBF, 0);
  return file;
}

FILE* fopen(const char* path, const char* mode) {
  static OpenFn next;
  if (!next) next = (OpenFn)dlsym(RTLD_NEXT, "fopen");
  return opened(next(path, mode), path);
}

FILE* fopen64(const char* path, const char* mode) {
  static OpenFn next;
  if (!next) next = (OpenFn)dlsym(RTLD_NEXT, "fopen64");
  return opened(next(path, mode), path);
}
