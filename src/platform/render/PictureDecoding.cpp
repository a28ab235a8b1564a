#include "platform/render/PictureDecoding.h"

#include <SDL_image.h>
#include <SDL_thread.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/storage/Files.h"

namespace rt {

namespace {

// The start screen holds a handful of pictures; more threads than this only
// compete with the library's reading and the audio device's start.
constexpr size_t kMostThreads = 4;

struct RwCloser {
  void operator()(SDL_RWops* rw) const { SDL_RWclose(rw); }
};
using RwPtr = std::unique_ptr<SDL_RWops, RwCloser>;

uint32_t bigEndian(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

/// What a file that is not a PNG holds, as far as SDL_image can tell.
std::string kindOf(SDL_RWops* rw) {
  struct Kind {
    int (*is)(SDL_RWops*);
    const char* name;
  };
  static const Kind kinds[] = {{IMG_isJPG, "a JPEG picture"}, {IMG_isGIF, "a GIF picture"},
                               {IMG_isBMP, "a BMP picture"},  {IMG_isWEBP, "a WebP picture"},
                               {IMG_isTIF, "a TIFF picture"}, {IMG_isSVG, "an SVG picture"}};
  for (const Kind& kind : kinds)
    if (kind.is(rw)) return kind.name;
  return "no picture SDL_image knows";
}

}  // namespace

SurfacePtr PictureDecoding::decode(const std::filesystem::path& file, std::string& problem) {
  problem.clear();
  RwPtr rw(SDL_RWFromFile(file.string().c_str(), "rb"));
  if (!rw) {
    problem = std::string("cannot be opened: ") + SDL_GetError();
    return nullptr;
  }
  // A PNG starts with its signature and then its IHDR chunk: length 13, the
  // type, width and height as 32-bit big-endian numbers.
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::array<unsigned char, 24> header{};
  const size_t got = SDL_RWread(rw.get(), header.data(), 1, header.size());
  SDL_RWseek(rw.get(), 0, RW_SEEK_SET);
  if (got < sizeof kSignature || std::memcmp(header.data(), kSignature, sizeof kSignature) != 0) {
    problem = got == 0 ? std::string("is empty") : "is not a PNG (it holds " + kindOf(rw.get()) + ")";
    return nullptr;
  }
  if (got < header.size() || bigEndian(&header[8]) != 13 || std::memcmp(&header[12], "IHDR", 4) != 0) {
    problem = "is a damaged PNG (no picture size where the PNG header gives it)";
    return nullptr;
  }
  const uint32_t width = bigEndian(&header[16]), height = bigEndian(&header[20]);
  if (width == 0 || height == 0 || width > uint32_t(kMostSide) || height > uint32_t(kMostSide) ||
      uint64_t{width} * height > uint64_t(kMostPixels)) {
    problem = "claims " + std::to_string(width) + " x " + std::to_string(height) +
              " pixels, outside what a picture may have (1 to " + std::to_string(kMostSide) + " pixels a side, " +
              std::to_string(kMostPixels) + " pixels in all)";
    return nullptr;
  }
  SurfacePtr loaded(IMG_LoadTyped_RW(rw.get(), 0, "PNG"));
  if (!loaded) {
    problem = IMG_GetError();
    return nullptr;
  }
  SurfacePtr converted(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
  if (!converted) problem = SDL_GetError();
  return converted;
}

namespace {

class Decoding {
 public:
  ~Decoding() { joinAll(); }

  void start(const std::vector<std::filesystem::path>& files) {
    // Waits until the earlier batch has been worked through, so none of its workers can touch the
    // tables cleared below.
    joinAll();
    size_t queued = 0;
    {
      std::lock_guard lock(mutex_);
      pictures_.clear();
      queue_.clear();
      // A file listed twice is queued once, because the second emplace finds its key taken.
      for (const auto& file : files)
        if (pictures_.emplace(file.string(), Entry{}).second) queue_.push_back(file.string());
      queued = queue_.size();
    }
    if (queued == 0) return;
    PictureDecoding::prepareLoaders();
    // Ten files on eight cores give min 8, capped to 4. An unknown core count is reported as 0 and
    // raised to 1.
    const size_t threads =
        std::clamp<size_t>(std::min<size_t>(queued, std::thread::hardware_concurrency()), 1, kMostThreads);
    for (size_t t = 0; t < threads; ++t)
      threads_.emplace_back([this] {
        work();
        // SDL keeps an error text per thread (a broken picture sets one) and
        // frees it only for threads it started, unless asked.
        SDL_TLSCleanup();
      });
  }

  SurfacePtr take(const std::string& file) {
    std::unique_lock lock(mutex_);
    auto it = pictures_.find(file);
    // A picture already taken has no entry left, so a second request returns null at once instead
    // of waiting.
    if (it == pictures_.end()) return nullptr;
    done_.wait(lock, [&] { return it->second.done; });
    SurfacePtr picture = std::move(it->second.picture);
    pictures_.erase(it);
    return picture;
  }

 private:
  struct Entry {
    bool done = false;
    SurfacePtr picture;
  };

  void work() {
    while (true) {
      std::string file;
      {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) return;
        file = std::move(queue_.back());
        queue_.pop_back();
      }
      std::string problem;  // the renderer reports it when it decodes the file itself
      SurfacePtr picture = PictureDecoding::decode(file, problem);
      {
        std::lock_guard lock(mutex_);
        auto it = pictures_.find(file);
        if (it != pictures_.end()) {
          it->second.picture = std::move(picture);
          it->second.done = true;
        }
      }
      done_.notify_all();
    }
  }

  void joinAll() {
    // Destroying a thread that is still joinable ends the process, so the destructor comes through
    // here too.
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
  }

  std::mutex mutex_;
  std::condition_variable done_;
  std::map<std::string, Entry> pictures_;
  std::vector<std::string> queue_;
  std::vector<std::thread> threads_;
};

Decoding& decoding() {
  // Created on first use and destroyed at normal exit, where running workers are joined.
  static Decoding instance;
  return instance;
}

}  // namespace

void PictureDecoding::decodeAhead(const std::vector<std::filesystem::path>& files) { decoding().start(files); }

void PictureDecoding::decodeAheadIn(const std::filesystem::path& base, const std::vector<std::string>& files) {
  std::vector<std::filesystem::path> resolved;
  // Names that do not resolve are skipped, and taking them later gives null.
  for (const std::string& file : files)
    if (auto path = Files::resolveIn(base, file)) resolved.push_back(std::move(*path));
  decodeAhead(resolved);
}

SurfacePtr PictureDecoding::take(const std::filesystem::path& file) { return decoding().take(file.string()); }

void PictureDecoding::prepareLoaders() {
  static std::once_flag once;
  std::call_once(once, [] { IMG_Init(IMG_INIT_PNG); });
}

}  // namespace rt
