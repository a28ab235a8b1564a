#include "platform/display/Clip.h"

#include <algorithm>

#include "platform/base/AppContext.h"
#include "platform/display/Stage.h"
#include "platform/display/SymbolDef.h"
#include "platform/display/SymbolFactory.h"

namespace rt {

Clip::Clip() = default;

Clip::~Clip() {
  if (AppContext::exists()) stopRecording();
}

std::string Clip::currentLabel() const {
  for (const auto& [label, frame] : labels_) {
    if (frame == currentFrame_) return label;
  }
  return {};
}

int Clip::frameOfLabel(const std::string& label) const {
  for (const auto& [name, frame] : labels_) {
    if (name == label) return std::clamp(frame, 1, totalFrames_);
  }
  return 0;
}

void Clip::play() {
  ++commandSerial_;
  playing_ = true;
  if (!recordingActive()) startRecording();
}

void Clip::stop() {
  ++commandSerial_;
  playing_ = false;
  stopRecording();
}

void Clip::gotoAndStop(int frame) { gotoFrame(frame, false); }

void Clip::gotoAndPlay(int frame) { gotoFrame(frame, true); }

void Clip::gotoAndStop(const std::string& label) {
  // A label the clip does not carry leaves it where it is, playing or not.
  if (int frame = frameOfLabel(label)) gotoFrame(frame, false);
}

void Clip::gotoAndPlay(const std::string& label) {
  if (int frame = frameOfLabel(label)) gotoFrame(frame, true);
}

void Clip::gotoFrame(int frame, bool play) {
  auto self = weak_from_this().lock();
  frame = std::clamp(frame, 1, totalFrames_);
  uint64_t serial = ++commandSerial_;
  if (frame == currentFrame_) {
    // Standing on it already: no second arrival, only the play state changes.
    playing_ = play;
    if (!play) {
      stopRecording();
    } else if (!recordingActive()) {
      startRecording();
    }
    return;
  }
  stopRecording();
  enterFrame(frame, play);
  // The script of the frame may have moved the clip again; then its command
  // stands and this one starts no sound.
  if (play && serial == commandSerial_) startRecording();
}

void Clip::enterFrame(int frame, bool play) {
  currentFrame_ = frame;
  playing_ = play;
  // Whatever frame the clip arrives on, its own script runs now, so a pending
  // first-frame script would only undo what the go-to did.
  firstFrameDone_ = true;
  // Only children that come or go change the picture, and they mark it
  // themselves: a strip playing over the same children draws nothing.
  rebuildChildren(frame);
  runScript(frame);
}

void Clip::advanceTimeline() {
  if (!playing_ || totalFrames_ <= 1) return;
  auto self = weak_from_this().lock();
  int next = currentFrame_ >= totalFrames_ ? 1 : currentFrame_ + 1;
  enterFrame(next, true);
}

void Clip::addFrameScript(int frame, FrameScript script) {
  if (script) {
    scripts_[frame] = std::move(script);
  } else {
    scripts_.erase(frame);
  }
}

void Clip::runScript(int frame) {
  auto it = scripts_.find(frame);
  if (it == scripts_.end()) return;
  int& depth = scriptDepth_[frame];
  if (depth > 0) return;  // never re-entrantly: the running pass is that arrival's
  // A copy, so the script may replace itself while it runs.
  FrameScript script = it->second;
  auto self = weak_from_this().lock();
  struct Running {
    int& depth;
    explicit Running(int& d) : depth(d) { ++depth; }
    ~Running() { --depth; }
  } running(depth);  // std::map keeps the reference valid while scripts add frames
  script();
  // A script may set any field directly, which nothing else would notice.
  markChanged();
}

void Clip::runFirstFrameScript() {
  if (firstFrameDone_) return;
  firstFrameDone_ = true;
  auto self = weak_from_this().lock();
  runScript(currentFrame_);
}

bool Clip::recordingActive() const {
  if (!recording_ || recordingChannel_.idle() || !AppContext::exists()) return false;
  Mixer* mixer = appContext().mixer();
  return mixer && mixer->isPlaying(recordingChannel_);
}

void Clip::startRecording() {
  if (!recording_ || !AppContext::exists()) return;
  AppContext& rt = appContext();
  Mixer* mixer = rt.mixer();
  if (!mixer) return;
  int fps = std::max(1, rt.frameRate());
  int64_t offset = static_cast<int64_t>(currentFrame_ - recordingFirstFrame_) * mixer->sampleRate() / fps;
  if (offset < 0 || offset >= recording_->length()) return;
  stopRecording();
  std::string path = Stage::pathOf(this);
  recordingChannel_ = mixer->play(recording_, offset, path);
  std::string label = currentLabel();
  // The root's own path is empty; effect lines name it "/" as scenarios do.
  rt.recordEffect("strip " + (path.empty() ? std::string("/") : path) + " " +
                  (label.empty() ? std::to_string(currentFrame_) : label));
}

void Clip::stopRecording() {
  if (recordingChannel_.idle()) return;
  if (AppContext::exists()) {
    if (Mixer* mixer = appContext().mixer()) mixer->stop(recordingChannel_);
  }
  recordingChannel_ = {};
}

void Clip::setRecording(std::shared_ptr<const Sound> sound, int firstFrame) {
  stopRecording();
  recording_ = std::move(sound);
  recordingFirstFrame_ = firstFrame;
}

void Clip::bindSymbol(const SymbolDef* def, SymbolFactory* library) {
  for (size_t i = 0; i < timelineChildren_.size(); ++i) {
    if (DisplayObject* c = slotChild(i)) removeChild(c);
  }
  timelineChildren_.clear();
  def_ = def;
  library_ = library;
  if (!def) return;
  totalFrames_ = std::max(1, def->frames);
  labels_ = def->labels;
  currentFrame_ = 1;
  timelineChildren_.resize(def->placements.size());
  hasMasks_ =
      std::any_of(def->placements.begin(), def->placements.end(), [](const Placement& p) { return !p.mask.empty(); });
  if (!def->recording.empty() && library) {
    if (auto sound = library->sound(def->recording)) setRecording(std::move(sound), def->recordingFirstFrame);
  }
  rebuildChildren(1);
  markChanged();
}

DisplayObject* Clip::slotChild(size_t index) const {
  const TimelineSlot& slot = timelineChildren_[index];
  if (!slot.made) return nullptr;
  std::shared_ptr<DisplayObject> c = slot.object.lock();
  // While it is our child, the tree's own reference keeps it alive after `c` goes.
  return c && c->parent() == this ? c.get() : nullptr;
}

void Clip::rebuildChildren(int frame) {
  if (!def_ || !library_) return;
  const std::vector<Placement>& placements = def_->placements;
  auto covers = [frame](const Placement& p) { return frame >= p.firstFrame && frame <= p.lastFrame; };

  // Decide who stays before anything is made, so the new frame is never half
  // built: first the instances whose span ends leave...
  bool anyArrival = false;
  for (size_t i = 0; i < placements.size(); ++i) {
    TimelineSlot& slot = timelineChildren_[i];
    if (covers(placements[i])) {
      anyArrival = anyArrival || !slot.made;
      continue;
    }
    if (!slot.made) continue;
    if (DisplayObject* c = slotChild(i)) removeChild(c);
    slot = {};
  }
  // ...then the ones whose span starts are made, each with its whole first
  // frame, between their placement neighbours and below what code added on top.
  if (anyArrival) {
    for (size_t i = 0; i < placements.size(); ++i) {
      const Placement& p = placements[i];
      if (!covers(p) || timelineChildren_[i].made) continue;
      std::shared_ptr<DisplayObject> obj = library_->instantiate(p.symbol);
      timelineChildren_[i].made = true;
      timelineChildren_[i].object = obj;
      if (!obj) continue;
      obj->name = p.name;
      obj->x = p.transform.x;
      obj->y = p.transform.y;
      obj->scaleX = p.transform.scaleX;
      obj->scaleY = p.transform.scaleY;
      obj->alpha = p.alpha;
      obj->visible = p.visible;
      int position = 0;
      for (size_t j = i; j-- > 0;) {
        if (DisplayObject* below = slotChild(j)) {
          position = getChildIndex(below) + 1;
          break;
        }
      }
      addChildAt(obj, position);
    }
  }
  if (hasMasks_) linkMasks(frame);
}

void Clip::linkMasks(int frame) {
  const std::vector<Placement>& placements = def_->placements;
  auto covers = [frame](const Placement& p) { return frame >= p.firstFrame && frame <= p.lastFrame; };
  for (size_t i = 0; i < placements.size(); ++i) {
    const Placement& p = placements[i];
    if (p.mask.empty() || !covers(p)) continue;
    DisplayObject* masked = slotChild(i);
    if (!masked) continue;
    std::shared_ptr<DisplayObject> mask;
    for (size_t j = 0; j < placements.size() && !mask; ++j) {
      const Placement& q = placements[j];
      if (j == i || q.name != p.mask || !covers(q)) continue;
      if (DisplayObject* m = slotChild(j)) mask = m->shared_from_this();
    }
    if (masked->mask() != mask.get()) masked->setMask(mask);
  }
}

}  // namespace rt
