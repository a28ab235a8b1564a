#include "platform/storage/Files.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <list>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/base/AppContext.h"

namespace rt {

namespace fs = std::filesystem;

namespace {

fs::path& appDir() {
  static fs::path dir = ".";
  return dir;
}

/// Reader threads. They are joined rather than left running so a load never
/// outlives the process's statics or, when hosts wait for them, the runtime it
/// posts to.
class Workers {
 public:
  ~Workers() { joinAll(); }

  void start(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    // Threads that have finished are joined here, so a long session does not collect them.
    for (auto it = threads_.begin(); it != threads_.end();) {
      if (*it->finished) {
        it->thread.join();
        it = threads_.erase(it);
      } else {
        ++it;
      }
    }
    auto finished = std::make_shared<std::atomic<bool>>(false);
    threads_.push_back({std::thread([job = std::move(job), finished] {
                          job();
                          *finished = true;
                        }),
                        finished});
  }

  void joinAll() {
    std::list<Worker> running;
    {
      std::lock_guard lock(mutex_);
      running.swap(threads_);
    }
    for (Worker& w : running)
      if (w.thread.joinable()) w.thread.join();
  }

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };
  std::mutex mutex_;
  std::list<Worker> threads_;
};

Workers& workers() {
  static Workers w;
  return w;
}

/// Whether `path` lies inside `base` (both canonical), comparing whole components.
bool isInside(const fs::path& path, const fs::path& base) {
  auto p = path.begin();
  for (auto b = base.begin(); b != base.end(); ++b, ++p) {
    if (b->empty()) continue;  // a trailing separator on the base
    if (p == path.end() || *p != *b) return false;
  }
  return true;
}

TextLoadResult readText(const fs::path& path, const std::string& relative) {
  TextLoadResult result;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    result.status = TextLoadResult::Status::IoError;
    result.error = relative + ": " + (fs::exists(path, ec) ? "not a file" : "no such file");
    return result;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) {
    result.status = TextLoadResult::Status::IoError;
    result.error = relative + ": " + std::strerror(errno);
    return result;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    result.status = TextLoadResult::Status::IoError;
    result.error = relative + ": read failed";
    return result;
  }
  result.text = text.str();
  return result;
}

}  // namespace

void Files::setAppDirectory(fs::path dir) { appDir() = std::move(dir); }

const fs::path& Files::appDirectory() { return appDir(); }

std::optional<fs::path> Files::resolve(const std::string& relative) { return resolveIn(appDir(), relative); }

std::optional<fs::path> Files::resolveIn(const fs::path& folder, const std::string& relative) {
  if (relative.empty() || relative.find('\0') != std::string::npos) return std::nullopt;
  const fs::path rel(relative);
  if (rel.is_absolute() || rel.has_root_path()) return std::nullopt;
  for (const fs::path& part : rel)
    if (part == "..") return std::nullopt;

  std::error_code ec;
  const fs::path base = fs::weakly_canonical(fs::absolute(folder, ec), ec);
  if (ec) return std::nullopt;
  // Canonical resolution follows every symbolic link that exists, so a link
  // inside the folder that points out of it lands outside and is refused.
  const fs::path full = fs::weakly_canonical(base / rel, ec);
  if (ec || !isInside(full, base)) return std::nullopt;
  // A dangling link cannot be resolved yet, and whatever it comes to point at is unknown.
  if (fs::is_symlink(fs::symlink_status(full, ec))) return std::nullopt;
  return full;
}

void Files::loadText(const std::string& relative, std::function<void(TextLoadResult)> done) {
  AppContext* rt = &appContext();
  rt->beginLoad();
  // The completion always travels through the runtime's queue, also for a
  // refused path, so callers never see their callback run inside this call.
  auto finish = [rt, done = std::move(done)](TextLoadResult result) mutable {
    rt->post([rt, done = std::move(done), result = std::move(result)]() mutable {
      rt->endLoad();
      if (done) done(std::move(result));
    });
  };

  std::optional<fs::path> path = resolve(relative);
  if (!path) {
    TextLoadResult refused;
    refused.status = TextLoadResult::Status::SecurityError;
    refused.error = relative + ": outside the application directory";
    finish(std::move(refused));
    return;
  }
  workers().start([finish = std::move(finish), file = *path, relative]() mutable { finish(readText(file, relative)); });
}

void Files::waitForLoads() { workers().joinAll(); }

}  // namespace rt
