#include "platform/sound/Mixer.h"

#include <algorithm>
#include <cstring>

namespace rt {

namespace {
// Render works through the buffer in pieces of this many frames so the scratch
// space is allocated once, up front, and never under the lock.
constexpr int kScratchFrames = 1024;
}  // namespace

int DecodedSound::read(int64_t offset, float* out, int count) const {
  const int64_t size = static_cast<int64_t>(samples_.size());
  if (count <= 0 || offset < 0 || offset >= size) return 0;
  const int n = static_cast<int>(std::min<int64_t>(count, size - offset));
  std::memcpy(out, samples_.data() + offset, sizeof(float) * static_cast<size_t>(n));
  return n;
}

Mixer::Mixer(int sampleRate, int voiceSlots)
    : sampleRate_(sampleRate > 0 ? sampleRate : 48000),
      voices_(static_cast<size_t>(std::max(1, voiceSlots))),
      scratch_(kScratchFrames) {}

Channel Mixer::play(std::shared_ptr<const Sound> sound, int64_t offset, std::string tag) {
  if (!sound) return {};
  // A streamed sound starts decoding at the new position before its first buffer is due.
  sound->prefetch(std::max<int64_t>(0, offset));
  // Whatever the slot held before is released here, after the lock, so a last
  // reference to a sound (which may own a decoder thread) never dies under it.
  std::shared_ptr<const Sound> previous;
  Channel channel;
  {
    std::lock_guard lock(mutex_);
    size_t chosen = voices_.size();
    for (size_t i = 0; i < voices_.size(); ++i) {
      if (!voices_[i].active) {
        chosen = i;
        break;
      }
    }
    if (chosen == voices_.size()) {
      chosen = 0;
      for (size_t i = 1; i < voices_.size(); ++i) {
        if (voices_[i].startedOrder < voices_[chosen].startedOrder) chosen = i;
      }
    }
    Voice& voice = voices_[chosen];
    previous = std::move(voice.sound);
    voice.sound = std::move(sound);
    voice.position = offset;
    voice.generation += 1;
    if (voice.generation == 0) voice.generation = 1;  // zero never names a live voice
    voice.startedOrder = ++order_;
    voice.tag.swap(tag);  // the old tag is freed with the parameter, outside the lock
    voice.active = true;
    channel.slot = static_cast<uint32_t>(chosen);
    channel.generation = voice.generation;
  }
  return channel;
}

void Mixer::stop(const Channel& channel) {
  if (channel.idle()) return;
  std::shared_ptr<const Sound> released;
  std::string tag;
  {
    std::lock_guard lock(mutex_);
    if (channel.slot >= voices_.size()) return;
    Voice& voice = voices_[channel.slot];
    if (voice.generation != channel.generation) return;
    voice.active = false;
    released = std::move(voice.sound);
    tag.swap(voice.tag);
  }
}

void Mixer::stopAll() {
  std::vector<std::shared_ptr<const Sound>> released;
  released.reserve(voices_.size());
  {
    std::lock_guard lock(mutex_);
    for (Voice& voice : voices_) {
      voice.active = false;
      if (voice.sound) released.push_back(std::move(voice.sound));
    }
  }
}

bool Mixer::isPlaying(const Channel& channel) const {
  if (channel.idle()) return false;
  std::lock_guard lock(mutex_);
  if (channel.slot >= voices_.size()) return false;
  const Voice& voice = voices_[channel.slot];
  return voice.active && voice.generation == channel.generation;
}

bool Mixer::isTagPlaying(const std::string& tag) const {
  std::lock_guard lock(mutex_);
  for (const Voice& voice : voices_) {
    if (voice.active && voice.tag == tag) return true;
  }
  return false;
}

std::vector<std::string> Mixer::playingTags() const {
  std::vector<std::pair<uint64_t, std::string>> found;
  {
    std::lock_guard lock(mutex_);
    for (const Voice& voice : voices_) {
      if (voice.active) found.emplace_back(voice.startedOrder, voice.tag);
    }
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> tags;
  tags.reserve(found.size());
  for (auto& entry : found) tags.push_back(std::move(entry.second));
  return tags;
}

bool Mixer::anyPlaying() const {
  std::lock_guard lock(mutex_);
  return std::any_of(voices_.begin(), voices_.end(), [](const Voice& v) { return v.active; });
}

int64_t Mixer::position(const Channel& channel) const {
  if (channel.idle()) return -1;
  std::lock_guard lock(mutex_);
  if (channel.slot >= voices_.size()) return -1;
  const Voice& voice = voices_[channel.slot];
  if (!voice.active || voice.generation != channel.generation) return -1;
  return voice.position;
}

void Mixer::countSilence(int frames) {
  if (frames <= 0) return;
  std::lock_guard lock(mutex_);
  rendered_ += frames;
}

int64_t Mixer::renderedFrames() const {
  std::lock_guard lock(mutex_);
  return rendered_;
}

void Mixer::render(float* out, int frames, int channels) {
  if (frames <= 0 || channels <= 0 || !out) return;
  std::memset(out, 0, sizeof(float) * static_cast<size_t>(frames) * static_cast<size_t>(channels));
  std::lock_guard lock(mutex_);
  float* scratch = scratch_.data();
  for (Voice& voice : voices_) {
    if (!voice.active) continue;
    const Sound& sound = *voice.sound;
    const int64_t length = sound.length();
    int done = 0;
    while (done < frames && voice.position < length) {
      int piece = std::min(frames - done, kScratchFrames);
      // A negative position is lead-in silence before the recording begins.
      if (voice.position < 0) {
        const int64_t silent = std::min<int64_t>(piece, -voice.position);
        done += static_cast<int>(silent);
        voice.position += silent;
        continue;
      }
      piece = static_cast<int>(std::min<int64_t>(piece, length - voice.position));
      // A streamed sound may have fewer samples ready; the rest of the piece stays
      // silent and the voice keeps time, so it stays in step with its timeline.
      const int got = std::max(0, std::min(piece, sound.read(voice.position, scratch, piece)));
      float* dst = out + static_cast<size_t>(done) * static_cast<size_t>(channels);
      if (channels == 1) {
        for (int i = 0; i < got; ++i) dst[i] += scratch[i];
      } else {
        for (int i = 0; i < got; ++i) {
          for (int c = 0; c < channels; ++c) dst[i * channels + c] += scratch[i];
        }
      }
      done += piece;
      voice.position += piece;
    }
    // The sound pointer stays in the slot: dropping it here could free memory or
    // join a decoder thread on the audio thread. The next play() of the slot or a
    // stop releases it on the app thread.
    if (voice.position >= length) voice.active = false;
  }
  const size_t total = static_cast<size_t>(frames) * static_cast<size_t>(channels);
  for (size_t i = 0; i < total; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  rendered_ += frames;
}

}  // namespace rt
