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
/// free memory at an arena's top back past kTrimAboveBytes, so a decoded
/// word or a picture let go is handed back whole: over ten tours of the book
/// the peak levels off. Not lower: Mesa's GL on the CPU allocates and frees
/// blocks of 32 to 128 KB for every draw, and mapping each of them made a
/// page turn on it 2.5 times slower (at 32 KB: 84.5 MB after ten tours, a GL
/// page turn 17.9 ms; at 128 KB: 87.2 MB and 7.8 ms).
void limitAllocatorArenas();

inline constexpr int kMappedFromBytes = 128 * 1024;
inline constexpr int kTrimAboveBytes = 128 * 1024;

}  // namespace rt
