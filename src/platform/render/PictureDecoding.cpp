/*
 * Decodes a batch of pictures on worker threads and hands the surfaces over by file name. Starting
 * a batch fills a table of entries and a queue of names; workers take names, decode them and mark
 * the entries done, which wakes a caller waiting for one. One process-wide object holds this
 * state, with a mutex around the table and the queue. The PNG loader is set up before the first
 * worker starts.
 */
#include "platform/render/PictureDecoding.h"

#include <SDL_image.h>
#include <SDL_thread.h>

#include <algorithm>
#include <condition_variable>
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

// Gives null when either loading or conversion fails; the worker stores that null as a finished
// result.
SurfacePtr decode(const std::filesystem::path& file) {
  SurfacePtr loaded(IMG_Load(file.string().c_str()));
  return SurfacePtr(loaded ? SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0) : nullptr);
}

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
        // Names come off the back, so the last file listed is started first.
        file = std::move(queue_.back());
        queue_.pop_back();
      }
      // Decoding runs outside the lock, so workers overlap and callers can take finished pictures
      // meanwhile.
      SurfacePtr picture = decode(file);
      {
        std::lock_guard lock(mutex_);
        auto it = pictures_.find(file);
        if (it != pictures_.end()) {
          it->second.picture = std::move(picture);
          // Set even for a failed decode, or a caller waiting for a broken picture would hang.
          it->second.done = true;
        }
      }
      // Waiters may want different files, so they are all woken and check their own entry.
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
