#include "platform/sound/StreamedSound.h"

#include <SDL_log.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/sound/AudioDecoder.h"
#include "platform/sound/DecodeSlots.h"
#include "platform/sound/SoundPreparation.h"
#include "platform/sound/StreamWorkers.h"

namespace rt {

namespace {
// How often a sound being read is looked at again. The audio thread never
// wakes the workers (that could block), so this bounds how late a voice moving
// on is noticed; it is far shorter than the blocks kept ahead.
constexpr std::chrono::milliseconds kPoll{10};
// With no voice reading, nothing can move on by itself: a new voice or a new
// region comes through prefetch(), which wakes the workers at once. So an idle
// sound is only looked at now and then, and a page full of recordings costs
// next to nothing while it is silent.
constexpr std::chrono::milliseconds kIdleWait{1000};
std::atomic<void (*)()> beforeBlock{nullptr};
}  // namespace

void StreamedSound::setBeforeBlockHook(void (*hook)()) { beforeBlock.store(hook); }

std::shared_ptr<StreamedSound> StreamedSound::open(const std::filesystem::path& file, int targetRate) {
  return open(file, targetRate, Options{});
}

std::shared_ptr<StreamedSound> StreamedSound::open(const std::filesystem::path& file, int targetRate, Options options) {
  std::unique_ptr<AudioDecoder> decoder = AudioDecoder::open(file, targetRate);
  if (!decoder) return nullptr;
  std::shared_ptr<StreamedSound> sound(new StreamedSound(std::move(decoder), file, targetRate, options), &release);
  sound->name = file.string();
  return sound;
}

void StreamedSound::release(StreamedSound* sound) {
  // The last reference often goes on the app thread (a page turn, a stop-all),
  // and a pass under way would be waited for: it is told to stop now and the
  // sound deleted on the decoder thread instead.
  {
    std::lock_guard lock(sound->mutex_);
    sound->stop_ = true;
  }
  DecodeSlots::wakeWaiting();
  SoundPreparation::queue([sound] { delete sound; });
}

std::shared_ptr<StreamedSound> StreamedSound::openLater(const std::filesystem::path& file, int targetRate) {
  return openLater(file, targetRate, Options{});
}

std::shared_ptr<StreamedSound> StreamedSound::openLater(const std::filesystem::path& file, int targetRate,
                                                        Options options) {
  std::shared_ptr<StreamedSound> sound(new StreamedSound(nullptr, file, targetRate, options), &release);
  sound->name = file.string();
  return sound;
}

StreamedSound::StreamedSound(std::unique_ptr<AudioDecoder> decoder, std::filesystem::path file, int targetRate,
                             Options options)
    : decoder_(std::move(decoder)), file_(std::move(file)), targetRate_(targetRate), options_(options) {
  for (Cursor& cursor : cursors_) cursor.touchedMs.store(std::numeric_limits<int64_t>::min() / 2);
  if (decoder_) {
    setUp();
  } else {
    // Counted off once the file is open, or when the sound goes unopened.
    SoundPreparation::begin();
    preparing_ = true;
  }
  StreamWorkers::add(this, [this] { return pass(); });
}

void StreamedSound::setUp() {
  blockFrames_ = decoder_->blockFrames();
  blockCount_ = decoder_->blockCount();
  const int64_t ahead = options_.aheadFrames > 0 ? options_.aheadFrames : int64_t(decoder_->targetRate()) * 3;
  aheadBlocks_ = std::max<int64_t>(1, (ahead + blockFrames_ - 1) / blockFrames_);
  blocks_ = std::make_unique<std::atomic<Block*>[]>(static_cast<size_t>(blockCount_));
  for (int64_t i = 0; i < blockCount_; ++i) blocks_[static_cast<size_t>(i)].store(nullptr);
  length_.store(decoder_->length(), std::memory_order_release);
  opened_.store(true, std::memory_order_release);
}

bool StreamedSound::openOnThread() {
  decoder_ = AudioDecoder::open(file_, targetRate_);
  if (decoder_) {
    setUp();
  } else {
    length_.store(0, std::memory_order_release);
    failed_.store(true);
  }
  {
    std::lock_guard lock(mutex_);
    idle_ = false;
  }
  decoded_.notify_all();
  preparing_ = false;
  SoundPreparation::end();
  return decoder_ != nullptr;
}

size_t StreamedSound::residentBytes() const {
  // The block size is set by the open, on the stream's own thread.
  if (!opened_.load(std::memory_order_acquire)) return 0;
  return static_cast<size_t>(resident_.load()) * static_cast<size_t>(blockFrames_) * sizeof(float);
}

StreamedSound::~StreamedSound() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  DecodeSlots::wakeWaiting();
  StreamWorkers::remove(this);
  if (preparing_) SoundPreparation::end();
  for (int64_t i = 0; i < blockCount_; ++i) delete blocks_[static_cast<size_t>(i)].exchange(nullptr);
  for (Block* block : retired_) delete block;
}

int64_t StreamedSound::nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int StreamedSound::read(int64_t offset, float* out, int count) const {
  if (!opened_.load(std::memory_order_acquire)) {
    // Not open yet: the voice's position still counts, so decoding starts there.
    if (count > 0 && offset >= 0) touch(offset + count);
    return 0;
  }
  const int64_t length = length_.load(std::memory_order_relaxed);
  if (count <= 0 || offset < 0 || offset >= length) return 0;
  count = static_cast<int>(std::min<int64_t>(count, length - offset));
  // While the count is raised the decoder thread frees no block it retired.
  readers_.fetch_add(1);
  int done = 0;
  while (done < count) {
    const int64_t position = offset + done;
    const int64_t index = position / blockFrames_;
    const Block* block = blocks_[static_cast<size_t>(index)].load();
    if (!block) break;
    const int64_t within = position - index * blockFrames_;
    const int take =
        static_cast<int>(std::min<int64_t>(count - done, static_cast<int64_t>(block->samples.size()) - within));
    if (take <= 0) break;
    std::memcpy(out + done, block->samples.data() + within, sizeof(float) * static_cast<size_t>(take));
    done += take;
  }
  readers_.fetch_sub(1);
  touch(offset + count);
  return done;
}

void StreamedSound::touch(int64_t position) const {
  // Moves the reading position nearest to `position`, or takes over the one
  // read longest ago. Two threads racing here can at worst lose one update,
  // which the next read of that voice makes good.
  const int64_t now = nowMs();
  const int64_t near = opened_.load(std::memory_order_acquire) ? int64_t(blockFrames_) * 2 : int64_t(targetRate_);
  int nearest = -1, oldest = 0;
  int64_t nearestDistance = std::numeric_limits<int64_t>::max();
  int64_t oldestTouch = std::numeric_limits<int64_t>::max();
  for (int i = 0; i < kCursors; ++i) {
    const int64_t at = cursors_[i].position.load(std::memory_order_relaxed);
    const int64_t touched = cursors_[i].touchedMs.load(std::memory_order_relaxed);
    const int64_t distance = at > position ? at - position : position - at;
    if (at >= 0 && now - touched <= options_.idleAfter.count() && distance <= near && distance < nearestDistance) {
      nearest = i;
      nearestDistance = distance;
    }
    if (touched < oldestTouch) {
      oldest = i;
      oldestTouch = touched;
    }
  }
  Cursor& cursor = cursors_[nearest >= 0 ? nearest : oldest];
  cursor.position.store(position, std::memory_order_relaxed);
  cursor.touchedMs.store(now, std::memory_order_relaxed);
}

void StreamedSound::prefetch(int64_t offset) const {
  if (offset < 0 || offset >= length()) return;
  touch(offset);
  {
    std::lock_guard lock(mutex_);
    idle_ = false;
  }
  StreamWorkers::wake(this);
}

void StreamedSound::prefetchRegions(std::vector<int64_t> offsets, int64_t length) const {
  // Kept in samples: before the file is open there are no blocks to name.
  {
    std::lock_guard lock(mutex_);
    regionStarts_ = std::move(offsets);
    regionLength_ = length;
    idle_ = false;
  }
  StreamWorkers::wake(this);
}

void StreamedSound::setDormant(bool dormant) const {
  {
    std::lock_guard lock(mutex_);
    if (dormant_ == dormant) return;
    dormant_ = dormant;
    idle_ = false;
  }
  StreamWorkers::wake(this);
}

bool StreamedSound::dormant() const {
  std::lock_guard lock(mutex_);
  return dormant_;
}

std::vector<StreamedSound::Span> StreamedSound::wantedSpans(std::vector<Span>* urgent) const {
  std::vector<Span> spans;
  if (urgent) urgent->clear();
  if (!opened_.load(std::memory_order_acquire)) return spans;
  const int64_t length = this->length();
  const int64_t now = nowMs();
  for (const Cursor& cursor : cursors_) {
    const int64_t at = cursor.position.load(std::memory_order_relaxed);
    if (at < 0 || at >= length || now - cursor.touchedMs.load(std::memory_order_relaxed) > options_.idleAfter.count())
      continue;
    const int64_t first = at / blockFrames_;
    spans.push_back({first, std::min(blockCount_ - 1, first + aheadBlocks_ - 1)});
  }
  if (urgent) *urgent = spans;
  std::lock_guard lock(mutex_);
  for (int64_t offset : regionStarts_) {
    const int64_t first = std::max<int64_t>(0, offset);
    if (first >= length || regionLength_ <= 0) continue;
    const int64_t last = std::min(length - 1, first + regionLength_ - 1);
    spans.push_back({first / blockFrames_, last / blockFrames_});
  }
  return spans;
}

bool StreamedSound::nextBlockToDecode(int64_t& block, const std::vector<Span>& urgent,
                                      const std::vector<Span>& wanted) const {
  // The most pressing gap is the one closest to a voice's position.
  int64_t best = -1, bestDistance = std::numeric_limits<int64_t>::max();
  for (const Span& span : urgent) {
    for (int64_t b = span.firstBlock; b <= span.lastBlock && b - span.firstBlock < bestDistance; ++b) {
      if (!blocks_[static_cast<size_t>(b)].load()) {
        best = b;
        bestDistance = b - span.firstBlock;
        break;
      }
    }
  }
  if (best < 0) {
    // Then the regions asked for, in the order they were given.
    for (const Span& span : wanted) {
      for (int64_t b = span.firstBlock; b <= span.lastBlock && best < 0; ++b)
        if (!blocks_[static_cast<size_t>(b)].load()) best = b;
      if (best >= 0) break;
    }
  }
  block = best;
  return best >= 0;
}

void StreamedSound::evict(const std::vector<Span>& wanted, int incoming) {
  std::vector<char> keep(static_cast<size_t>(blockCount_), 0);
  int wantedCount = 0;
  for (const Span& span : wanted) {
    for (int64_t b = span.firstBlock; b <= span.lastBlock; ++b) {
      if (!keep[static_cast<size_t>(b)]) ++wantedCount;
      keep[static_cast<size_t>(b)] = 1;
    }
  }
  const int limit = wantedCount + std::max(0, options_.spareBlocks) - incoming;
  if (resident_.load() <= limit) return;
  // Free the blocks farthest from anything wanted first.
  std::vector<std::pair<int64_t, int64_t>> candidates;  // distance, block
  for (int64_t b = 0; b < blockCount_; ++b) {
    if (keep[static_cast<size_t>(b)] || !blocks_[static_cast<size_t>(b)].load()) continue;
    int64_t distance = std::numeric_limits<int64_t>::max();
    for (const Span& span : wanted) {
      const int64_t d = b < span.firstBlock ? span.firstBlock - b : b - span.lastBlock;
      distance = std::min(distance, d);
    }
    candidates.emplace_back(distance, b);
  }
  std::sort(candidates.begin(), candidates.end(), std::greater<>());
  for (const auto& [distance, b] : candidates) {
    if (resident_.load() <= limit) break;
    if (Block* old = blocks_[static_cast<size_t>(b)].exchange(nullptr)) {
      retired_.push_back(old);
      resident_.fetch_sub(1);
    }
  }
}

void StreamedSound::freeRetired() {
  // A reader that could still hold a retired block raised the count before the
  // block left the table, so once the count is seen at zero none does.
  if (retired_.empty() || readers_.load() != 0) return;
  for (Block* block : retired_) delete block;
  retired_.clear();
}

bool StreamedSound::spansDecoded(const std::vector<Span>& spans) const {
  for (const Span& span : spans)
    for (int64_t b = span.firstBlock; b <= span.lastBlock; ++b)
      if (!blocks_[static_cast<size_t>(b)].load()) return false;
  return true;
}

bool StreamedSound::isDecoded(int64_t offset, int64_t count) const {
  if (!opened_.load(std::memory_order_acquire)) return false;
  if (offset < 0 || count <= 0 || offset + count > length()) return false;
  return spansDecoded({{offset / blockFrames_, (offset + count - 1) / blockFrames_}});
}

bool StreamedSound::waitUntilReady(std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    if (failed_.load()) return true;
    if (opened_.load(std::memory_order_acquire)) {
      std::vector<Span> voices;
      const std::vector<Span> wanted = wantedSpans(&voices);
      if (spansDecoded(dormant() ? voices : wanted)) return true;
    }
    std::unique_lock lock(mutex_);
    if (std::chrono::steady_clock::now() >= deadline) return false;
    decoded_.wait_for(lock, kPoll);
  }
}

bool StreamedSound::waitUntilIdle(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return decoded_.wait_for(lock, timeout, [this] { return idle_ || stop_; });
}

bool StreamedSound::waitUntilReadable(int64_t offset, int64_t count, std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  offset = std::max<int64_t>(0, offset);
  while (true) {
    if (failed_.load()) return true;
    if (opened_.load(std::memory_order_acquire)) {
      const int64_t end = std::min(offset + count, length());
      // The first block missing is asked for, not the start: a reading
      // position holds only the blocks ahead of it, and a range may reach past
      // them.
      int64_t missing = -1;
      for (int64_t at = offset; at < end && missing < 0; at = (at / blockFrames_ + 1) * blockFrames_) {
        if (!blocks_[static_cast<size_t>(at / blockFrames_)].load()) missing = at;
      }
      if (missing < 0) return true;
      // Asked again at every look: a position not read for a while by the
      // wall clock no longer holds blocks, and offline the voice that would
      // read it is waiting here.
      prefetch(missing);
    } else {
      prefetch(offset);
    }
    std::unique_lock lock(mutex_);
    if (std::chrono::steady_clock::now() >= deadline) return false;
    decoded_.wait_for(lock, kPoll);
  }
}

bool StreamedSound::stopping() const {
  std::lock_guard lock(mutex_);
  return stop_;
}

StreamWorkers::Next StreamedSound::pass() {
  using std::chrono::milliseconds;
  // Only woken from now on (a wake or a new region comes through prefetch()).
  constexpr milliseconds kUntilWoken{std::chrono::hours(24)};
  if (stopping()) return {kUntilWoken};
  if (!decoder_ && !failed_.load()) {
    const DecodeSlots::Held slot([this] { return stopping(); });
    if (!slot) return {kUntilWoken};
    if (!openOnThread()) return {kUntilWoken};
  }
  if (!decoder_) return {kUntilWoken};
  freeRetired();
  std::vector<Span> urgent;
  const std::vector<Span> wanted = wantedSpans(&urgent);
  int64_t index = -1;
  // A dormant sound's regions are kept (evict still spares them) but not filled in.
  if (nextBlockToDecode(index, urgent, dormant() ? urgent : wanted)) {
    const DecodeSlots::Held slot([this] { return stopping(); });
    if (!slot) return {kUntilWoken};
    if (auto* hook = beforeBlock.load()) hook();
    auto* block = new Block;
    if (!decoder_->decodeBlock(index, block->samples)) {
      // Logged by the decoder; the block plays as silence rather than being
      // tried again on every pass.
      const int64_t count = std::min<int64_t>(blockFrames_, length() - index * blockFrames_);
      block->samples.assign(static_cast<size_t>(count), 0.0f);
    }
    // Room is made before the block is stored, so no reader ever sees the
    // sound hold more than its bound.
    evict(wanted, 1);
    blocks_[static_cast<size_t>(index)].store(block);
    resident_.fetch_add(1);
    decoded_.notify_all();
    return {milliseconds(0)};
  }
  evict(wanted);
  {
    std::lock_guard lock(mutex_);
    idle_ = true;
  }
  decoded_.notify_all();
  return {urgent.empty() ? kIdleWait : kPoll};
}

}  // namespace rt
