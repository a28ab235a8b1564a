#include "platform/sound/Mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/sound/TimeStretcher.h"

namespace rt {

namespace {
// Render works through the buffer in pieces of this many frames so the scratch
// space is allocated once, up front, and never under the lock.
constexpr int kScratchFrames = 1024;
constexpr int kFeedSamples = TimeStretcher::kFeedSamples;
// A stretcher gives its first output after about 60 ms of input, and then some
// for every input it is given; a voice gives up on a piece after this many
// feeds (the rest of it is silent) rather than loop on one that holds back.
constexpr int kMostFeeds = 64;
static_assert(kScratchFrames <= TimeStretcher::kLargestTake, "the stretchers are sized for the mixer's pieces");
static_assert(Mixer::kSlowestSpeed >= TimeStretcher::kSlowest && Mixer::kFastestSpeed <= TimeStretcher::kFastest,
              "every speed the mixer accepts is one its stretchers are ready for");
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
      scratch_(kScratchFrames),
      feedScratch_(kFeedSamples) {}

Mixer::~Mixer() = default;

void Mixer::setSpeed(double speed) {
  if (!std::isfinite(speed)) return;
  speed = std::clamp(speed, kSlowestSpeed, kFastestSpeed);
  // Made here, outside the lock and off the audio thread: a stretcher
  // allocates and runs itself in once when it is made.
  std::vector<std::unique_ptr<TimeStretcher>> made;
  bool needed = false;
  {
    std::lock_guard lock(mutex_);
    needed = speed != 1.0 && stretchers_.empty();
  }
  if (needed) {
    made.reserve(voices_.size());
    for (size_t i = 0; i < voices_.size(); ++i) made.push_back(std::make_unique<TimeStretcher>(sampleRate_));
  }
  std::lock_guard lock(mutex_);
  if (!made.empty() && stretchers_.empty()) stretchers_.swap(made);
  speed_ = speed;
}

double Mixer::speed() const {
  std::lock_guard lock(mutex_);
  return speed_;
}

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
    voice.stretching = false;  // its stretcher starts afresh at the first render
    voice.fraction = 0;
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

std::vector<std::string> Mixer::waitForNextReads(int frames, std::chrono::milliseconds timeout) const {
  struct Read {
    std::shared_ptr<const Sound> sound;
    int64_t offset, count;
  };
  std::vector<Read> reads;
  {
    std::lock_guard lock(mutex_);
    for (const Voice& voice : voices_) {
      if (!voice.active || !voice.sound || frames <= 0) continue;
      int64_t from = voice.position, count = frames;
      if (speed_ != 1.0) {
        // A stretched voice reads from where its stretcher was fed to, and the
        // stretcher takes in more than it gives out before its first output.
        if (voice.stretching) from = voice.fed;
        count = static_cast<int64_t>(std::ceil(frames * speed_)) + sampleRate_ / 5;
      }
      if (from < 0) {
        count += from;  // lead-in silence reads nothing
        from = 0;
      }
      if (count > 0) reads.push_back({voice.sound, from, count});
    }
  }
  std::vector<std::string> late;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (const Read& read : reads) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (!read.sound->waitUntilReadable(read.offset, read.count, std::max(left, std::chrono::milliseconds(0))))
      late.push_back(read.sound->name);
  }
  return late;
}

void Mixer::render(float* out, int frames, int channels) {
  if (frames <= 0 || channels <= 0 || !out) return;
  std::memset(out, 0, sizeof(float) * static_cast<size_t>(frames) * static_cast<size_t>(channels));
  std::lock_guard lock(mutex_);
  for (size_t slot = 0; slot < voices_.size(); ++slot) {
    Voice& voice = voices_[slot];
    if (!voice.active) continue;
    // Exactly 1 is the speed as it is set, never a result of arithmetic: there
    // the stretchers are not touched at all.
    if (speed_ == 1.0) {
      voice.stretching = false;
      voice.fraction = 0;
      renderPlain(voice, out, frames, channels);
    } else {
      renderStretched(voice, *stretchers_[slot], out, frames, channels);
    }
    // The sound pointer stays in the slot: dropping it here could free memory or
    // join a decoder thread on the audio thread. The next play() of the slot or a
    // stop releases it on the app thread.
    if (voice.position >= voice.sound->length()) voice.active = false;
  }
  const size_t total = static_cast<size_t>(frames) * static_cast<size_t>(channels);
  for (size_t i = 0; i < total; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  rendered_ += frames;
}

namespace {
void addInto(float* dst, const float* samples, int count, int channels) {
  if (channels == 1) {
    for (int i = 0; i < count; ++i) dst[i] += samples[i];
  } else {
    for (int i = 0; i < count; ++i) {
      for (int c = 0; c < channels; ++c) dst[i * channels + c] += samples[i];
    }
  }
}
}  // namespace

void Mixer::renderPlain(Voice& voice, float* out, int frames, int channels) {
  const Sound& sound = *voice.sound;
  const int64_t length = sound.length();
  float* scratch = scratch_.data();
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
    addInto(out + static_cast<size_t>(done) * static_cast<size_t>(channels), scratch, got, channels);
    done += piece;
    voice.position += piece;
  }
}

void Mixer::renderStretched(Voice& voice, TimeStretcher& stretcher, float* out, int frames, int channels) {
  const int64_t length = voice.sound->length();
  if (!voice.stretching) {
    // A new voice, or one that played unstretched until the speed changed:
    // the stretcher starts from where the voice stands.
    voice.stretching = true;
    voice.fraction = 0;
    voice.fed = std::max<int64_t>(0, voice.position);
    stretcher.restart(speed_);
  } else if (stretcher.tempo() != speed_) {
    stretcher.setTempo(speed_);
  }
  float* scratch = scratch_.data();
  int done = 0;
  while (done < frames && voice.position < length) {
    // No further than the frame at which the position reaches the sound's end.
    const double left = (static_cast<double>(length - voice.position) - voice.fraction) / speed_;
    int piece = static_cast<int>(std::min<double>(std::min(frames - done, kScratchFrames), std::ceil(left)));
    piece = std::max(1, piece);
    if (voice.position < 0) {
      // Lead-in silence lasts longer by the same measure as the sound does.
      const double lead = (static_cast<double>(-voice.position) - voice.fraction) / speed_;
      const int silent = std::max(1, static_cast<int>(std::min<double>(piece, std::ceil(lead))));
      moveOn(voice, silent);
      done += silent;
      if (voice.position >= 0) {
        voice.fed = voice.position;
        stretcher.restart(speed_);
      }
      continue;
    }
    feed(voice, stretcher, piece);
    const int got = stretcher.take(scratch, piece);
    addInto(out + static_cast<size_t>(done) * static_cast<size_t>(channels), scratch, got, channels);
    moveOn(voice, piece);
    done += piece;
  }
}

void Mixer::moveOn(Voice& voice, int outputFrames) const {
  voice.fraction += outputFrames * speed_;
  const double whole = std::floor(voice.fraction);
  voice.position += static_cast<int64_t>(whole);
  voice.fraction -= whole;
}

void Mixer::feed(Voice& voice, TimeStretcher& stretcher, int wanted) {
  const Sound& sound = *voice.sound;
  const int64_t length = sound.length();
  float* in = feedScratch_.data();
  for (int round = 0; round < kMostFeeds && stretcher.available() < wanted; ++round) {
    int got = 0;
    if (voice.fed < length) got = std::max(0, std::min(kFeedSamples, sound.read(voice.fed, in, kFeedSamples)));
    // Past the end (the stretcher still holds the sound's last samples) and
    // where a stream has not decoded that far, silence goes in, so the voice
    // keeps its time as an unstretched one does.
    std::fill(in + got, in + kFeedSamples, 0.0f);
    stretcher.put(in, kFeedSamples);
    voice.fed += kFeedSamples;
  }
}

}  // namespace rt
