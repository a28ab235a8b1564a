#pragma once
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/base/Log.h"

namespace rt {

class Clip;
class Mixer;
class Services;
class SymbolFactory;
class TextEngine;

/// What the rooms below the runtime ask of the app's one runtime: its frame
/// rate, mixer, services, text engine and symbols, the app thread's queue and
/// the transcript of effects and the app's log. The runtime implements it; the
/// display tree, the content loader and storage reach it through current()
/// rather than through the runtime, so none of them depends on the room that
/// drives them. The collaborators are named here only by declaration.
///
/// A context belongs to the thread that made it, its app thread. Everything
/// runs there, except post() and onThisThread(), which any thread may call.
class AppContext {
 public:
  AppContext(const AppContext&) = delete;
  AppContext& operator=(const AppContext&) = delete;

  /// The context in use: the most recently constructed one that is alive.
  /// Throws std::logic_error when there is none; code that may run without a
  /// runtime (objects made on their own in tests, teardown) asks exists() first.
  static AppContext& current();
  static bool exists();
  /// The current context when the calling thread is its app thread, else null
  /// (a decoder or loader thread, or no app at all).
  static AppContext* onThisThread();

  /// Frame ticks per second, at least 1.
  virtual int frameRate() const = 0;
  /// The collaborators; each may be null (no audio, no window, nothing loaded yet).
  virtual Mixer* mixer() const = 0;
  virtual Services* services() const = 0;
  virtual TextEngine* textEngine() const = 0;
  virtual SymbolFactory* symbols() const = 0;

  /// Records a newly created clip subtree whose first-frame scripts are due.
  virtual void queueCreated(std::shared_ptr<Clip> clip) = 0;
  /// Queues `fn` to run on the app thread after the current step. Thread-safe.
  virtual void post(std::function<void()> fn) = 0;
  /// Counts a load whose completion will be posted, until endLoad().
  virtual void beginLoad() = 0;
  virtual void endLoad() = 0;
  /// Adds one line to the transcript of observable effects.
  virtual void recordEffect(const std::string& line) = 0;
  /// Takes a line of the app's log (Log.h sends it here from the app thread);
  /// false when the app has nowhere to put it, and the line goes to the
  /// process's log instead.
  virtual bool appLog(LogLevel level, const std::string& line) = 0;

 protected:
  AppContext();
  virtual ~AppContext();
  /// Stops being current before destruction finishes, for an implementation
  /// whose own teardown must no longer be reached through current().
  void withdraw();

 private:
  const std::thread::id thread_ = std::this_thread::get_id();
};

/// Shorthand for AppContext::current().
inline AppContext& appContext() { return AppContext::current(); }

}  // namespace rt
