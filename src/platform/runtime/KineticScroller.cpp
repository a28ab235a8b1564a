#include "platform/runtime/KineticScroller.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>

#include "platform/display/DisplayObject.h"
#include "platform/runtime/Runtime.h"

namespace rt {

namespace {

// The release glide decays the finger's speed by this factor every
// millisecond: the "normal" deceleration rate of common touch scroll views.
// Speed after t ms is v0 * r^t, so the distance still to go at speed v is
// v / -ln(r) (about 500 ms worth of the current speed).
constexpr double kDecelerationPerMs = 0.998;
// Finger speed is measured over the moves of this last stretch before the release.
constexpr int64_t kVelocityWindowMs = 100;
// Slower than this (units per ms) a release is a lift, not a fling.
constexpr double kMinFlingSpeed = 0.02;
// A glide ends when less than this is left to travel.
constexpr double kRestDistance = 0.5;

}  // namespace

struct KineticScroller::Impl {
  /// Everything the runtime's ticker reaches. The ticker holds it weakly, so a
  /// scroller that outlives its runtime, or the reverse, never touches freed state.
  struct State {
    std::weak_ptr<DisplayObject> content;
    Orientation orientation = Orientation::Vertical;
    double windowWidth = 0, windowHeight = 0;
    Ease ease = Ease::ExponentialOut;
    double moveSeconds = 0.5;
    double hold = 0;
    bool stickToEdges = false;

    // The finger.
    bool pressed = false;
    bool following = false;  ///< the finger passed the hold distance
    double pressAxis = 0;
    double rawStart = 0;  ///< the content's undamped position at the press
    struct Sample {
      int64_t ms;
      double axis;
    };
    std::deque<Sample> samples;

    // What the content does without the finger.
    enum class Motion { None, Glide, Ease } motion = Motion::None;
    int64_t motionStart = 0;
    double from = 0, to = 0;
    double velocity = 0;  ///< units per ms at the start of a glide

    /// The last position given to any content, so a new content can start its
    /// move to the start position from where the previous one was left.
    std::optional<double> lastPosition;
    bool newContent = false;  ///< the content was replaced since the scroller last placed one
    uint64_t handMoves = 0;   ///< moves made by a finger or the wheel

    DisplayObject* object() const { return content.lock().get(); }
    bool vertical() const { return orientation == Orientation::Vertical; }
    double axisOf(Point p) const { return vertical() ? p.y : p.x; }

    double window() const { return vertical() ? windowHeight : windowWidth; }
    double extent() const {
      DisplayObject* c = object();
      if (!c) return 0;
      // The bounds in the parent's space: the content's own scale counts, its place does not.
      Rect r = c->localBounds();
      return vertical() ? r.height * std::abs(c->scaleY) : r.width * std::abs(c->scaleX);
    }
    double travel() const { return std::max(0.0, extent() - window()); }

    double position() const {
      DisplayObject* c = object();
      if (!c) return lastPosition.value_or(0);
      return vertical() ? c->y : c->x;
    }
    void place(double value) {
      DisplayObject* c = object();
      if (!c) return;
      (vertical() ? c->y : c->x) = value;
      lastPosition = value;
      newContent = false;
      DisplayObject::markChanged();
    }

    /// Past an end the content moves half as far as the finger.
    double damped(double raw, double minimum) const {
      if (stickToEdges) return std::clamp(raw, minimum, 0.0);
      if (raw > 0) return raw / 2;
      if (raw < minimum) return minimum + (raw - minimum) / 2;
      return raw;
    }
    /// The inverse of damped(), so a finger catching a content past an end
    /// picks it up where it is instead of making it jump.
    static double undamped(double pos, double minimum) {
      if (pos > 0) return pos * 2;
      if (pos < minimum) return minimum + (pos - minimum) * 2;
      return pos;
    }

    void startEase(double target, int64_t now) {
      double here = position();
      if (here == target) {
        motion = Motion::None;
        return;
      }
      if (moveSeconds <= 0) {
        place(target);
        motion = Motion::None;
        return;
      }
      motion = Motion::Ease;
      motionStart = now;
      from = here;
      to = target;
    }

    /// Brings a content that lies past an end back to it.
    bool settleIfOutside(int64_t now) {
      double minimum = -travel();
      double here = position();
      if (here > 0 || here < minimum) {
        startEase(std::clamp(here, minimum, 0.0), now);
        return true;
      }
      return false;
    }

    double fingerVelocity(int64_t now) {
      while (!samples.empty() && samples.front().ms < now - kVelocityWindowMs) samples.pop_front();
      if (samples.size() < 2) return 0;
      const Sample& first = samples.front();
      const Sample& last = samples.back();
      if (last.ms <= first.ms) return 0;
      return (last.axis - first.axis) / double(last.ms - first.ms);
    }

    bool wheel(double units) {
      if (!object() || units == 0) return false;
      const double here = position();
      const double target = std::clamp(here - units, -travel(), 0.0);
      if (target == here) return false;
      motion = Motion::None;
      place(target);
      ++handMoves;
      if (pressed) {
        // The finger keeps its offset from the content: a drag that goes on
        // moves it from here, as if it had been pressed where it now is.
        const double moved = following && !samples.empty() ? samples.back().axis - pressAxis : 0;
        rawStart = target - moved;
      }
      return true;
    }

    void update(int64_t now) {
      if (pressed || motion == Motion::None) return;
      if (!object()) {
        motion = Motion::None;
        return;
      }
      const double elapsed = double(now - motionStart);
      if (motion == Motion::Ease) {
        const double t = elapsed / (moveSeconds * 1000.0);
        if (t >= 1) {
          place(to);
          motion = Motion::None;
          // The content may have shrunk while it moved.
          settleIfOutside(now);
          return;
        }
        place(from + (to - from) * applyEase(ease, t));
        return;
      }
      // Glide: position(t) = from + v0 (r^t - 1) / ln r.
      const double lnR = std::log(kDecelerationPerMs);
      const double decay = std::pow(kDecelerationPerMs, elapsed);
      const double remaining = velocity * decay / -lnR;
      if (std::abs(remaining) < kRestDistance) {
        place(to);
        motion = Motion::None;
        settleIfOutside(now);
        return;
      }
      place(from + velocity * (decay - 1) / lnR);
      const double minimum = -travel();
      if (position() > 0 || position() < minimum) {
        // The content shrank under the glide.
        motion = Motion::None;
        settleIfOutside(now);
      }
    }
  };

  std::shared_ptr<State> state = std::make_shared<State>();
  Runtime* runtime = nullptr;
  uint64_t ticker = 0;
  uint64_t wheelScroller = 0;

  int64_t now() const { return Runtime::exists() ? Runtime::current().now() : 0; }

  /// The ticker is registered with the runtime that exists when one is first needed.
  void ensureTicker() {
    if (runtime || !Runtime::exists()) return;
    runtime = &Runtime::current();
    std::weak_ptr<State> weak = state;
    // At rest, with no finger on it, a scroller needs no ticks; a press or a
    // release that starts a move comes as input, which wakes the ticks.
    ticker = runtime->addTicker(
        [weak](int64_t nowMs) {
          if (auto s = weak.lock()) s->update(nowMs);
        },
        [weak] {
          auto s = weak.lock();
          return s && (s->pressed || s->motion != State::Motion::None);
        });
    wheelScroller = runtime->addWheelScroller([weak](const DisplayObject* over, double dx, double dy) {
      auto s = weak.lock();
      if (!s || !over || s->object() != over) return false;
      // A mouse wheel turns only one way: a sideways strip takes it as its own.
      double along = s->vertical() ? dy : dx != 0 ? dx : dy;
      return s->wheel(along);
    });
  }
};

KineticScroller::KineticScroller() : impl_(std::make_unique<Impl>()) { impl_->ensureTicker(); }

KineticScroller::~KineticScroller() {
  // Only the runtime that is current can be trusted to still be alive here;
  // should another be, the ticker it keeps finds the state gone and does nothing.
  if (impl_->runtime && Runtime::exists() && &Runtime::current() == impl_->runtime) {
    impl_->runtime->removeTicker(impl_->ticker);
    impl_->runtime->removeWheelScroller(impl_->wheelScroller);
  }
}

void KineticScroller::setContent(const std::shared_ptr<DisplayObject>& content) {
  auto& s = *impl_->state;
  impl_->ensureTicker();
  if (s.content.lock() == content) return;
  s.content = content;
  s.newContent = true;
  s.pressed = false;
  s.following = false;
  s.samples.clear();
  s.motion = Impl::State::Motion::None;
}

DisplayObject* KineticScroller::content() const { return impl_->state->object(); }

void KineticScroller::setWindow(double width, double height) {
  impl_->state->windowWidth = width;
  impl_->state->windowHeight = height;
}

void KineticScroller::setOrientation(Orientation o) { impl_->state->orientation = o; }
void KineticScroller::setEase(Ease ease) { impl_->state->ease = ease; }
void KineticScroller::setMoveDuration(double seconds) { impl_->state->moveSeconds = std::max(0.0, seconds); }
void KineticScroller::setHoldDistance(double units) { impl_->state->hold = std::max(0.0, units); }
void KineticScroller::setStickToEdges(bool stick) { impl_->state->stickToEdges = stick; }

void KineticScroller::setStartPosition(double percent) {
  auto& s = *impl_->state;
  impl_->ensureTicker();
  if (!s.object() || s.pressed) return;
  const double travel = s.travel();
  if (travel <= 0) {
    s.motion = Impl::State::Motion::None;
    s.place(0);
    return;
  }
  const double target = -travel * std::clamp(percent, 0.0, 100.0) / 100.0;
  // A scroller handed a new content carries on from where it left the last one.
  if (s.newContent && s.lastPosition) s.place(std::clamp(*s.lastPosition, -travel, 0.0));
  s.startEase(target, impl_->now());
}

void KineticScroller::scrollTo(double position) {
  auto& s = *impl_->state;
  impl_->ensureTicker();
  if (!s.object() || s.pressed) return;
  const double target = std::clamp(position, -s.travel(), 0.0);
  if (s.motion == Impl::State::Motion::Ease && std::abs(s.to - target) < kRestDistance) return;
  s.startEase(target, impl_->now());
}

void KineticScroller::dragStart(Point stagePoint) {
  auto& s = *impl_->state;
  impl_->ensureTicker();
  if (!s.object()) return;
  // A finger on a moving content catches it where it is.
  s.motion = Impl::State::Motion::None;
  s.pressed = true;
  s.following = false;
  s.pressAxis = s.axisOf(stagePoint);
  s.rawStart = s.stickToEdges ? s.position() : Impl::State::undamped(s.position(), -s.travel());
  s.samples.clear();
  s.samples.push_back({impl_->now(), s.pressAxis});
}

void KineticScroller::drag(Point stagePoint) {
  auto& s = *impl_->state;
  if (!s.pressed) return;
  if (!s.object()) {
    s.pressed = false;
    return;
  }
  const double axis = s.axisOf(stagePoint);
  const int64_t now = impl_->now();
  s.samples.push_back({now, axis});
  while (s.samples.size() > 2 && s.samples.front().ms < now - kVelocityWindowMs) s.samples.pop_front();

  const double moved = axis - s.pressAxis;
  if (!s.following) {
    if (std::abs(moved) < s.hold) return;
    s.following = true;
  }
  // From the moment the hold is passed the content keeps the finger's full
  // offset from the press, as if it had been held by the finger all along.
  s.place(s.damped(s.rawStart + moved, -s.travel()));
  ++s.handMoves;
}

void KineticScroller::release() {
  auto& s = *impl_->state;
  if (!s.pressed) return;
  s.pressed = false;
  const int64_t now = impl_->now();
  if (!s.object()) return;
  if (s.settleIfOutside(now) || !s.following) return;

  const double v = s.fingerVelocity(now);
  if (std::abs(v) < kMinFlingSpeed) return;
  const double here = s.position();
  const double minimum = -s.travel();
  const double rest = here + v / -std::log(kDecelerationPerMs);
  if (rest > 0 || rest < minimum) {
    // A glide that would run past an end eases to that end instead.
    s.startEase(std::clamp(rest, minimum, 0.0), now);
    return;
  }
  s.motion = Impl::State::Motion::Glide;
  s.motionStart = now;
  s.from = here;
  s.to = rest;
  s.velocity = v;
}

bool KineticScroller::wheel(double units) { return impl_->state->wheel(units); }

bool KineticScroller::dragging() const { return impl_->state->pressed; }

uint64_t KineticScroller::handMoves() const { return impl_->state->handMoves; }

double KineticScroller::position() const { return impl_->state->position(); }

double KineticScroller::travel() const { return impl_->state->travel(); }

void KineticScroller::update(int64_t nowMs) { impl_->state->update(nowMs); }

}  // namespace rt
