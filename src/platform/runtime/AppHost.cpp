#include "platform/runtime/AppHost.h"

#include <algorithm>
#include <future>
#include <mutex>

#include "platform/base/Log.h"
#include "platform/content/Library.h"
#include "platform/display/Stage.h"
#include "platform/runtime/Runtime.h"
#include "platform/services/Services.h"
#include "platform/sound/Mixer.h"
#include "platform/storage/Files.h"
#include "platform/storage/SharedStorage.h"

namespace rt {

namespace {

/// A library read from a pack, or the one line that says why it could not be.
struct LoadedPack {
  std::unique_ptr<Library> library;
  std::string error;
};

std::function<void(const Library&)>& packReadHook() {
  static std::function<void(const Library&)> hook;
  return hook;
}

LoadedPack loadPack(const std::filesystem::path& dir) {
  LoadedPack pack;
  auto library = std::make_unique<Library>();
  try {
    // The rest of the library is read once the first frame is up (launch).
    library->loadStartingWith(dir);
    if (packReadHook()) packReadHook()(*library);
    pack.library = std::move(library);
  } catch (const ContentError& error) {
    pack.error = error.what();
  } catch (const std::exception& error) {
    // Anything else the loader trips over is still a pack that cannot be used.
    pack.error = (dir / "library.json").string() + ": " + error.what();
  }
  return pack;
}

struct Preload {
  std::mutex mutex;
  std::filesystem::path dir;
  std::future<LoadedPack> pack;
};

Preload& preloaded() {
  static Preload slot;
  return slot;
}

/// The pack preloaded for `dir`, or one read now.
LoadedPack takePack(const std::filesystem::path& dir) {
  std::future<LoadedPack> pending;
  {
    Preload& slot = preloaded();
    std::lock_guard lock(slot.mutex);
    if (slot.pack.valid() && slot.dir == dir) pending = std::move(slot.pack);
  }
  return pending.valid() ? pending.get() : loadPack(dir);
}

}  // namespace

void AppHost::whenPackRead(std::function<void(const Library&)> hook) { packReadHook() = std::move(hook); }

void AppHost::preload(const std::filesystem::path& contentDir) {
  Preload& slot = preloaded();
  std::future<LoadedPack> replaced;
  std::lock_guard lock(slot.mutex);
  if (slot.pack.valid() && slot.dir == contentDir) return;
  replaced = std::move(slot.pack);  // a load for another folder: waited for once the slot is unlocked
  slot.dir = contentDir;
  slot.pack = std::async(std::launch::async, [contentDir] { return loadPack(contentDir); });
}

AppHost::AppHost(LaunchOptions options, Services& services, Mixer& mixer, TextEngine* textEngine)
    : options_(std::move(options)), services_(services), mixer_(mixer), textEngine_(textEngine) {
  preload(options_.contentDir);
}

AppHost::~AppHost() { shutdown(); }

DisplayObject* AppHost::root() const {
  if (!runtime_) return nullptr;
  return runtime_->stage().getChildAt(0);
}

bool AppHost::launch() {
  shutdown();
  Files::setAppDirectory(options_.contentDir);
  // An empty data folder means the backend has already chosen the platform's own.
  if (!options_.dataDir.empty()) SharedStorage::setDataDirectory(options_.dataDir);

  LoadedPack pack = takePack(options_.contentDir);
  if (!pack.library) {
    logError(pack.error);
    return false;
  }
  std::unique_ptr<Library> library = std::move(pack.library);
  if (library->rootSymbol().empty() || !library->symbol(library->rootSymbol())) {
    logError((options_.contentDir / "library.json").string() + ": field \"root\": " +
             (library->rootSymbol().empty() ? std::string("no root symbol is named")
                                            : "unknown symbol \"" + library->rootSymbol() + "\""));
    return false;
  }
  library_ = std::move(library);

  runtime_ = std::make_unique<Runtime>();
  runtime_->setLibrary(library_.get());
  runtime_->setMixer(&mixer_);
  runtime_->setServices(&services_);
  runtime_->setTextEngine(textEngine_);
  runtime_->setFrameRate(library_->frameRate());
  runtime_->stage().setSize(library_->stageWidth(), library_->stageHeight());
  library_->setMixerRate(mixer_.sampleRate());
  if (options_.trace) {
    runtime_->setEffectSink([](const std::string& line) { writeProcessLine(line); });
  }
  if (runtimeSetup_) runtimeSetup_(*runtime_);

  // The first frame plays nothing: the recordings it opens decode once it is drawn.
  library_->holdSegmentStarts(true);
  auto root = library_->instantiate(library_->rootSymbol());
  if (!root) {
    logError((options_.contentDir / "library.json").string() + ": symbol \"" + library_->rootSymbol() +
             "\": could not be created");
    shutdown();
    return false;
  }
  runtime_->stage().addChild(root);
  runtime_->flushCreated();
  // A frame after launch, once the first frame is drawn, the recordings it
  // opened start decoding, and the rest of the library is read and checked on
  // its own thread; a pack that holds a mistake stops the app with the line a
  // whole load would have given.
  Runtime* runtime = runtime_.get();
  Library* lib = library_.get();
  runtime_->setTimeout(1000 / std::max(1, library_->frameRate()), [runtime, lib, this] {
    lib->holdSegmentStarts(false);
    if (!lib->readingOnDemand()) return;
    runtime->beginLoad();
    lib->readRest([runtime, lib, this] {
      runtime->post([runtime, lib, this] {
        runtime->endLoad();
        const std::string error = lib->finishReading();
        if (error.empty()) return;
        logError(error);
        services_.exitApp();
      });
    });
  });
  return true;
}

void AppHost::shutdown() {
  // Voices hold sounds of the library and timelines hold its symbols: silence
  // first, then empty the stage while the runtime that clips call back into
  // still exists, and only then let the runtime and the library go.
  mixer_.stopAll();
  // The reading of the rest posts to the runtime: it ends before that goes.
  if (library_) library_->stopReadingOnDemand();
  if (runtime_) {
    runtime_->stage().removeChildren();
    runtime_->stage().setFocus(nullptr);
    runtime_.reset();
  }
  library_.reset();
}

bool AppHost::relaunch() {
  shutdown();
  // The next run reads its storage records from disk, as a fresh process would.
  SharedStorage::resetCache();
  return launch();
}

}  // namespace rt
