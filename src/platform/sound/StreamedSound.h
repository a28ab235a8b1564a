#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/sound/Mixer.h"
#include "platform/sound/StreamWorkers.h"

namespace rt {

class AudioDecoder;

/// A long recording decoded in blocks while it plays, so a ten-minute
/// timeline recording never sits in memory whole. The decoding is done by
/// the few threads every stream shares (StreamWorkers), called its decoder
/// thread below: one at a time, never two passes of one sound at once.
///
/// The decoder thread keeps the blocks ahead of every position being read
/// decoded (a voice's reads move its position), decodes the regions asked for
/// with prefetch() and prefetchRegions(), and frees blocks far from all of
/// them. read() never waits: it copies what is decoded now. The samples are the
/// ones a whole decode of the file gives (see AudioDecoder).
class StreamedSound : public Sound {
 public:
  struct Options {
    /// Target-rate frames kept decoded ahead of each reading position (0: three seconds).
    int64_t aheadFrames = 0;
    /// Blocks kept beyond the ones wanted now, so a voice that starts again near
    /// where it was finds them still there.
    int spareBlocks = 24;
    /// A reading position not read for this long no longer holds blocks.
    std::chrono::milliseconds idleAfter{750};
  };

  /// Opens `file` for streaming at `targetRate` Hz and hands it to the
  /// decoder threads. Returns null, with the file and what failed logged, when it cannot
  /// be decoded. Never throws.
  static std::shared_ptr<StreamedSound> open(const std::filesystem::path& file, int targetRate);
  static std::shared_ptr<StreamedSound> open(const std::filesystem::path& file, int targetRate, Options options);
  /// Hands the sound to the decoder threads, which open `file`, and returns at once,
  /// so no codec set-up waits on the caller's thread. Until the file is open
  /// the sound is silent with an unknown length; regions and voice positions
  /// asked for meanwhile are decoded as soon as it is. A file that cannot be
  /// decoded (logged) leaves the sound ready with a length of 0.
  static std::shared_ptr<StreamedSound> openLater(const std::filesystem::path& file, int targetRate);
  static std::shared_ptr<StreamedSound> openLater(const std::filesystem::path& file, int targetRate, Options options);
  /// Waits for a pass of the decoder thread under way (it finishes the block it is on). The
  /// sounds open() makes are destroyed on the decoder thread (SoundPreparation)
  /// when their last reference goes, so letting one go never waits.
  ~StreamedSound() override;

  int64_t length() const override { return length_.load(std::memory_order_acquire); }
  /// Copies the decoded samples from `offset` on, stopping at the first block
  /// not decoded yet; returns how many. Never blocks or allocates; safe on the
  /// audio thread while other threads call prefetch().
  int read(int64_t offset, float* out, int count) const override;
  /// Asks for the samples from `offset` on (a voice is about to start there);
  /// the decoder thread decodes them first. Returns at once.
  void prefetch(int64_t offset) const override;
  /// Keeps the `length` samples after each of `offsets` decoded until the next
  /// call (the segment starts of the page being shown), replacing the regions of
  /// the previous call. Returns at once.
  void prefetchRegions(std::vector<int64_t> offsets, int64_t length) const;
  /// While dormant (nothing plays the sound; it is only kept in case its page
  /// comes back) the regions decode no further: what is decoded stays, and
  /// only the positions of voices reading it are decoded ahead. So a kept
  /// sound holds what it held when it was let go, not what its regions would
  /// grow to. Returns at once.
  void setDormant(bool dormant) const;
  bool dormant() const;

  /// Waits until every region asked for and the blocks ahead of every active
  /// reading position are decoded, or `timeout` passes; returns whether they are.
  /// For offline rendering and tests; the app never waits on the decoder.
  bool waitUntilReady(std::chrono::milliseconds timeout) const override;
  /// Waits until the decoder thread has found nothing left to decode, or
  /// `timeout` passes; returns whether it has. For tests: what a dormant sound
  /// holds once it has stopped.
  bool waitUntilIdle(std::chrono::milliseconds timeout) const;
  /// Waits until the `count` samples from `offset` (as far as the sound goes)
  /// are decoded, asking for the first missing one at every look, or `timeout`
  /// passes. A sound that proved unplayable has nothing to wait for.
  bool waitUntilReadable(int64_t offset, int64_t count, std::chrono::milliseconds timeout) const override;
  /// Runs `hook` on a decoder thread before it decodes each block, holding its
  /// decode slot: tests slow the decoder down with it, as a loaded machine
  /// does. Null (the default) runs nothing.
  static void setBeforeBlockHook(void (*hook)());
  /// Whether the file is open (or proved unplayable).
  bool ready() const override { return opened_.load(std::memory_order_acquire) || failed_.load(); }
  size_t residentBytes() const override;
  /// Whether `count` samples from `offset` are decoded now.
  bool isDecoded(int64_t offset, int64_t count) const;
  /// Blocks held in memory now.
  int residentBlocks() const { return resident_.load(); }
  int blockFrames() const { return blockFrames_; }

 private:
  struct Block {
    std::vector<float> samples;
  };
  struct Cursor {
    std::atomic<int64_t> position{-1};
    std::atomic<int64_t> touchedMs{0};
  };
  struct Span {
    int64_t firstBlock, lastBlock;  // inclusive
  };
  static constexpr int kCursors = 8;

  StreamedSound(std::unique_ptr<AudioDecoder> decoder, std::filesystem::path file, int targetRate, Options options);
  static void release(StreamedSound* sound);
  void setUp();
  bool openOnThread();
  /// One look: opens the file, or decodes the block most wanted, or lets go of
  /// what nothing wants; says when to look again.
  StreamWorkers::Next pass();
  bool stopping() const;
  void touch(int64_t position) const;
  std::vector<Span> wantedSpans(std::vector<Span>* urgent) const;
  bool nextBlockToDecode(int64_t& block, const std::vector<Span>& urgent, const std::vector<Span>& wanted) const;
  /// Lets go of blocks nothing wants until, with `incoming` more about to be
  /// stored, the sound holds no more than what is wanted and its spares.
  void evict(const std::vector<Span>& wanted, int incoming = 0);
  void freeRetired();
  bool spansDecoded(const std::vector<Span>& spans) const;
  static int64_t nowMs();

  std::unique_ptr<AudioDecoder> decoder_;
  std::filesystem::path file_;
  int targetRate_ = 0;
  Options options_;
  // Written before opened_ is set, read only after it is seen set.
  std::atomic<int64_t> length_{kLengthUnknown};
  std::atomic<bool> opened_{false};
  std::atomic<bool> failed_{false};
  int blockFrames_ = 0;
  int64_t blockCount_ = 0;
  int64_t aheadBlocks_ = 1;
  std::unique_ptr<std::atomic<Block*>[]> blocks_;
  mutable std::atomic<int> readers_{0};
  std::atomic<int> resident_{0};
  mutable Cursor cursors_[kCursors];
  std::vector<Block*> retired_;  // decoder thread only
  bool preparing_ = false;       // counted as a preparation under way; decoder thread, then the destructor

  mutable std::mutex mutex_;
  mutable std::condition_variable decoded_;
  mutable std::vector<int64_t> regionStarts_;  // guarded by mutex_, in samples
  mutable int64_t regionLength_ = 0;           // guarded by mutex_
  mutable bool stop_ = false;                  // guarded by mutex_
  mutable bool idle_ = false;                  // guarded by mutex_: nothing left to decode
  mutable bool dormant_ = false;               // guarded by mutex_
};

}  // namespace rt
