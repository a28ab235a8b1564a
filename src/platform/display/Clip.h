#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Container.h"
#include "platform/sound/Mixer.h"

namespace rt {

struct SymbolDef;
struct Placement;
class SymbolFactory;

/// A container with a timeline (frames numbered from 1), frame labels, frame
/// scripts, children placed on spans of frames and, optionally, a recording
/// laid along its frames.
///
/// Rules (pinned by tests):
/// - A playing clip advances one frame per tick and wraps from its last frame to 1.
///   A one-frame clip never advances.
/// - A go-to to a label the clip does not carry leaves the clip where it is; a
///   frame number outside 1..totalFrames is clamped. A go-to to the current frame
///   does not enter it again (no script, no rebuild), it only sets playing/stopped.
/// - Entering a frame: children whose span covers it stay the same instance,
///   the others are removed, children whose span starts are created with their
///   whole first-frame display list; then this clip's script for the frame runs
///   synchronously. The new children's first-frame scripts run when the current
///   handler returns (Runtime::flushCreated).
/// - Sound: play()/gotoAndPlay() start the recording at the playhead's frame;
///   stop()/gotoAndStop() silence it; the mixer's stop-all silences it without
///   stopping the playhead. A gotoAndPlay starts the voice after the target
///   frame's script ran, and only if that script issued no later command.
/// - A clip that is sent to another frame before its first-frame script ran
///   has that script dropped: the frame it arrived on ran its own.
class Clip : public Container {
 public:
  using FrameScript = std::function<void()>;

  Clip();
  ~Clip() override;

  int currentFrame() const { return currentFrame_; }
  int totalFrames() const { return totalFrames_; }
  /// The label standing on the current frame, or "".
  std::string currentLabel() const;
  /// The frame a label stands on, or 0 when the clip does not carry it.
  int frameOfLabel(const std::string& label) const;
  bool hasLabel(const std::string& label) const { return frameOfLabel(label) != 0; }
  bool isPlaying() const { return playing_; }

  void play();
  void stop();
  void gotoAndStop(int frame);
  void gotoAndStop(const std::string& label);
  void gotoAndPlay(int frame);
  void gotoAndPlay(const std::string& label);

  /// Registers the script of a frame (replacing an earlier one for that frame).
  /// It runs each time the frame is entered, also by a go-to, never re-entrantly.
  void addFrameScript(int frame, FrameScript script);

  /// Called once when the symbol's first frame has been built (children exist),
  /// before the first-frame script is queued: the place for a class's set-up
  /// that needs its named children.
  virtual void onConstructed() {}

  Clip* asClip() override { return this; }

  /// Runs one tick of the timeline: advance if playing. Used by the runtime.
  void advanceTimeline();
  /// Whether this clip's first-frame script has run (or was not due).
  bool firstFrameScriptDone() const { return firstFrameDone_; }
  /// Runs the first-frame script now if it has not run yet. Used by the runtime.
  void runFirstFrameScript();

  // --- recordings laid along the timeline ---
  bool hasRecording() const { return recording_ != nullptr; }
  /// Whether the timeline recording has a voice in the mixer now.
  bool recordingActive() const;
  Channel recordingChannel() const { return recordingChannel_; }

  // --- binding to content; used by the library loader (and tests lay recordings directly) ---
  /// Makes this clip an instance of `def` and builds frame 1. Does not run scripts.
  void bindSymbol(const SymbolDef* def, SymbolFactory* library);
  /// Lays a recording along the frames, starting at `firstFrame`.
  void setRecording(std::shared_ptr<const Sound> sound, int firstFrame);
  const SymbolDef* symbol() const { return def_; }

 private:
  void enterFrame(int frame, bool play);
  void gotoFrame(int frame, bool play);
  void rebuildChildren(int frame);
  void linkMasks(int frame);
  /// The live instance of placement `index` that is still this clip's child, or null.
  DisplayObject* slotChild(size_t index) const;
  void runScript(int frame);
  void startRecording();
  void stopRecording();

  const SymbolDef* def_ = nullptr;
  SymbolFactory* library_ = nullptr;
  int totalFrames_ = 1;
  int currentFrame_ = 1;
  bool playing_ = true;
  bool firstFrameDone_ = false;
  std::vector<std::pair<std::string, int>> labels_;
  std::map<int, FrameScript> scripts_;
  std::map<int, int> scriptDepth_;  // guards re-entrant runs of the same frame's script
  // Timeline children by the index of the placement that made them. `made`
  // stays set for the rest of the span even when code removed the instance,
  // so a span makes one instance per arrival.
  struct TimelineSlot {
    bool made = false;
    std::weak_ptr<DisplayObject> object;
  };
  std::vector<TimelineSlot> timelineChildren_;
  bool hasMasks_ = false;
  std::shared_ptr<const Sound> recording_;
  int recordingFirstFrame_ = 1;
  Channel recordingChannel_;
  // Bumped by every play/stop/go-to, so a command can tell whether a script it
  // ran issued a later one (the last command wins).
  uint64_t commandSerial_ = 0;
};

using ClipPtr = std::shared_ptr<Clip>;

}  // namespace rt
