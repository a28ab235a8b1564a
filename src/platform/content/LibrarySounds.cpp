// The library's sound assets: decoding or streaming them on demand, preparing
// what a page can play when it is entered, and letting go of what it cannot.
#include <algorithm>
#include <map>

#include "platform/base/AppContext.h"
#include "platform/base/Log.h"
#include "platform/content/Library.h"
#include "platform/display/Clip.h"
#include "platform/display/Container.h"
#include "platform/sound/DecodingSound.h"
#include "platform/sound/SoundPreparation.h"
#include "platform/sound/StreamedSound.h"

namespace rt {

namespace {

// How much of each segment start of a streamed recording is decoded at page
// entry: enough for the decoder thread to get ahead of a voice started there.
constexpr int kSegmentLeadDivisor = 2;  // half a second

void collectClips(const DisplayObject& object, std::vector<const Clip*>& clips) {
  if (const auto* clip = dynamic_cast<const Clip*>(&object)) clips.push_back(clip);
  if (const Container* container = object.asContainer()) {
    for (const DisplayObjectPtr& child : container->children())
      if (child) collectClips(*child, clips);
  }
}

// The sample offsets where the segments of a clip laid along a recording
// start: its first sound frame and every label, as the timeline plays them.
void addSegmentStarts(const SymbolDef& def, int rate, int fps, std::vector<int64_t>& offsets) {
  auto offsetOf = [&](int frame) { return int64_t(frame - def.recordingFirstFrame) * rate / fps; };
  offsets.push_back(offsetOf(std::max(def.recordingFirstFrame, 1)));
  for (const auto& [label, frame] : def.labels) offsets.push_back(offsetOf(frame));
}

void prefetchStarts(const StreamedSound& sound, std::vector<int64_t> offsets, int rate) {
  // In the order a file reads, so the decoder moves forward through it; the
  // sound itself drops any start past its end once its length is known.
  std::sort(offsets.begin(), offsets.end());
  offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
  offsets.erase(std::remove_if(offsets.begin(), offsets.end(), [](int64_t o) { return o < 0; }), offsets.end());
  sound.prefetchRegions(std::move(offsets), rate / kSegmentLeadDivisor);
}

// Sounds nothing holds stay cached, most recently used first, up to this many
// decoded bytes, so turning back to a page (or to the start screen) opens and
// decodes nothing again. A streamed sound counts what it holds decoded plus
// its decoder; each keeps a thread, so only a few are kept. Measured over a
// tour of the shipped book, a page leaves 1 to 4 MB unheld (a strip's segment
// starts, its words), so 8 MB keeps the page just left and the two or three
// before it; 16 MB kept six to eight, and was a tenth of the process's peak.
constexpr size_t kKeptSoundBytes = 8u << 20;
constexpr size_t kStreamOverheadBytes = 256u << 10;
constexpr int kKeptStreams = 12;

// Decoding a recording whole on the app thread costs about 2 ms a second of
// sound, paid again at every page entry; anything longer than a word or two is
// streamed instead, so a page turns at once and its decoder thread fills in the
// starts before a finger can reach them. The compressed size tells the length
// without opening the file.
constexpr std::uintmax_t kStreamAboveBytes = std::uintmax_t{16} * 1024;

bool worthStreaming(const std::filesystem::path& file) {
  std::error_code error;
  std::uintmax_t bytes = std::filesystem::file_size(file, error);
  return !error && bytes > kStreamAboveBytes;
}

}  // namespace

std::shared_ptr<const Sound> Library::sound(const std::string& name) {
  if (auto it = soundCache_.find(name); it != soundCache_.end()) {
    it->second.lastUse = ++soundUses_;
    // A kept sound asked for again is wanted again: its regions fill in.
    if (const auto* streamed = dynamic_cast<const StreamedSound*>(it->second.sound.get())) streamed->setDormant(false);
    return it->second.sound;
  }
  const SoundDef* def = soundDef(name);
  std::shared_ptr<Sound> made;
  std::error_code error;
  if (!def) {
    logWarning("sound \"" + name + "\": the library has no such sound asset");
  } else if (def->file.empty()) {
    logWarning("sound \"" + name + "\": the library gives it no file");
  } else if (!std::filesystem::is_regular_file(dir_ / def->file, error)) {
    logWarning("sound \"" + name + "\" (" + def->file + "): no such file; it stays silent");
  } else {
    // Opening and decoding happen on other threads: this runs when a page is
    // built, and a page turn must not wait for a codec.
    const std::filesystem::path file = dir_ / def->file;
    if (def->stream || worthStreaming(file)) {
      std::shared_ptr<StreamedSound> streamed = StreamedSound::openLater(file, mixerRate_);
      {
        // A strip asks for its recording when its page builds it: that is the
        // moment to start on the segment starts of every clip laid along it.
        const int fps = std::max(1, AppContext::exists() ? appContext().frameRate() : frameRate_);
        std::vector<int64_t> offsets;
        if (!recordingUsersBuilt_) {
          recordingUsers_.clear();
          for (const auto& [symbolName, symbolDef] : symbols_)
            if (!symbolDef.recording.empty()) recordingUsers_[symbolDef.recording].push_back(&symbolDef);
          // A library still read on demand knows only the symbols read so far.
          recordingUsersBuilt_ = !readingOnDemand();
        }
        if (auto users = recordingUsers_.find(name); users != recordingUsers_.end())
          for (const SymbolDef* user : users->second) addSegmentStarts(*user, mixerRate_, fps, offsets);
        // An asset plays from its start.
        offsets.push_back(0);
        if (holdStarts_) {
          heldStarts_.emplace_back(streamed, std::move(offsets));
        } else {
          prefetchStarts(*streamed, std::move(offsets), mixerRate_);
        }
      }
      made = std::move(streamed);
    } else {
      made = DecodingSound::decodeLater(file, mixerRate_);
    }
  }
  if (made) made->name = name;
  // A failure is kept too, so a page does not look for it and report it on every use.
  std::shared_ptr<const Sound> result = made;
  soundCache_[name] = {result, ++soundUses_};
  return result;
}

std::shared_ptr<const Sound> Library::cachedSound(const std::string& name) const {
  auto it = soundCache_.find(name);
  return it == soundCache_.end() ? nullptr : it->second.sound;
}

void Library::preloadFor(const DisplayObject& subtree) {
  std::vector<const Clip*> clips;
  collectClips(subtree, clips);
  const int fps = std::max(1, AppContext::exists() ? appContext().frameRate() : frameRate_);
  // Segment starts per streamed sound, gathered over every clip that plays it,
  // so two strips sharing one recording keep both their regions.
  std::map<const StreamedSound*, std::vector<int64_t>> starts;
  for (const Clip* clip : clips) {
    const SymbolDef* def = clip->symbol();
    if (!def || def->recording.empty()) continue;
    std::shared_ptr<const Sound> recording = sound(def->recording);  // decoded sounds load here
    const auto* streamed = dynamic_cast<const StreamedSound*>(recording.get());
    if (!streamed) continue;
    addSegmentStarts(*def, mixerRate_, fps, starts[streamed]);
  }
  for (auto& [streamed, offsets] : starts) prefetchStarts(*streamed, std::move(offsets), mixerRate_);
}

void Library::holdSegmentStarts(bool hold) {
  holdStarts_ = hold;
  if (hold) return;
  for (auto& [streamed, offsets] : heldStarts_) prefetchStarts(*streamed, std::move(offsets), mixerRate_);
  heldStarts_.clear();
}

void Library::trimSoundCache() { trimSoundCache(kKeptSoundBytes); }

void Library::trimSoundCache(size_t keptBytes) {
  // What nothing else holds (no clip, sound object or voice) is kept while it
  // was used recently enough to fit the budget; the rest goes, and streamed
  // sounds stop their decoder thread with it. A sound still being prepared
  // goes too: it was asked for by a page already left (or a neighbour no
  // longer beside the page), and what it would decode is not counted yet, so
  // keeping it would let the budget be outgrown behind its back.
  std::vector<std::pair<uint64_t, std::string>> unheld;
  for (auto it = soundCache_.begin(); it != soundCache_.end();) {
    const CachedSound& entry = it->second;
    const bool held = !entry.sound || entry.sound.use_count() > 1;
    if (!held && !entry.sound->ready()) {
      it = soundCache_.erase(it);
      continue;
    }
    if (!held) unheld.emplace_back(entry.lastUse, it->first);
    ++it;
  }
  std::sort(unheld.begin(), unheld.end(), std::greater<>());
  size_t bytes = 0;
  int streams = 0;
  for (const auto& [lastUse, name] : unheld) {
    auto it = soundCache_.find(name);
    const Sound& sound = *it->second.sound;
    const bool streamed = dynamic_cast<const StreamedSound*>(&sound) != nullptr;
    bytes += sound.residentBytes() + (streamed ? kStreamOverheadBytes : 0);
    if (streamed) ++streams;
    if (bytes > keptBytes || (streamed && streams > kKeptStreams)) {
      soundCache_.erase(it);
    } else if (streamed) {
      // Kept at what it holds now: its regions decode no further unless asked for again.
      static_cast<const StreamedSound&>(sound).setDormant(true);
    }
  }
}

void Library::prepareSoundsOfFrame(const std::string& symbolName, int frame) {
  std::vector<std::string> recordings;
  collectFrameRecordings(symbolName, frame, 0, recordings);
  for (const std::string& recording : recordings) sound(recording);
}

void Library::collectFrameRecordings(const std::string& symbolName, int frame, int depth,
                                     std::vector<std::string>& out) const {
  const SymbolDef* def = symbol(symbolName);
  if (!def || depth >= kMaxNesting) return;
  if (!def->recording.empty() && std::find(out.begin(), out.end(), def->recording) == out.end())
    out.push_back(def->recording);
  for (const Placement& placement : def->placements) {
    // Children are built with their first frame, as an instance would be.
    if (frame >= placement.firstFrame && frame <= placement.lastFrame)
      collectFrameRecordings(placement.symbol, 1, depth + 1, out);
  }
}

}  // namespace rt
