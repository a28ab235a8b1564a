#pragma once

namespace rt {

/// Keeps the C library's allocator to two arenas for the whole process. The
/// decoding threads each free what another allocated (sounds decoded on one
/// thread, let go on the app's), and with an arena per thread the freed
/// memory stays scattered over many of them: a tour of the book grew the
/// process by a few megabytes a tour instead of levelling off. Call first
/// thing in main(), before any thread starts. Does nothing where the C
/// library has no such setting.
///
/// It also maps blocks of kMappedFromBytes and more on their own and hands
/// free memory at an arena's top back past kTrimAboveBytes: over ten tours of
/// the book that kept the peak 7 MB lower and level after the second tour.
void limitAllocatorArenas();

inline constexpr int kMappedFromBytes = 32 * 1024;
inline constexpr int kTrimAboveBytes = 128 * 1024;

}  // namespace rt
