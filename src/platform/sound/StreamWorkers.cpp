#include "platform/sound/StreamWorkers.h"

#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <thread>

#include "platform/base/ThreadName.h"
#include "platform/sound/DecodeSlots.h"

namespace rt {

namespace {

using Clock = std::chrono::steady_clock;

struct Entry {
  uint64_t id;
  StreamWorkers::Client client;
  StreamWorkers::Pass pass;
  Clock::time_point due;
  bool running = false;
  bool wokenWhileRunning = false;
  bool removed = false;
};

struct Workers {
  std::mutex mutex;
  std::condition_variable changed;
  // A list, so an entry stays put while a worker runs its pass unlocked.
  std::list<Entry> entries;
  uint64_t lastId = 0;
  int threads = 0;

  std::list<Entry>::iterator find(StreamWorkers::Client client) {
    for (auto it = entries.begin(); it != entries.end(); ++it)
      if (it->client == client && !it->removed) return it;
    return entries.end();
  }

  void startThreadsLocked() {
    // Started on first use, never stopped: with nothing to serve they wait.
    while (threads < DecodeSlots::capacity()) {
      ++threads;
      std::thread([this] {
        nameThisThread("vt-stream");
        serve();
      }).detach();
    }
  }

  void serve() {
    std::unique_lock lock(mutex);
    while (true) {
      // The client due first; among those due, the one waiting longest.
      auto next = entries.end();
      for (auto it = entries.begin(); it != entries.end(); ++it)
        if (!it->running && !it->removed && (next == entries.end() || it->due < next->due)) next = it;
      if (next == entries.end()) {
        changed.wait(lock);
        continue;
      }
      if (next->due > Clock::now()) {
        // A copy: the entry may be removed while this waits.
        const Clock::time_point due = next->due;
        changed.wait_until(lock, due);
        continue;
      }
      next->running = true;
      next->wokenWhileRunning = false;
      Entry& entry = *next;
      lock.unlock();
      const StreamWorkers::Next after = entry.pass();
      lock.lock();
      entry.running = false;
      const auto now = Clock::now();
      entry.due = entry.wokenWhileRunning ? now : now + after.after;
      if (entry.removed) {
        entries.erase(next);
      }
      changed.notify_all();
    }
  }
};

Workers& workers() {
  // Never destroyed: its threads outlive main() waiting, and may still be
  // ending a pass for a sound let go while statics are destroyed.
  static Workers* w = new Workers;
  return *w;
}

}  // namespace

void StreamWorkers::add(Client client, Pass pass) {
  Workers& w = workers();
  {
    std::lock_guard lock(w.mutex);
    w.entries.push_back(Entry{++w.lastId, client, std::move(pass), Clock::now()});
    w.startThreadsLocked();
  }
  w.changed.notify_all();
}

void StreamWorkers::wake(Client client) {
  Workers& w = workers();
  {
    std::lock_guard lock(w.mutex);
    auto it = w.find(client);
    if (it == w.entries.end()) return;
    if (it->running)
      it->wokenWhileRunning = true;
    else
      it->due = Clock::now();
  }
  w.changed.notify_all();
}

void StreamWorkers::remove(Client client) {
  Workers& w = workers();
  std::unique_lock lock(w.mutex);
  auto it = w.find(client);
  if (it == w.entries.end()) return;
  if (!it->running) {
    w.entries.erase(it);
    return;
  }
  // The worker running its pass erases it when the pass ends.
  it->removed = true;
  const uint64_t id = it->id;
  w.changed.wait(lock, [&] {
    for (const Entry& e : w.entries)
      if (e.id == id) return false;
    return true;
  });
}

int StreamWorkers::threads() {
  Workers& w = workers();
  std::lock_guard lock(w.mutex);
  return w.threads;
}

}  // namespace rt
