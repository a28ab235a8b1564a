#pragma once
#include <functional>
#include <string>

#include "catalogue/StripCatalogue.h"
#include "platform/display/Clip.h"

namespace vt {

/// A segmented strip: frame 1 is its idle frame and each end frame the content
/// marks closes one segment. At a stop end the strip stops; at a loop end it
/// stops and, in loop mode, plays again from its repeat label — a sound strip
/// after stopping all sound, an indicator strip without touching anything else.
/// The repeat label is FRAME_STR, unless a tap on a layout that records no label
/// gave the strip one of its own (repeatTapped).
/// The alphabet strip also stops all sound at its idle frame and never repeats.
class SoundStrip : public rt::Clip {
 public:
  explicit SoundStrip(const StripClass& cls);
  void onConstructed() override;
  const StripClass& stripClass() const { return cls_; }

  /// The label a tap started this strip at, for its loop ends to replay in
  /// place of FRAME_STR; "" hands the loop ends back to FRAME_STR. Kept while
  /// all sound stops, so a loop end's own stop of all sound does not lose it.
  void repeatTapped(std::string label) {
    tappedLabel_ = std::move(label);
    replay_ = nullptr;
  }
  /// What the loop ends do in place of a replay of the strip, for a tap whose
  /// sound is not the strip's own (the whole text recited beside a silent
  /// segment): until the next repeatTapped().
  void repeatBy(std::function<void()> replay) { replay_ = std::move(replay); }

 private:
  void idleScript();
  void endScript(int segment);
  const StripClass& cls_;
  std::string tappedLabel_;
  std::function<void()> replay_;
};

/// Registers the strip behaviour for every class of the strip catalogue.
void registerStripClasses();

}  // namespace vt
