#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/content/ClassRegistry.h"
#include "platform/content/WordTimings.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/SymbolDef.h"
#include "platform/display/SymbolFactory.h"

namespace rt {

class Sound;
class StreamedSound;
class Mixer;

/// A sound asset of the library.
struct SoundDef {
  std::string name;
  std::string file;  ///< relative to the pack
  /// Long recordings are streamed instead of decoded whole.
  bool stream = false;
  /// When the recording says each of its words, where the pack says (else empty).
  WordTimings words;
};

/// A content error: names the file, the symbol (if any) and the field.
struct ContentError : std::runtime_error {
  ContentError(std::string file, std::string symbol, std::string field, std::string what);
  std::string file, symbol, field, problem;
};

/// The loaded content pack: symbols, sounds, frame rate and stage size.
/// The library file format is documented in docs/library-format.md.
class Library : public SymbolFactory {
 public:
  Library();
  ~Library() override;
  Library(Library&&) noexcept;
  Library& operator=(Library&&) noexcept;
  static constexpr int kFormatVersion = 1;
  /// The deepest a symbol may hold symbols inside symbols, counting itself.
  /// The display tree is built, drawn and torn down by recursion, and a book
  /// needs few levels (the sample pack uses 7).
  static constexpr int kMaxNesting = 64;
  /// The most display objects one instance of a symbol may build on any
  /// frame. A few kilobytes of library can describe billions of them; the
  /// sample pack's largest symbol builds 646.
  static constexpr uint64_t kMaxInstances = 100000;
  /// The deepest the library file may nest JSON values: room for every
  /// nesting of symbols allowed, far short of what recursion cannot take.
  static constexpr int kMaxJsonDepth = 256;

  /// Reads `dir`/library.json. Throws ContentError naming file, symbol and field.
  void load(const std::filesystem::path& dir);
  /// Parses a library from JSON text (tests); `dir` resolves relative files.
  void loadFromString(const std::string& json, const std::filesystem::path& dir = {});

  /// Reads `dir`/library.json for starting at once: its top-level fields and
  /// sounds, and the symbols the root's first frame builds, down to the
  /// leaves, each checked as load() checks it (throws the same ContentError).
  /// Any other symbol is read from the kept text when first asked for, and
  /// readRest() reads and checks the whole file. A library whose symbols
  /// cannot be cut apart is loaded whole, as by load().
  void loadStartingWith(const std::filesystem::path& dir);
  /// The same from JSON text (tests).
  void loadStartingWithString(std::string json, const std::filesystem::path& dir = {});
  /// Whether symbols are still read as they are asked for.
  bool readingOnDemand() const { return onDemand_ != nullptr; }
  /// Starts reading and checking the whole library, as load() does, on a
  /// thread of its own; `finished` runs on that thread when it is done (or
  /// at once when nothing is left to read). Call finishReading() then, on the
  /// app thread.
  void readRest(std::function<void()> finished);
  /// Takes in what readRest() read (waiting for it if it is still reading)
  /// and stops reading on demand. Returns the content error that the whole
  /// library carries (file, symbol and field), or an empty text.
  std::string finishReading();
  /// Symbols read from the library text so far, top-level and inline
  /// (tests count them: a start that reads what it does not build is slow).
  size_t symbolsRead() const { return symbolsRead_; }

  /// Refuses a symbol whose registered class cannot be built as the symbol's
  /// kind (a button symbol given a class that is a Clip would be built
  /// unconfigured), with a ContentError naming the symbol's "kind" field and
  /// both kinds. Loading runs it with the app's registry before anything is
  /// kept; a library built in code can run it itself.
  void checkClasses(const ClassRegistry& registry = ClassRegistry::instance()) const;

  /// Adds or replaces a symbol made in code (test fixtures). Replace a symbol
  /// only while no instance of it exists: instances refer to its placements.
  void addSymbol(SymbolDef def);
  void addSound(SoundDef def);

  const SymbolDef* symbol(const std::string& name) const;
  const SoundDef* soundDef(const std::string& name) const;
  /// Every symbol: a library read on demand is read whole first.
  const std::map<std::string, SymbolDef>& symbols() const;
  const std::map<std::string, SoundDef>& sounds() const { return sounds_; }

  int frameRate() const { return frameRate_; }
  int stageWidth() const { return stageWidth_; }
  int stageHeight() const { return stageHeight_; }
  /// The symbol the app starts with.
  const std::string& rootSymbol() const { return rootSymbol_; }
  /// The picture files (as the pack names them) that the root symbol shows on
  /// its first frame, its children's first frames included, each once.
  std::vector<std::string> firstFramePictures() const;
  const std::filesystem::path& directory() const { return dir_; }
  /// Sets the folder relative files resolve against (libraries built in code).
  void setDirectory(std::filesystem::path dir) { dir_ = std::move(dir); }

  /// Creates an instance of `symbol` (through the class registry when a class
  /// is registered for it, else the default class of its kind), with its first
  /// frame built down to the leaves. A clip made here gets onConstructed() and
  /// is queued with the runtime for its first-frame scripts; clips made while
  /// building it belong to its queued subtree. Null when the symbol is unknown.
  std::shared_ptr<DisplayObject> instantiate(const std::string& symbol) override;
  template <class T>
  std::shared_ptr<T> create(const std::string& symbol) {
    return std::dynamic_pointer_cast<T>(instantiate(symbol));
  }

  /// The sound of an asset, cached. Returns at once: a short recording is
  /// decoded whole on the decoder thread, a long one (over 16 KB of file, or
  /// marked for streaming) opens on its own thread and streams, and either is
  /// silent until it is ready (see Sound::ready). Null, logged, when the asset
  /// is unknown, has no file or its file is missing; a file that proves not to
  /// be audio gives a sound that stays silent with a length of 0 (logged).
  std::shared_ptr<const Sound> sound(const std::string& name) override;
  /// The sound of an asset if it is cached now (asked for and not trimmed
  /// since), else null; never starts anything.
  std::shared_ptr<const Sound> cachedSound(const std::string& name) const;
  /// Decodes ahead the assets a clip subtree can play, so a tap never waits.
  void preloadFor(const DisplayObject& subtree);
  /// Drops cached sounds nothing else holds any more (no clip, sound object or
  /// voice), but keeps the most recently used of them within a byte budget,
  /// so the pages just left reopen nothing; call it after page changes.
  void trimSoundCache();
  /// The same with a budget of `keptBytes` (0: drop everything unheld).
  void trimSoundCache(size_t keptBytes);
  /// Starts opening (off the app thread) the recordings an instance of
  /// `symbol` standing on `frame` lays along its timelines, down its first-frame
  /// children, so turning to that frame finds them open. Returns at once.
  void prepareSoundsOfFrame(const std::string& symbol, int frame);
  void setMixerRate(int rate) { mixerRate_ = rate; }
  /// While held, the recordings opened for streaming decode none of their
  /// segment starts; letting go starts on them. The app holds them while it
  /// builds and draws its first frame, which plays nothing.
  void holdSegmentStarts(bool hold);

 private:
  struct OnDemand;
  /// Reads `name` (the top-level symbol that holds it, for an inline one) and
  /// what its first frame builds, if not read yet. False when any of it does
  /// not read or cannot be built; the whole reading reports why.
  bool readOnDemand(const std::string& name) const;

 public:
  /// Stops reading on demand and any reading of the rest, without taking in
  /// what it read (a library about to be let go).
  void stopReadingOnDemand();

 private:
  // Symbols read on demand are added while the library is otherwise const:
  // nodes of a map stay where they are, so nothing handed out moves.
  mutable std::map<std::string, SymbolDef> symbols_;
  mutable std::unique_ptr<OnDemand> onDemand_;
  mutable size_t symbolsRead_ = 0;
  std::string readError_;
  std::map<std::string, SoundDef> sounds_;
  struct CachedSound {
    std::shared_ptr<const Sound> sound;
    uint64_t lastUse = 0;
  };
  void collectFrameRecordings(const std::string& symbol, int frame, int depth, std::vector<std::string>& out) const;
  std::map<std::string, CachedSound> soundCache_;
  uint64_t soundUses_ = 0;
  /// The clip symbols each recording is laid along, built on first use.
  std::map<std::string, std::vector<const SymbolDef*>> recordingUsers_;
  bool recordingUsersBuilt_ = false;
  int frameRate_ = 24;
  int stageWidth_ = 750, stageHeight_ = 1334;
  std::string rootSymbol_;
  std::filesystem::path dir_;
  int mixerRate_ = 48000;
  bool holdStarts_ = false;
  std::vector<std::pair<std::shared_ptr<StreamedSound>, std::vector<int64_t>>> heldStarts_;
  // Depth of nested instantiate() calls: only the top of a created subtree is queued.
  int buildDepth_ = 0;
};

}  // namespace rt
