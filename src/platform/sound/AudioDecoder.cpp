#include "platform/sound/AudioDecoder.h"

#include <SDL_audio.h>
#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <numeric>

#include "platform/base/Log.h"

namespace rt {

namespace {

// Target-rate frames per block: about a third of a second at 48 kHz, small
// enough that a page's prefetched segment starts stay a few megabytes.
constexpr int kBlockTarget = 16384;
// SDL's resampler reaches this many source frames either side of an output
// sample when it raises the rate (scaled up when it lowers it). A block's
// margin is twice that, so no output sample of a block sees its edge.
constexpr int kResamplerReach = 512;
// Frames read per libsndfile call.
constexpr int kReadChunk = 4096;
// A forward gap up to this size is read through instead of sought.
constexpr int64_t kReadThrough = 8192;

// Sample rates a recording or a mixer can have; a header outside them is
// damaged, and the block geometry below would ask for absurd buffers.
constexpr int kLowestRate = 1000;
constexpr int kHighestRate = 768000;
// The longest recording whose header is taken at its word. libsndfile reports
// the largest count there is for an OGG file cut short, and a damaged header
// can claim anything: a longer claim is checked by reading the file through.
constexpr int64_t kLongestSeconds = int64_t{3} * 60 * 60;

// Decoders run on several threads at once; the log takes their lines one
// at a time.
void logFailure(const std::string& file, const std::string& what) { logWarning("sound file '" + file + "': " + what); }

/// How a sound that plays was read (a chained Ogg, a seek that fell back to
/// reading from the start): worth knowing when looking into a file, nothing
/// for whoever is listening to act on.
void logNote(const std::string& file, const std::string& what) { logDebug("sound file '" + file + "': " + what); }

// libsndfile keeps the error of a failed open in one variable for the whole
// process, and every open clears it as it starts: read while other decoders
// open files, it can be another open's or "No Error.". Opens take turns, and
// a failed one's error is read before the next starts. (A lock that let opens
// run side by side starved the failed one waiting to read alone; an open takes
// a fraction of a millisecond.)
std::mutex& openLock() {
  static std::mutex lock;
  return lock;
}

/// Opens `file` for reading; null, with libsndfile's reason for this very
/// file in `error`, when it cannot.
SNDFILE* openFile(const std::string& file, SF_INFO& info, std::string& error) {
  std::lock_guard lock(openLock());
  info = SF_INFO{};
  SNDFILE* handle = sf_open(file.c_str(), SFM_READ, &info);
  if (!handle) error = sf_strerror(nullptr);
  return handle;
}

/// Why a seek to `frame` on `handle` did not land there (sf_seek gave `got`).
std::string seekFailure(SNDFILE* handle, int64_t frame, int64_t got) {
  std::string what = "cannot seek to frame " + std::to_string(frame);
  if (got >= 0) return what + " (it landed at frame " + std::to_string(got) + ")";
  return what + ": " + sf_strerror(handle);
}

/// What the page headers of an Ogg file tell (no decoding): how many logical
/// streams it plays one after another (a page that begins a stream after one
/// that did not starts another; libsndfile plays the first only), and the
/// sample frame where the first stream's last page begins.
struct OggPages {
  int streams = 1;
  int64_t lastPageStart = -1;  // -1: not known
};

/// Reading stops at the first bytes that are not a whole page.
OggPages scanOggPages(const std::string& file) {
  OggPages pages;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return pages;
  // A page header: "OggS", version, flags, granule position (8), serial (4),
  // sequence (4), checksum (4), segment count, then the segments' sizes.
  constexpr size_t kFixed = 27;
  constexpr unsigned char kBeginsStream = 0x02;
  unsigned char header[kFixed + 255];
  int streams = 0;
  bool previousBegan = false;
  // Granule positions of the first stream's last two pages that end a packet:
  // a page's first sample is the granule position of the page before it.
  int64_t last = -1, beforeLast = -1;
  off_t at = 0;
  while (true) {
    const ssize_t got = ::pread(fd, header, sizeof header, at);
    if (got < ssize_t(kFixed) || std::memcmp(header, "OggS", 4) != 0) break;
    const size_t segments = header[26];
    if (size_t(got) < kFixed + segments) break;
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += header[kFixed + i];
    const bool begins = (header[5] & kBeginsStream) != 0;
    if (begins && !previousBegan) ++streams;
    previousBegan = begins;
    uint64_t granule = 0;
    for (int i = 7; i >= 0; --i) granule = (granule << 8) | header[6 + i];
    if (streams == 1 && granule != ~uint64_t{0}) {
      beforeLast = last;
      last = static_cast<int64_t>(granule);
    }
    at += off_t(kFixed + segments + body);
  }
  ::close(fd);
  pages.streams = std::max(streams, 1);
  pages.lastPageStart = beforeLast;
  return pages;
}

/// The frames a reader of `file` gives from its start, counted until they pass
/// `most`; -1 when it cannot be opened.
int64_t countFrames(const std::string& file, int channels, int64_t most) {
  SF_INFO info{};
  std::string error;
  SNDFILE* handle = openFile(file, info, error);
  if (!handle) return -1;
  std::vector<float> chunk(static_cast<size_t>(kReadChunk) * static_cast<size_t>(channels));
  int64_t frames = 0;
  sf_count_t got;
  while (frames <= most && (got = sf_readf_float(handle, chunk.data(), kReadChunk)) > 0) frames += got;
  sf_close(handle);
  return frames;
}

/// The source frames of an open file, not trusting its header further than is
/// plausible; 0 (with the reason logged) when nothing of it can be played.
int64_t trustedFrames(const std::string& file, const SF_INFO& info) {
  if (info.frames <= 0) {
    logFailure(file, "holds no audio frames");
    return 0;
  }
  const int64_t most = kLongestSeconds * info.samplerate;
  if (info.frames <= most) return info.frames;
  const int64_t frames = countFrames(file, info.channels, most);
  if (frames <= 0) {
    logFailure(file, "holds no audio frames it can read (file damaged or cut short?)");
    return 0;
  }
  if (frames > most) {
    logFailure(file, "runs longer than " + std::to_string(kLongestSeconds / 3600) + " hours");
    return 0;
  }
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.2f", double(frames) / info.samplerate);
  logFailure(file, std::string("gives no length it can be trusted with (file damaged or cut short?); it plays the ") +
                       seconds + " s it holds");
  return frames;
}

thread_local uint64_t tOpens = 0;

std::atomic<int> gWorking{0};
std::atomic<int> gPeakWorking{0};

// Counts the calling thread as decoding while it lives.
class Working {
 public:
  Working() {
    const int now = gWorking.fetch_add(1) + 1;
    int peak = gPeakWorking.load();
    while (now > peak && !gPeakWorking.compare_exchange_weak(peak, now)) {
    }
  }
  ~Working() { gWorking.fetch_sub(1); }
  Working(const Working&) = delete;
  Working& operator=(const Working&) = delete;
};

}  // namespace

uint64_t AudioDecoder::opensOnThisThread() { return tOpens; }

int AudioDecoder::peakConcurrentWork() { return gPeakWorking.load(); }

void AudioDecoder::resetPeakConcurrentWork() { gPeakWorking.store(gWorking.load()); }

std::unique_ptr<AudioDecoder> AudioDecoder::open(const std::filesystem::path& file, int targetRate) {
  ++tOpens;
  const Working working;
  const std::string name = file.string();
  if (targetRate < kLowestRate || targetRate > kHighestRate) {
    logFailure(name, "cannot decode for a mixer rate of " + std::to_string(targetRate) + " Hz");
    return nullptr;
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    logFailure(name, "no such file (check the sound's file name in the library)");
    return nullptr;
  }
  SF_INFO info{};
  std::string error;
  SNDFILE* handle = openFile(name, info, error);
  if (!handle) {
    logFailure(name, "cannot be read as audio: " + error);
    return nullptr;
  }
  if (info.samplerate <= 0 || info.channels <= 0) {
    sf_close(handle);
    logFailure(name, "reports no sample rate or no channels");
    return nullptr;
  }
  if (info.samplerate < kLowestRate || info.samplerate > kHighestRate) {
    sf_close(handle);
    logFailure(name, "reports a sample rate of " + std::to_string(info.samplerate) + " Hz (file damaged?)");
    return nullptr;
  }
  const int64_t frames = trustedFrames(name, info);
  if (frames <= 0) {
    sf_close(handle);
    return nullptr;
  }
  const bool ogg = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG;
  OggPages pages;
  if (ogg) {
    pages = scanOggPages(name);
    if (pages.streams > 1) {
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%.2f", double(frames) / info.samplerate);
      logNote(name, "is a chained Ogg of " + std::to_string(pages.streams) +
                        " recordings one after another; only its first part (" + seconds + " s) will play");
    }
  }
  std::unique_ptr<AudioDecoder> decoder(new AudioDecoder);
  AudioDecoder& d = *decoder;
  d.file_ = name;
  d.handle_ = handle;
  d.sourceRate_ = info.samplerate;
  d.channels_ = info.channels;
  d.targetRate_ = targetRate;
  d.sourceFrames_ = frames;
  const int64_t in = info.samplerate, out = targetRate;
  if (in == out) {
    d.srcBlock_ = kBlockTarget;
    d.outBlock_ = kBlockTarget;
    d.length_ = d.sourceFrames_;
  } else {
    const int64_t unit = std::gcd(in, out);
    const int64_t unitIn = in / unit, unitOut = out / unit;
    const int64_t units = std::max<int64_t>(1, (kBlockTarget + unitOut / 2) / unitOut);
    d.srcBlock_ = units * unitIn;
    d.outBlock_ = static_cast<int>(units * unitOut);
    const int64_t reach = (kResamplerReach * std::max(in, out) + out - 1) / out;
    const int64_t padUnits = (2 * reach + unitIn - 1) / unitIn;
    d.srcPad_ = padUnits * unitIn;
    d.outPad_ = padUnits * unitOut;
    d.length_ = d.sourceFrames_ * out / in;
    if (d.length_ <= 0) {
      logFailure(name, "is too short to play at " + std::to_string(targetRate) + " Hz");
      return nullptr;
    }
  }
  d.ogg_ = ogg;
  // A granule position past the frames libsndfile plays is the header's
  // word against the reader's: trust neither, and land every seek there.
  d.lastPageStart_ = ogg ? std::clamp<int64_t>(pages.lastPageStart, 0, frames) : frames;
  d.interleaved_.resize(static_cast<size_t>(kReadChunk) * static_cast<size_t>(d.channels_));
  return decoder;
}

AudioDecoder::~AudioDecoder() {
  if (handle_) sf_close(handle_);
}

bool AudioDecoder::decodeBlock(int64_t index, std::vector<float>& out) {
  const Working working;
  out.clear();
  if (index < 0 || index >= blockCount()) {
    logFailure(file_, "block " + std::to_string(index) + " lies outside the sound");
    return false;
  }
  const int count = static_cast<int>(std::min<int64_t>(outBlock_, length_ - index * outBlock_));
  if (sourceRate_ == targetRate_) {
    out.resize(static_cast<size_t>(count));
    if (!readSource(index * srcBlock_, count, out.data())) {
      out.clear();
      return false;
    }
    return true;
  }
  const int64_t sourceCount = srcBlock_ + 2 * srcPad_;
  source_.resize(static_cast<size_t>(sourceCount));
  if (!readSource(index * srcBlock_ - srcPad_, sourceCount, source_.data())) return false;

  SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_F32SYS, 1, sourceRate_, AUDIO_F32SYS, 1, targetRate_);
  if (!stream) {
    logFailure(file_, "cannot convert " + std::to_string(sourceRate_) + " Hz to " + std::to_string(targetRate_) +
                          " Hz: " + SDL_GetError());
    return false;
  }
  bool ok = SDL_AudioStreamPut(stream, source_.data(), static_cast<int>(sourceCount * sizeof(float))) == 0 &&
            SDL_AudioStreamFlush(stream) == 0;
  int available = ok ? SDL_AudioStreamAvailable(stream) / static_cast<int>(sizeof(float)) : 0;
  if (ok) {
    converted_.resize(static_cast<size_t>(available));
    const int got = SDL_AudioStreamGet(stream, converted_.data(), available * static_cast<int>(sizeof(float)));
    ok = got >= 0;
    available = ok ? got / static_cast<int>(sizeof(float)) : 0;
  }
  if (!ok) {
    logFailure(file_, std::string("rate conversion failed: ") + SDL_GetError());
    SDL_FreeAudioStream(stream);
    return false;
  }
  SDL_FreeAudioStream(stream);
  // The converter drops the very end of what it was given; the margin is
  // larger than that, so the block itself always comes out whole.
  out.assign(static_cast<size_t>(count), 0.0f);
  const int64_t usable = std::clamp<int64_t>(available - outPad_, 0, count);
  std::memcpy(out.data(), converted_.data() + outPad_, sizeof(float) * static_cast<size_t>(usable));
  return true;
}

bool AudioDecoder::readSource(int64_t first, int64_t count, float* out) {
  std::fill(out, out + count, 0.0f);
  const int64_t from = std::max<int64_t>(0, first);
  const int64_t to = std::min(sourceFrames_, first + count);
  if (from >= to) return true;
  return readFile(from, to - from, out + (from - first));
}

bool AudioDecoder::readFile(int64_t from, int64_t count, float* out) {
  float* const requestOut = out;
  const int64_t requestStart = from;
  bool readFromFile = false;
  while (count > 0) {
    const int64_t tailEnd = tailStart_ + static_cast<int64_t>(tail_.size());
    if (from >= tailStart_ && from < tailEnd) {
      const int64_t n = std::min(count, tailEnd - from);
      std::memcpy(out, tail_.data() + (from - tailStart_), sizeof(float) * static_cast<size_t>(n));
      from += n;
      out += n;
      count -= n;
      continue;
    }
    if (from != filePos_) {
      if (!seekTo(from)) return false;
      if (from != filePos_ && !(from >= tailStart_ && from < tailStart_ + static_cast<int64_t>(tail_.size()))) {
        logFailure(file_, "could not reach frame " + std::to_string(from));
        return false;
      }
      continue;  // the seek may have left the frames it checked in the tail
    }
    if (!readMono(handle_, count, out)) {
      filePos_ = -1;  // unknown now: the next read seeks
      return false;
    }
    from += count;
    out += count;
    count = 0;
    filePos_ = from;
    readFromFile = true;
  }
  // The tail always ends where the reader stands. Keep the end of what was
  // read: the next block's margin starts inside it.
  if (readFromFile) {
    const int64_t keep = std::min<int64_t>(from - requestStart, 2 * srcPad_);
    tail_.assign(requestOut + (from - requestStart - keep), requestOut + (from - requestStart));
    tailStart_ = from - keep;
  }
  return true;
}

bool AudioDecoder::readMono(SNDFILE* handle, int64_t count, float* out) {
  const int channels = channels_;
  const float scale = 1.0f / static_cast<float>(channels);
  while (count > 0) {
    const int want = static_cast<int>(std::min<int64_t>(count, kReadChunk));
    const sf_count_t got = sf_readf_float(handle, interleaved_.data(), want);
    if (got <= 0) {
      logFailure(file_, "reading stopped early, " + std::to_string(count) + " frames before the part asked for ends" +
                            " (file damaged or cut short?)");
      return false;
    }
    if (channels == 1) {
      std::memcpy(out, interleaved_.data(), sizeof(float) * static_cast<size_t>(got));
    } else {
      for (sf_count_t i = 0; i < got; ++i) {
        float sum = 0;
        for (int c = 0; c < channels; ++c) sum += interleaved_[static_cast<size_t>(i * channels + c)];
        out[i] = sum * scale;
      }
    }
    out += got;
    count -= got;
  }
  return true;
}

bool AudioDecoder::skipFrames(SNDFILE* handle, int64_t count) {
  while (count > 0) {
    const int want = static_cast<int>(std::min<int64_t>(count, kReadChunk));
    const sf_count_t got = sf_readf_float(handle, interleaved_.data(), want);
    if (got <= 0) {
      logFailure(file_, "reading stopped early while moving ahead " + std::to_string(count) + " frames");
      return false;
    }
    count -= got;
  }
  return true;
}

bool AudioDecoder::rewind(SNDFILE*& handle) {
  // Opening again puts a reader at the very start, exactly.
  if (handle) sf_close(handle);
  if (&handle == &handle_) ++rewinds_;
  SF_INFO info{};
  std::string error;
  handle = openFile(file_, info, error);
  if (!handle) {
    logFailure(file_, "cannot be opened again: " + error);
    return false;
  }
  return true;
}

bool AudioDecoder::seekTo(int64_t frame) {
  tail_.clear();
  const int64_t readThrough = std::max<int64_t>(kReadThrough, sourceRate_);
  if (filePos_ >= 0 && filePos_ <= frame && frame - filePos_ <= readThrough) {
    // Reading on is exact, and over this distance as quick as a seek.
    const bool ok = skipFrames(handle_, frame - filePos_);
    filePos_ = ok ? frame : -1;
    return ok;
  }
  // libsndfile 1.2 lands a Vorbis seek off target in two cases, and reads on
  // from there as if it were right: a seek made after the reader has decoded
  // (it counts on from its own place in the page), and any target inside the
  // last page (whose granule position ends the stream short of its packets,
  // so its packets are counted from the wrong start). A seek from a reader put
  // back at the start, to a frame before the last page, is exact; the last
  // page is reached from its first frame by reading on.
  const int64_t landing = ogg_ ? std::min(frame, lastPageStart_) : frame;
  if (landing <= readThrough) {
    const bool ok = rewind(handle_) && skipFrames(handle_, frame);
    filePos_ = ok ? frame : -1;
    return ok;
  }
  if (ogg_ && sf_seek(handle_, 0, SEEK_SET) != 0) {
    filePos_ = -1;
    logFailure(file_, seekFailure(handle_, 0, -1));
    return false;
  }
  ++landings_;
  if (const sf_count_t landed = sf_seek(handle_, landing, SEEK_SET); landed != landing) {
    filePos_ = -1;
    logFailure(file_, seekFailure(handle_, landing, landed));
    return false;
  }
  const bool ok = skipFrames(handle_, frame - landing);
  filePos_ = ok ? frame : -1;
  return ok;
}

bool decodeSamples(const std::filesystem::path& file, int targetRate, std::vector<float>& samples) {
  samples.clear();
  std::unique_ptr<AudioDecoder> decoder = AudioDecoder::open(file, targetRate);
  if (!decoder) return false;
  samples.reserve(static_cast<size_t>(decoder->length()));
  std::vector<float> block;
  for (int64_t b = 0; b < decoder->blockCount(); ++b) {
    if (!decoder->decodeBlock(b, block)) {
      samples.clear();
      return false;
    }
    samples.insert(samples.end(), block.begin(), block.end());
  }
  return true;
}

std::shared_ptr<DecodedSound> decodeSoundFile(const std::filesystem::path& file, int targetRate) {
  std::vector<float> samples;
  if (!decodeSamples(file, targetRate, samples)) return nullptr;
  auto sound = std::make_shared<DecodedSound>(std::move(samples));
  sound->name = file.string();
  return sound;
}

}  // namespace rt
