#include "lessons/SoundStrip.h"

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

void SoundStrip::endScript(int segment) {
  stop();
  if (segmentEndsInStop(cls_, segment) || !RootStatics::LOOPING) return;
  if (cls_.kind == StripKind::Sound) RootStatics::stopAllSound();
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
