#pragma once
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/sound/Mixer.h"

namespace rt {

/// A short recording decoded whole on the decoder thread (SoundPreparation).
/// It is made at once, when the page that can play it is entered, and is
/// silent, with an unknown length, until the decode is done; a voice started
/// on it meanwhile keeps time and asks for the decode to come first. A file
/// that cannot be decoded (logged) leaves it ready and empty.
class DecodingSound : public Sound {
 public:
  /// Queues `file` for decoding at `targetRate` Hz and returns at once.
  static std::shared_ptr<DecodingSound> decodeLater(const std::filesystem::path& file, int targetRate);
  ~DecodingSound() override;
  DecodingSound(const DecodingSound&) = delete;
  DecodingSound& operator=(const DecodingSound&) = delete;

  int64_t length() const override;
  /// Copies decoded samples; nothing while the decode is under way. Never
  /// blocks or allocates; safe on the audio thread.
  int read(int64_t offset, float* out, int count) const override;
  /// A voice is about to start: the decode, if still queued, goes first.
  void prefetch(int64_t offset) const override;
  bool ready() const override { return state_.load(std::memory_order_acquire) != State::Queued; }
  bool waitUntilReady(std::chrono::milliseconds timeout) const override;
  size_t residentBytes() const override;
  /// Whether the file proved unplayable.
  bool failed() const { return state_.load(std::memory_order_acquire) == State::Failed; }

 private:
  enum class State { Queued, Decoded, Failed };
  DecodingSound(std::filesystem::path file, int targetRate) : file_(std::move(file)), targetRate_(targetRate) {}
  static void decode(const std::weak_ptr<DecodingSound>& weak);

  std::filesystem::path file_;
  int targetRate_;
  std::vector<float> samples_;  // written once, before state_ leaves Queued
  std::atomic<State> state_{State::Queued};
  mutable std::atomic<bool> claimed_{false};  // a decode has started
  mutable std::atomic<bool> hurried_{false};  // an urgent decode was queued
  mutable std::mutex mutex_;
  mutable std::condition_variable done_;
  std::weak_ptr<DecodingSound> self_;
};

}  // namespace rt
