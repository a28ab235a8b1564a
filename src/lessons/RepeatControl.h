#pragma once
#include <memory>
#include <string>

#include "lessons/RepeatMode.h"
#include "platform/display/Container.h"
#include "platform/display/Event.h"

namespace rt {
class Shape;
class TextField;
}  // namespace rt

namespace vt {

/// The repeat control beside the loop toggle: two chips, the number of passes
/// (`btnCount`: एक बार, 3 बार, 5 बार, 10 बार, हमेशा) and the silence after each
/// (`btnGap`: none, as long as the segment, twice as long). A tap on a chip,
/// or the R and G keys, steps it to its next choice; the choice is kept and
/// read again at the next start. The app draws it, so a pack needs nothing
/// for it.
///
/// A chip lights while its choice differs from the plain loop. Choosing a
/// number of passes turns loop mode on, since that is what the learner asked
/// for; the loop toggle alone still turns it off and on.
class RepeatControl : public rt::Container {
 public:
  /// The control's instance name on the main screen, and its chips' and labels'.
  static constexpr char kName[] = "mcRepeat";
  static constexpr char kCountButton[] = "btnCount";
  static constexpr char kGapButton[] = "btnGap";
  static constexpr char kCountText[] = "txtCount";
  static constexpr char kGapText[] = "txtGap";

  /// Made with its chips laid out, showing the kept mode.
  static std::shared_ptr<RepeatControl> create();
  ~RepeatControl() override;

  void stepCount();
  void stepGap();
  /// Off on a page with nothing to play: the chips dim and take no tap or key.
  void setEnabled(bool enabled);
  bool enabled() const { return enabled_; }
  /// Shows the mode in force (after it was set by other means).
  void showMode();

  /// Publishes repeatCount and repeatGap for scenarios, to read and to set
  /// as the chips would (kept, and shown on the control if there is one).
  static void publishStatics();

  static std::string countLabel(RepeatMode::Count count);
  static std::string gapLabel(RepeatMode::Gap gap);

 private:
  RepeatControl() = default;
  void build();
  void keyHandler(rt::KeyboardEvent& event);
  bool keyMayStep() const;
  void paintChip(rt::Container& chip, bool lit);

  bool enabled_ = true;
};

}  // namespace vt
