// The library's sound assets: decoding or streaming them on demand, preparing
// what a page can play when it is entered, and letting go of what it cannot.
#include <SDL_log.h>

#include <algorithm>
#include <map>

#include "platform/sound/AudioDecoder.h"
#include "platform/display/Clip.h"
#include "platform/display/Container.h"
#include "platform/content/Library.h"
#include "platform/base/AppContext.h"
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
  std::sort(offsets.begin(), offsets.end());
  offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
  offsets.erase(std::remove_if(offsets.begin(), offsets.end(),
                               [&](int64_t o) { return o < 0 || o >= sound.length(); }),
                offsets.end());
  sound.prefetchRegions(std::move(offsets), rate / kSegmentLeadDivisor);
}

// Decoding a recording whole on the app thread costs about 2 ms a second of
// sound, paid again at every page entry; anything longer than a word or two is
// streamed instead, so a page turns at once and its decoder thread fills in the
// starts before a finger can reach them. The compressed size tells the length
// without opening the file.
constexpr std::uintmax_t kStreamAboveBytes = 16 * 1024;

bool worthStreaming(const std::filesystem::path& file) {
  std::error_code error;
  std::uintmax_t bytes = std::filesystem::file_size(file, error);
  return !error && bytes > kStreamAboveBytes;
}

}  // namespace

std::shared_ptr<const Sound> Library::sound(const std::string& name) {
  if (auto it = soundCache_.find(name); it != soundCache_.end()) return it->second;
  const SoundDef* def = soundDef(name);
  std::shared_ptr<Sound> made;
  if (!def) {
    SDL_Log("sound \"%s\": the library has no such sound asset", name.c_str());
  } else if (def->file.empty()) {
    SDL_Log("sound \"%s\": the library gives it no file", name.c_str());
  } else {
    const std::filesystem::path file = dir_ / def->file;
    if (def->stream || worthStreaming(file)) {
      std::shared_ptr<StreamedSound> streamed = StreamedSound::open(file, mixerRate_);
      if (streamed) {
        // A strip asks for its recording when its page builds it: that is the
        // moment to start on the segment starts of every clip laid along it.
        const int fps = std::max(1, AppContext::exists() ? appContext().frameRate() : frameRate_);
        std::vector<int64_t> offsets;
        if (!recordingUsersBuilt_) {
          for (const auto& [symbolName, symbolDef] : symbols_)
            if (!symbolDef.recording.empty()) recordingUsers_[symbolDef.recording].push_back(&symbolDef);
          recordingUsersBuilt_ = true;
        }
        if (auto users = recordingUsers_.find(name); users != recordingUsers_.end())
          for (const SymbolDef* user : users->second) addSegmentStarts(*user, mixerRate_, fps, offsets);
        // An asset plays from its start.
        offsets.push_back(0);
        prefetchStarts(*streamed, std::move(offsets), mixerRate_);
      }
      made = std::move(streamed);
    } else {
      made = decodeSoundFile(file, mixerRate_);
    }
    if (!made) SDL_Log("sound \"%s\" (%s) cannot be played; it stays silent", name.c_str(), def->file.c_str());
  }
  if (made) made->name = name;
  // A failure is kept too, so a page does not decode and report it on every use.
  std::shared_ptr<const Sound> result = made;
  soundCache_[name] = result;
  return result;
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

void Library::trimSoundCache() {
  // What nothing else holds (no clip, sound object or voice) cannot be played
  // without asking for it again; streamed sounds stop their decoder here.
  for (auto it = soundCache_.begin(); it != soundCache_.end();) {
    if (it->second.use_count() <= 1) {
      it = soundCache_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace rt
