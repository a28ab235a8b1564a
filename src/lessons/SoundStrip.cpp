#include "lessons/SoundStrip.h"

#include <cmath>

#include "lessons/RepeatMode.h"
#include "platform/base/Log.h"
#include "platform/content/SoundAsset.h"
#include "platform/runtime/Runtime.h"

#include "platform/content/Library.h"
#include "shared/RootStatics.h"

namespace vt {

namespace {
struct RegisterAll {
  RegisterAll() { registerStripClasses(); }
} registerAll;
}  // namespace

void registerStripClasses() {
  for (const StripClass& cls : stripCatalogue()) {
    const StripClass* c = &cls;
    rt::ClassRegistry::instance().add(std::string(cls.name), [c] { return std::make_shared<SoundStrip>(*c); });
  }
}

SoundStrip::SoundStrip(const StripClass& cls) : cls_(cls) {
  addFrameScript(1, [this] { idleScript(); });
}

void SoundStrip::onConstructed() {
  // The content places the end frames; the catalogue says which segments stop.
  if (!symbol()) return;
  const auto& ends = symbol()->scriptFrames;
  for (size_t i = 0; i < ends.size(); ++i) {
    int segment = static_cast<int>(i) + 1;
    addFrameScript(ends[i], [this, segment] { endScript(segment); });
  }
}

void SoundStrip::idleScript() {
  stop();
  if (cls_.kind == StripKind::Alphabet) RootStatics::stopAllSound();
}

void SoundStrip::freshStart() {
  passes_ = 0;
  gap_ = 0;
  replayedAt_ = RootStatics::soundStops;
}

bool SoundStrip::inGap() const {
  if (!gap_ || isPlaying() || currentFrame() != gapFrame_) return false;
  return cls_.kind != StripKind::Sound || gapStops_ == RootStatics::soundStops;
}

int SoundStrip::segmentFrames(int segment) const {
  if (!symbol()) return 0;
  const auto& ends = symbol()->scriptFrames;
  if (segment < 1 || segment > static_cast<int>(ends.size())) return 0;
  // Heard from the frame after the previous end up to the arrival at its own.
  const int first = (segment > 1 ? ends[segment - 2] : 1) + 1;
  return ends[segment - 1] - first;
}

void SoundStrip::endScript(int segment) {
  stop();
  gap_ = 0;
  if (segmentEndsInStop(cls_, segment) || !RootStatics::LOOPING || RepeatMode::held) return;
  // A sound strip is started only after all sound stopped, so a stop since
  // its own last replay means this pass began a new run of repeats.
  if (cls_.kind == StripKind::Sound && replayedAt_ != RootStatics::soundStops) passes_ = 0;
  ++passes_;
  const int wanted = RepeatMode::passes(RepeatMode::count);
  if (wanted && passes_ >= wanted) {
    rt::logDebug(name + ": the repeat ends after " + std::to_string(passes_) + " passes");
    return;
  }
  if (RepeatMode::gapFactor(RepeatMode::gap) > 0) {
    waitGap(segment);
    return;
  }
  replay();
}

void SoundStrip::waitGap(int segment) {
  if (cls_.kind == StripKind::Sound) {
    // Silence, not a reset: the strip keeps its frame and so its word's ring.
    if (!RootStatics::SndChannel.idle()) rt::stopChannel(RootStatics::SndChannel);
    rt::stopAllSounds();
  }
  // The gap is the recording's time, so a slowed voice gets a slowed gap.
  const double seconds = static_cast<double>(segmentFrames(segment)) * RepeatMode::gapFactor(RepeatMode::gap) /
                         rt::runtime().frameRate() / rt::runtime().playbackSpeed();
  gap_ = ++gapSerial_;
  gapFrame_ = currentFrame();
  gapStops_ = RootStatics::soundStops;
  std::weak_ptr<rt::DisplayObject> self = weak_from_this();
  const uint64_t serial = gap_;
  rt::runtime().setTimeout(std::llround(seconds * 1000.0), [self, serial] {
    auto strip = std::dynamic_pointer_cast<SoundStrip>(self.lock());
    if (!strip || strip->gap_ != serial) return;
    const bool waiting = strip->inGap();
    strip->gap_ = 0;
    rt::DisplayObject::markChanged();
    if (waiting && RootStatics::LOOPING) strip->replay();
  });
}

void SoundStrip::replay() {
  if (cls_.kind == StripKind::Sound) RootStatics::stopAllSound();
  replayedAt_ = RootStatics::soundStops;
  if (replay_) {
    // Held apart: the replay sets the strip going again, and may set a new one.
    std::function<void()> replay = replay_;
    replay();
    return;
  }
  // stopAllSound may have sent this very strip to its idle frame; the replay wins.
  gotoAndPlay(tappedLabel_.empty() ? RootStatics::FRAME_STR : tappedLabel_);
}

}  // namespace vt
