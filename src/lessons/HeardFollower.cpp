#include "lessons/HeardFollower.h"

#include <cmath>

namespace vt {

namespace {
// Room left between the lit word and the window's edge, so the ring around it
// is not cut and the next line shows.
constexpr double kMargin = 24;
// Less than this out of view is not worth a move.
constexpr double kSlack = 0.5;
}  // namespace

void HeardFollower::resume(const rt::KineticScroller& scroller) {
  following_ = true;
  handMoves_ = scroller.handMoves();
}

void HeardFollower::keepInView(rt::KineticScroller& scroller, const rt::Rect& window,
                               const std::optional<rt::Rect>& lit) {
  const uint64_t moves = scroller.handMoves();
  if (!handMoves_) handMoves_ = moves;
  if (moves != *handMoves_) {
    handMoves_ = moves;
    following_ = false;
  }
  if (!following_ || !lit || lit->empty() || scroller.dragging()) return;
  const double top = window.y + kMargin;
  const double bottom = window.bottom() - kMargin;
  double shift = 0;
  // A lit block taller than the window shows from its start.
  if (lit->y < top || lit->height > bottom - top)
    shift = top - lit->y;
  else if (lit->bottom() > bottom)
    shift = bottom - lit->bottom();
  if (std::abs(shift) < kSlack) return;
  scroller.scrollTo(scroller.position() + shift);
}

}  // namespace vt
