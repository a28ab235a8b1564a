#include "platform/sound/SoundPreparation.h"

#include <SDL_thread.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/base/ThreadName.h"

namespace rt {

namespace {

// One decoder thread for the whole process, started with the first job. Short
// recordings take a few milliseconds each, so one thread clears a page's worth
// long before a finger reaches a button, and work never competes with itself.
class DecoderThread {
 public:
  ~DecoderThread() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void queue(std::function<void()> job, bool urgent) {
    {
      std::lock_guard lock(mutex_);
      ++pending_;
      if (urgent) {
        jobs_.push_front(std::move(job));
      } else {
        jobs_.push_back(std::move(job));
      }
      if (!thread_.joinable()) {
        // SDL keeps an error text per thread (a missing file sets one) and frees
        // it only when asked; a thread SDL did not start must ask before it ends.
        thread_ = std::thread([this] {
          nameThisThread("vt-decoder");
          run();
          SDL_TLSCleanup();
        });
      }
    }
    wake_.notify_all();
  }

  void begin() {
    std::lock_guard lock(mutex_);
    ++pending_;
  }

  void end() {
    {
      std::lock_guard lock(mutex_);
      if (pending_ > 0) --pending_;
    }
    idle_.notify_all();
  }

  int pending() {
    std::lock_guard lock(mutex_);
    return pending_;
  }

  bool waitUntilIdle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, timeout, [this] { return pending_ == 0; });
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    while (true) {
      wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
      // What is queued still runs at exit: it may be a sound being let go.
      if (jobs_.empty()) return;
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();
      job = nullptr;  // what it held goes before the count says it is done
      lock.lock();
      if (pending_ > 0) --pending_;
      idle_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<std::function<void()>> jobs_;
  int pending_ = 0;
  bool stop_ = false;
  std::thread thread_;
};

DecoderThread& decoderThread() {
  static DecoderThread thread;
  return thread;
}

}  // namespace

void SoundPreparation::queue(std::function<void()> job, bool urgent) {
  if (job) decoderThread().queue(std::move(job), urgent);
}

void SoundPreparation::begin() { decoderThread().begin(); }
void SoundPreparation::end() { decoderThread().end(); }
int SoundPreparation::pending() { return decoderThread().pending(); }

bool SoundPreparation::waitUntilIdle(std::chrono::milliseconds timeout) {
  return decoderThread().waitUntilIdle(timeout);
}

}  // namespace rt
