#pragma once
#include <functional>
#include <memory>

#include "platform/display/Container.h"
#include "platform/display/Event.h"
#include "platform/voice/VoiceComparison.h"

namespace vt {

/// The learner's attempt beside the reciter's, over the foot of the page: the
/// loudness of each, the attempt drawn warped onto the reciter's time so each
/// word stands over the same stretch in both, a note under each word (as
/// long, longer or shorter, quieter, where the two part most), and a line that
/// says what is compared and that nothing is marked right or wrong. A tap on
/// "again" plays both once more; the cross closes it.
class ComparisonView : public rt::Container {
 public:
  static constexpr char kName[] = "mcCompare";

  ComparisonView(std::shared_ptr<const rt::VoiceComparison> comparison, std::function<void()> onAgain,
                 std::function<void()> onClose);
  /// Forgets its callbacks, for when the record button that made it goes.
  void detach() {
    onAgain_ = nullptr;
    onClose_ = nullptr;
  }

 private:
  void drawContours(const rt::VoiceComparison& c);
  void drawNotes(const rt::VoiceComparison& c);

  std::shared_ptr<const rt::VoiceComparison> comparison_;
  std::function<void()> onAgain_, onClose_;
};

}  // namespace vt
