#pragma once
#include "catalogue/StripCatalogue.h"
#include "platform/display/Clip.h"

namespace vt {

/// A segmented strip: frame 1 is its idle frame and each end frame the content
/// marks closes one segment. At a stop end the strip stops; at a loop end it
/// stops and, in loop mode, plays again from FRAME_STR — a sound strip after
/// stopping all sound, an indicator strip without touching anything else.
/// The alphabet strip also stops all sound at its idle frame and never repeats.
class SoundStrip : public rt::Clip {
 public:
  explicit SoundStrip(const StripClass& cls);
  void onConstructed() override;
  const StripClass& stripClass() const { return cls_; }

 private:
  void idleScript();
  void endScript(int segment);
  const StripClass& cls_;
};

/// Registers the strip behaviour for every class of the strip catalogue.
void registerStripClasses();

}  // namespace vt
