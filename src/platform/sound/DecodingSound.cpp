#include "platform/sound/DecodingSound.h"

#include <algorithm>
#include <cstring>

#include "platform/sound/AudioDecoder.h"
#include "platform/sound/DecodeSlots.h"
#include "platform/sound/SoundPreparation.h"

namespace rt {

std::shared_ptr<DecodingSound> DecodingSound::decodeLater(const std::filesystem::path& file, int targetRate) {
  std::shared_ptr<DecodingSound> sound(new DecodingSound(file, targetRate));
  sound->name = file.string();
  sound->self_ = sound;
  // The queue holds no strong reference: a page left before its turn came
  // drops the sound, and the decode is skipped.
  SoundPreparation::queue([weak = sound->self_] { decode(weak); });
  return sound;
}

void DecodingSound::decode(const std::weak_ptr<DecodingSound>& weak) {
  std::filesystem::path file;
  int targetRate = 0;
  {
    std::shared_ptr<DecodingSound> sound = weak.lock();
    if (!sound || sound->claimed_.exchange(true)) return;
    file = sound->file_;
    targetRate = sound->targetRate_;
  }
  // No reference is held while waiting for a slot or decoding: a page left in
  // the meantime lets go of its sound, the wait gives up and what was decoded
  // for nobody goes with this frame, instead of piling up behind the slot.
  std::vector<float> samples;
  bool decoded = false;
  {
    const DecodeSlots::Held slot([&weak] { return weak.expired(); });
    if (!slot) return;
    decoded = decodeSamples(file, targetRate, samples);
  }
  std::shared_ptr<DecodingSound> sound = weak.lock();
  if (!sound) return;
  {
    std::lock_guard lock(sound->mutex_);
    sound->samples_ = std::move(samples);
    sound->state_.store(decoded ? State::Decoded : State::Failed, std::memory_order_release);
  }
  sound->done_.notify_all();
}

DecodingSound::~DecodingSound() {
  // A decode still waiting for a slot for this sound gives up now.
  if (!ready()) DecodeSlots::wakeWaiting();
}

int64_t DecodingSound::length() const {
  switch (state_.load(std::memory_order_acquire)) {
    case State::Queued: return kLengthUnknown;
    case State::Decoded: return static_cast<int64_t>(samples_.size());
    case State::Failed: return 0;
  }
  return 0;
}

int DecodingSound::read(int64_t offset, float* out, int count) const {
  if (state_.load(std::memory_order_acquire) != State::Decoded) return 0;
  const int64_t size = static_cast<int64_t>(samples_.size());
  if (count <= 0 || offset < 0 || offset >= size) return 0;
  // With 1000 samples, offset 900 and count 256 give 100.
  const int n = static_cast<int>(std::min<int64_t>(count, size - offset));
  std::memcpy(out, samples_.data() + offset, sizeof(float) * static_cast<size_t>(n));
  return n;
}

void DecodingSound::prefetch(int64_t) const {
  // claimed_ is only read here: setting it would make the queued jobs skip the decode.
  if (ready() || claimed_.load() || hurried_.exchange(true)) return;
  SoundPreparation::queue([weak = self_] { decode(weak); }, true);
}

bool DecodingSound::waitUntilReady(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // A failed decode also ends the wait with true.
  return done_.wait_for(lock, timeout, [this] { return ready(); });
}

size_t DecodingSound::residentBytes() const {
  return state_.load(std::memory_order_acquire) == State::Decoded ? samples_.size() * sizeof(float) : 0;
}

}  // namespace rt
