#pragma once
#include <cstdint>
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
///
/// The repeat mode (RepeatMode) sets how many passes a loop ends after and the
/// silence before each replay, in the recording's time at any speed. Through
/// that silence the strip stands stopped on the end frame it reached, so the
/// word's ring stays on; stopping all sound, a new start of the strip, or
/// moving it ends the wait at once. An indicator waits by itself and gives way
/// only when it is started again or moved, as stopping all sound leaves it be.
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
    freshStart();
  }
  /// What the loop ends do in place of a replay of the strip, for a tap whose
  /// sound is not the strip's own (the whole text recited beside a silent
  /// segment): until the next repeatTapped().
  void repeatBy(std::function<void()> replay) { replay_ = std::move(replay); }

  /// Whether the strip stands in the silence between two passes now.
  bool inGap() const;
  /// Passes heard since the strip was last started, the one under way included.
  int passesHeard() const { return passes_; }

 private:
  void idleScript();
  void endScript(int segment);
  /// Counts passes from zero again and drops a pending gap.
  void freshStart();
  /// How many frames `segment` is heard for: from its first frame to its end frame.
  int segmentFrames(int segment) const;
  void waitGap(int segment);
  void replay();
  const StripClass& cls_;
  std::string tappedLabel_;
  std::function<void()> replay_;
  int passes_ = 0;
  /// The count of stopAllSound after this strip's own last replay.
  uint64_t replayedAt_ = 0;
  /// A pending gap: its number (0 for none), the frame it stands on and the stop count then.
  uint64_t gap_ = 0, gapSerial_ = 0;
  int gapFrame_ = 0;
  uint64_t gapStops_ = 0;
};

/// Registers the strip behaviour for every class of the strip catalogue.
void registerStripClasses();

}  // namespace vt
