#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace rt {

class Library;
class Mixer;
class Runtime;
class Services;
class TextEngine;
class DisplayObject;

/// What a launch needs to know, from the command line.
struct LaunchOptions {
  std::filesystem::path contentDir = "content";
  std::filesystem::path dataDir;  ///< empty: the platform's per-user data folder
  bool trace = false;             ///< effect lines also go to the debug log
};

/// The start of the app shared by both backends: loads the content pack, wires
/// the runtime to its collaborators, creates the root symbol on the stage and
/// runs its construction and first-frame scripts. The backend owns the loop.
class AppHost {
 public:
  /// Starts reading the pack (preload()), so that whatever the backend sets
  /// up before launch() happens while the library is read.
  AppHost(LaunchOptions options, Services& services, Mixer& mixer, TextEngine* textEngine);
  ~AppHost();

  /// Starts reading `contentDir`'s library on another thread and returns at
  /// once; the next launch() of any host on that folder takes the result (or
  /// its error) instead of reading it again. A backend calls it first thing,
  /// so the window, renderer, audio device and fonts are made meanwhile.
  static void preload(const std::filesystem::path& contentDir);
  /// Runs on the thread that read a pack, with each library read without
  /// error, before launch() takes it: work that needs the library and may go
  /// on beside the backend's set-up (the start screen's pictures decoded).
  /// Set once, before the first preload.
  static void whenPackRead(std::function<void(const Library&)> hook);

  /// Loads the pack and creates the root. Returns false (after printing one
  /// line naming file, symbol and field to stderr) when the pack cannot be used.
  bool launch();
  /// Tears the app down (stage emptied, timers and tweens dropped, sound
  /// stopped, storage cache forgotten) and launches again with the same data folder.
  bool relaunch();

  /// Called with every runtime this host creates, once it is wired to the
  /// library, mixer, services and text engine and before the root symbol is
  /// created, so effects of the root's construction already reach a sink the
  /// caller installs here. Replaces an earlier hook.
  void setRuntimeSetup(std::function<void(Runtime&)> setup) { runtimeSetup_ = std::move(setup); }

  /// Whether a launch succeeded and its runtime is alive.
  bool launched() const { return runtime_ != nullptr; }
  /// Tears the app down without launching again (the end of a run). Safe to call twice.
  void shutdown();

  Runtime& runtime() { return *runtime_; }
  Library& library() { return *library_; }
  DisplayObject* root() const;
  const LaunchOptions& options() const { return options_; }

 private:
  LaunchOptions options_;
  Services& services_;
  Mixer& mixer_;
  TextEngine* textEngine_;
  std::unique_ptr<Library> library_;
  std::unique_ptr<Runtime> runtime_;
  std::function<void(Runtime&)> runtimeSetup_;
};

}  // namespace rt
