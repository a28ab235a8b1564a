#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace rt {

/// A microphone being listened to: mono samples in [-1, 1] at the rate it was
/// opened with. It listens from when it is opened until it is destroyed.
class Capture {
 public:
  virtual ~Capture() = default;
  /// Appends what has come in since the last call. `nowMs` is the app clock,
  /// which a capture played from a file keeps step with.
  virtual void take(std::vector<float>& into, int64_t nowMs) = 0;
  /// Why the capture cannot go on (the device went away); "" while it can.
  virtual std::string problem() const = 0;
};

}  // namespace rt
