#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rt {

class TimeStretcher;

/// Decoded or streamed mono audio at the mixer's sample rate.
class Sound {
 public:
  /// The length a sound reports while its file is still being opened or
  /// decoded elsewhere: long enough that a voice started on it keeps time.
  static constexpr int64_t kLengthUnknown = INT64_MAX / 4;

  virtual ~Sound() = default;
  /// Length in sample frames at the mixer rate; kLengthUnknown until a sound
  /// prepared on another thread knows it (0 when its file proved unplayable).
  virtual int64_t length() const = 0;
  /// Copies up to `count` samples from `offset` into `out`; returns how many were
  /// available now. A streamed sound that has not decoded that far yet returns
  /// fewer (the mixer then plays silence for the rest and tries again next buffer).
  virtual int read(int64_t offset, float* out, int count) const = 0;
  /// Asks a streamed sound to have the samples from `offset` decoded ahead.
  /// Decoded sounds ignore it.
  virtual void prefetch(int64_t offset) const {}
  /// Whether the sound's file has been opened (and, for a short recording,
  /// decoded), or found unplayable: its length is known.
  virtual bool ready() const { return true; }
  /// Waits until the sound is ready and, for a streamed one, the regions asked
  /// for are decoded, or `timeout` passes; returns whether that happened. For
  /// offline rendering and tests: the app thread never waits on a decoder.
  virtual bool waitUntilReady(std::chrono::milliseconds /*timeout*/) const { return true; }
  /// Waits until read() gives the `count` samples from `offset` whole (as far
  /// as the sound goes), asking for them meanwhile, or `timeout` passes;
  /// returns whether it does. For offline rendering, where no device gives a
  /// decoder the time a buffer lasts: the audio thread never waits.
  virtual bool waitUntilReadable(int64_t /*offset*/, int64_t /*count*/, std::chrono::milliseconds /*timeout*/) const {
    return true;
  }
  /// Bytes of decoded samples held now (for cache budgets).
  virtual size_t residentBytes() const { return 0; }
  /// The asset name (or file) this sound came from, for traces.
  std::string name;
};

/// A sound decoded whole into memory.
class DecodedSound : public Sound {
 public:
  explicit DecodedSound(std::vector<float> samples) : samples_(std::move(samples)) {}
  int64_t length() const override { return static_cast<int64_t>(samples_.size()); }
  int read(int64_t offset, float* out, int count) const override;
  size_t residentBytes() const override { return samples_.size() * sizeof(float); }
  const std::vector<float>& samples() const { return samples_; }

 private:
  std::vector<float> samples_;
};

/// Handle of one voice. A handle whose voice ended, or whose slot now plays
/// another sound, is stale: stopping it does nothing.
struct Channel {
  uint32_t slot = UINT32_MAX;
  uint32_t generation = 0;
  bool idle() const { return slot == UINT32_MAX; }
  bool operator==(const Channel&) const = default;
};

/// Mixes voices into a mono or stereo float buffer. The app thread starts and
/// stops voices; the audio thread (or the headless runner, offline) calls
/// render(). Both sides take a short lock around the voice table; nothing on
/// the audio side touches app state.
///
/// Every voice plays at the mixer's speed. At 1 samples are mixed as they are;
/// at any other speed each voice goes through a time stretcher of its slot, so
/// it is slowed (or hurried) without changing pitch, and its position moves on
/// by the speed for every frame of output: a voice at 0.5 lasts twice as long
/// and stands where its timeline does when that timeline is slowed alike.
class Mixer {
 public:
  /// The speeds setSpeed() accepts.
  static constexpr double kSlowestSpeed = 0.25;
  static constexpr double kFastestSpeed = 2.0;

  explicit Mixer(int sampleRate = 48000, int voiceSlots = 32);
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  int sampleRate() const { return sampleRate_; }

  /// Sets the speed of every voice, those playing now included (from their
  /// next buffer on), clamped to [kSlowestSpeed, kFastestSpeed]. The first
  /// speed other than 1 makes a stretcher for every slot, here on the calling
  /// thread; a mixer kept at 1 never makes one, and at 1 none is used. A voice
  /// that goes back to 1 goes on from its position unstretched.
  void setSpeed(double speed);
  double speed() const;

  /// Starts `sound` at sample `offset`. `tag` names the voice for queries
  /// (an asset name, or a clip's path). Returns the voice's channel; when every
  /// slot is busy, the oldest voice is replaced. A negative offset plays that
  /// many samples of silence first; an offset at or past the end gives a voice
  /// that ends at the next render. Calls sound->prefetch(offset) before the
  /// voice starts. A null sound plays nothing and returns an idle channel.
  Channel play(std::shared_ptr<const Sound> sound, int64_t offset = 0, std::string tag = {});
  /// Stops the voice if the handle is still current. Stale handles do nothing.
  void stop(const Channel& channel);
  /// Stops every voice.
  void stopAll();

  /// Whether the handle's voice is still playing (silence inside a recording counts).
  bool isPlaying(const Channel& channel) const;
  /// Whether any current voice carries this tag.
  bool isTagPlaying(const std::string& tag) const;
  /// Tags of every current voice, oldest first.
  std::vector<std::string> playingTags() const;
  /// Whether any voice is current.
  bool anyPlaying() const;
  /// Sample position of a current voice (in the sound's samples, whatever the
  /// speed), or -1.
  int64_t position(const Channel& channel) const;

  /// Mixes `frames` sample frames into `out` (interleaved, `channels` per frame,
  /// every channel the same signal), overwriting it; the sum is clamped to
  /// [-1, 1]. Voices that reach their end are released. A voice whose sound has
  /// fewer samples ready (a stream behind) is silent for the rest and keeps its
  /// time. Never allocates and never drops a sound (an ended voice's sound is
  /// let go on the app thread, by a later play into its slot or a stop-all), and
  /// calls nothing but Sound::read, Sound::length and, away from speed 1, the
  /// slots' stretchers.
  void render(float* out, int frames, int channels = 1);

  /// Counts `frames` of output that a caller filled with silence itself
  /// because no voice was current (see anyPlaying), so the audio clock runs on.
  void countSilence(int frames);

  /// Total sample frames rendered so far (the audio clock).
  int64_t renderedFrames() const;

  /// For offline rendering: waits until every current voice's sound can give
  /// what the next render of `frames` reads from it (Sound::waitUntilReadable),
  /// all within `timeout`. Returns the names of the sounds that could not, or
  /// none. Takes the voice table's lock only to see where the voices stand,
  /// and must not run beside render().
  std::vector<std::string> waitForNextReads(int frames, std::chrono::milliseconds timeout) const;

 private:
  struct Voice {
    std::shared_ptr<const Sound> sound;
    int64_t position = 0;
    uint32_t generation = 0;
    uint64_t startedOrder = 0;
    std::string tag;
    bool active = false;
    // Away from speed 1: whether the slot's stretcher carries this voice, the
    // part of a sample the position has moved on beyond `position`, and how far
    // into the sound the stretcher has been fed (ahead of `position` by what it
    // holds).
    bool stretching = false;
    double fraction = 0;
    int64_t fed = 0;
  };
  void renderPlain(Voice& voice, float* out, int frames, int channels);
  void renderStretched(Voice& voice, TimeStretcher& stretcher, float* out, int frames, int channels);
  void moveOn(Voice& voice, int outputFrames) const;
  void feed(Voice& voice, TimeStretcher& stretcher, int wanted);

  int sampleRate_;
  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
  uint64_t order_ = 0;
  int64_t rendered_ = 0;
  double speed_ = 1.0;  // guarded by mutex_
  std::vector<float> scratch_;
  std::vector<float> feedScratch_;
  // One per slot, made by the first setSpeed() away from 1; empty until then.
  std::vector<std::unique_ptr<TimeStretcher>> stretchers_;
};

}  // namespace rt
