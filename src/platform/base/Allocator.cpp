#include "platform/base/Allocator.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace rt {

void limitAllocatorArenas() {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, 2);
  // Set by hand, the thresholds no longer rise by themselves (glibc raises the
  // mapping threshold to the size of every mapped block freed): a decoded
  // word or a picture is mapped on its own and handed back whole when let go,
  // instead of leaving holes in an arena that count as resident.
  mallopt(M_MMAP_THRESHOLD, kMappedFromBytes);
  mallopt(M_TRIM_THRESHOLD, kTrimAboveBytes);
#endif
}

}  // namespace rt
