#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/sound/Mixer.h"

typedef struct sf_private_tag SNDFILE;

namespace rt {

/// Decodes an audio file (OGG Vorbis, WAV, anything libsndfile reads) to mono
/// float at a target rate, one block at a time. Channels are averaged; the rate
/// is converted by SDL_AudioStream.
///
/// Each block is resampled on its own from the source frames it covers plus a
/// margin on either side, so a block decoded after a seek holds exactly the
/// samples a decode from the start gives there: whole decodes and streamed
/// sounds built on this class agree sample for sample.
///
/// One instance is used by one thread at a time.
class AudioDecoder {
 public:
  /// Opens `file` for decoding at `targetRate` Hz. Returns null, with the file
  /// and what failed logged, when the file is missing, unreadable, not audio, or
  /// holds no frames. A length its header cannot vouch for (a file cut short
  /// reports none) is found by reading the file through, and logged. An Ogg
  /// file that chains several recordings one after another is logged too: only
  /// the first plays. Never throws.
  static std::unique_ptr<AudioDecoder> open(const std::filesystem::path& file, int targetRate);
  /// How many times open() has been called on the calling thread. Opening
  /// sets up the codec (Vorbis reads its codebooks), which no input handler
  /// on the app thread may wait for; tests read this across a tap.
  static uint64_t opensOnThisThread();
  /// The most decoders that were opening or decoding a block at one moment,
  /// on all threads, since the last reset: how many cores decoding took.
  static int peakConcurrentWork();
  static void resetPeakConcurrentWork();
  ~AudioDecoder();
  AudioDecoder(const AudioDecoder&) = delete;
  AudioDecoder& operator=(const AudioDecoder&) = delete;

  /// Length in sample frames at the target rate.
  int64_t length() const { return length_; }
  /// Sample frames per block at the target rate (the last block may be shorter).
  int blockFrames() const { return outBlock_; }
  int64_t blockCount() const { return (length_ + outBlock_ - 1) / outBlock_; }
  /// The block that holds target-rate sample `offset`.
  int64_t blockOf(int64_t offset) const { return offset / outBlock_; }
  int sourceRate() const { return sourceRate_; }
  int sourceChannels() const { return channels_; }
  int targetRate() const { return targetRate_; }
  const std::string& file() const { return file_; }

  /// Decodes block `index` into `out`, resized to the block's frame count.
  /// Returns false, with the reason logged, when the file cannot be read or
  /// converted there (or the index is outside the sound); `out` is then empty.
  bool decodeBlock(int64_t index, std::vector<float>& out);
  /// Times the file was read again from its start to reach a frame (targets
  /// near the start).
  int rewinds() const { return rewinds_; }
  /// Times a seek landed somewhere in the file: one for each block that is not
  /// reached by reading on or from the start. Every landing is exact, so a
  /// seek never needs a second one.
  int landings() const { return landings_; }

 private:
  AudioDecoder() = default;
  bool readSource(int64_t first, int64_t count, float* out);
  bool readFile(int64_t from, int64_t count, float* out);
  bool seekTo(int64_t frame);
  bool rewind(SNDFILE*& handle);
  bool readMono(SNDFILE* handle, int64_t count, float* out);
  bool skipFrames(SNDFILE* handle, int64_t count);

  std::string file_;
  SNDFILE* handle_ = nullptr;
  // Vorbis seeks need care (see seekTo): in an Ogg file they never land at
  // or past the first frame of its last page, which the page headers tell.
  bool ogg_ = false;
  int64_t lastPageStart_ = 0;
  int rewinds_ = 0;
  int landings_ = 0;
  int sourceRate_ = 0;
  int channels_ = 1;
  int targetRate_ = 0;
  int64_t sourceFrames_ = 0;
  int64_t length_ = 0;
  // Block geometry: a block is srcBlock_ source frames and outBlock_ target
  // frames, both whole multiples of the rates' common unit, so block starts fall
  // on exact sample positions in both.
  int64_t srcBlock_ = 0;
  int outBlock_ = 0;
  int64_t srcPad_ = 0;
  int64_t outPad_ = 0;
  // Where libsndfile's read position stands, and the last source frames read
  // (mono), kept so consecutive blocks share their overlap without a seek.
  int64_t filePos_ = 0;
  int64_t tailStart_ = 0;
  std::vector<float> tail_;
  std::vector<float> interleaved_;
  std::vector<float> source_;
  std::vector<float> converted_;
};

/// Decodes `file` whole to mono float at `targetRate` Hz. Returns null, with
/// the file and what failed logged, when it cannot be decoded. Never throws.
std::shared_ptr<DecodedSound> decodeSoundFile(const std::filesystem::path& file, int targetRate);
/// The same into `samples`; returns false (logged) when it cannot be decoded.
bool decodeSamples(const std::filesystem::path& file, int targetRate, std::vector<float>& samples);

}  // namespace rt
