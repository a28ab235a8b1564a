#pragma once
#include <cstdint>
#include <optional>

#include "platform/base/Geometry.h"
#include "platform/runtime/KineticScroller.h"

namespace vt {

/// Keeps the word being heard in view on a scrolled page. When what is lit
/// leaves the window the page is seen through (the highlight went on to a word
/// further down, or back up), the page's scroller eases it back in, as far as
/// the page's ends allow. The learner's own scrolling wins: once a finger or
/// the wheel has moved the page, it stays where they put it until their next tap.
class HeardFollower {
 public:
  /// A tap of the learner: from now on the page follows what is lit again.
  void resume(const rt::KineticScroller& scroller);
  /// Eases `scroller`'s content (a page scrolled up and down) so that `lit`
  /// stands inside `window`, with a margin. Both are in the space of the
  /// content's parent. Does nothing when
  /// nothing is lit, when it is in view already, or when the learner has
  /// scrolled since their last tap. Called each frame.
  void keepInView(rt::KineticScroller& scroller, const rt::Rect& window, const std::optional<rt::Rect>& lit);

 private:
  bool following_ = true;
  std::optional<uint64_t> handMoves_;  ///< the scroller's count when last seen
};

}  // namespace vt
