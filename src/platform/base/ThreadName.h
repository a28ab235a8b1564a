#pragma once
#include <pthread.h>

namespace rt {

/// Names the calling thread as profilers and /proc show it (at most 15
/// bytes). The browser's threads have no names: there it does nothing.
inline void nameThisThread(const char* name) {
#if defined(__EMSCRIPTEN__)
  (void)name;
#else
  pthread_setname_np(pthread_self(), name);
#endif
}

}  // namespace rt
