// The mixer renders on the audio thread, where an allocation can stall the
// device: every allocation made while it renders is counted here, at every
// speed, as voices start, change speed and end.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/sound/Mixer.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<int> allocations{0};
}  // namespace

// These replacements pair malloc with free on purpose; GCC, seeing operator
// delete call free, takes it for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kRate = 48000;

std::shared_ptr<const rt::Sound> tone(double seconds, double hz) {
  std::vector<float> samples(static_cast<size_t>(seconds * kRate));
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<float>(0.3 * std::sin(2 * M_PI * hz * double(i) / kRate));
  return std::make_shared<rt::DecodedSound>(std::move(samples));
}

// Renders `buffers` buffers of `frames` and returns how many allocations they made.
int allocationsWhileRendering(rt::Mixer& mixer, int buffers, int frames) {
  std::vector<float> out(static_cast<size_t>(frames) * 2);
  allocations = 0;
  counting = true;
  for (int i = 0; i < buffers; ++i) mixer.render(out.data(), frames, 2);
  counting = false;
  return allocations.load();
}

TEST(MixerAllocation, RenderingNeverAllocatesAtAnySpeed) {
  rt::Mixer mixer(kRate, 8);
  std::vector<std::shared_ptr<const rt::Sound>> sounds;
  for (int v = 0; v < 8; ++v) sounds.push_back(tone(1.5, 200.0 + 60 * v));
  struct Phase {
    double speed;
    int frames;  // the buffer size the device asks for
  } phases[] = {{1.0, 256}, {0.5, 256}, {0.75, 1024}, {0.25, 4800}, {2.0, 512}, {0.5, 37}, {1.0, 256}};
  for (const Phase& phase : phases) {
    mixer.setSpeed(phase.speed);
    // Voices that start now (some with lead-in silence), beside ones that
    // play on from the phase before at their new speed; all run to their end.
    for (int v = 0; v < 4; ++v) mixer.play(sounds[static_cast<size_t>(v)], v % 2 ? -2000 : v * 5000);
    const int buffers = static_cast<int>(4.0 * kRate / phase.speed / phase.frames);
    EXPECT_EQ(allocationsWhileRendering(mixer, buffers, phase.frames), 0)
        << "speed " << phase.speed << ", " << phase.frames << "-frame buffers";
  }
}

}  // namespace
