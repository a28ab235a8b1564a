#pragma once
// For the tests of real threads (the decoder, a stream's own thread, the
// audio device): what another thread does is waited for as a condition, never
// as a fixed sleep.
#include <chrono>
#include <thread>

namespace testing_support {

/// Polls `done` until it holds or `patience` passes; returns whether it held.
/// The patience only bounds a hung thread: it is no measure of speed, so it
/// is generous.
template <class Condition>
bool eventually(Condition&& done, std::chrono::milliseconds patience = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace testing_support
