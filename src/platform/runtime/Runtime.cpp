#include "platform/runtime/Runtime.h"

#include "platform/storage/Files.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "platform/content/Library.h"
#include "platform/display/Button.h"
#include "platform/display/Clip.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/services/Services.h"
#include "platform/sound/Mixer.h"

namespace rt {

namespace {

// Live runtimes, most recent last. Tests make one per case; the app makes one
// per launch, and a relaunch may briefly hold two.
std::vector<Runtime*>& runtimeStack() {
  static std::vector<Runtime*> stack;
  return stack;
}

// Runs the first-frame scripts of a created subtree in the order the content
// relies on: children before parents, siblings in child order, except that a
// clip with more than one frame (a timeline) runs its own script first.
void runFirstFrameScripts(DisplayObject* object) {
  auto keep = object->weak_from_this().lock();
  Clip* clip = object->asClip();
  bool timeline = clip && clip->totalFrames() > 1;
  if (timeline) clip->runFirstFrameScript();
  if (Container* container = object->asContainer()) {
    std::vector<DisplayObjectPtr> kids = container->children();
    for (const DisplayObjectPtr& kid : kids) {
      // A child that an earlier script removed is no longer part of this subtree.
      if (kid->parent() == container) runFirstFrameScripts(kid.get());
    }
  }
  if (clip && !timeline) clip->runFirstFrameScript();
}

void collectClips(const Container& container, std::vector<std::shared_ptr<Clip>>& out) {
  for (const DisplayObjectPtr& child : container.children()) {
    if (Container* asContainer = child->asContainer()) {
      if (child->asClip()) out.push_back(std::static_pointer_cast<Clip>(child));
      collectClips(*asContainer, out);
    }
  }
}

void collectListeners(const Container& container, const std::string& type, std::vector<DisplayObjectPtr>& out) {
  for (const DisplayObjectPtr& child : container.children()) {
    if (child->hasEventListener(type)) out.push_back(child);
    if (Container* asContainer = child->asContainer()) collectListeners(*asContainer, type, out);
  }
}

uint64_t mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h;
}

// memcpy, not std::bit_cast: the web build's standard library lacks it.
uint64_t bitsOf(double d) {
  uint64_t v;
  std::memcpy(&v, &d, sizeof v);
  return v;
}

void fingerprintInto(const Container& container, uint64_t& h) {
  for (const DisplayObjectPtr& c : container.children()) {
    h = mix(h, reinterpret_cast<uintptr_t>(c.get()));
    h = mix(h, bitsOf(c->x));
    h = mix(h, bitsOf(c->y));
    h = mix(h, bitsOf(c->scaleX));
    h = mix(h, bitsOf(c->scaleY));
    h = mix(h, bitsOf(c->alpha));
    h = mix(h, c->visible ? 1 : 2);
    if (const Container* asContainer = c->asContainer()) fingerprintInto(*asContainer, h);
  }
}

}  // namespace

Runtime::Runtime() : stage_(std::make_unique<Stage>()) {
  auto& stack = runtimeStack();
  previous_ = stack.empty() ? nullptr : stack.back();
  stack.push_back(this);
  scheduleNextTick();
}

Runtime::~Runtime() {
  // A file read still in flight would post its completion into this runtime.
  Files::waitForLoads();
  // Callbacks may hold display objects; drop them before the tree goes.
  timers_.clear();
  tweens_.clear();
  tickers_.clear();
  wheelScrollers_.clear();
  tickerBusy_.clear();
  created_.clear();
  {
    std::lock_guard lock(postMutex_);
    posted_.clear();
  }
  // The mixer may already be gone; whoever owns it stops its voices.
  mixer_ = nullptr;
  stage_->removeChildren();
  stage_.reset();
  auto& stack = runtimeStack();
  std::erase(stack, this);
  withdraw();
}

Runtime& Runtime::current() {
  auto& stack = runtimeStack();
  if (stack.empty()) throw std::logic_error("no runtime exists: construct an rt::Runtime first");
  return *stack.back();
}

bool Runtime::exists() { return !runtimeStack().empty(); }

Stage& Runtime::stage() { return *stage_; }

SymbolFactory* Runtime::symbols() const { return library_; }

void Runtime::setLibrary(Library* library) {
  library_ = library;
  if (!library) return;
  stage_->setSize(library->stageWidth(), library->stageHeight());
  setFrameRate(library->frameRate());
}

void Runtime::setMixer(Mixer* mixer) {
  mixer_ = mixer;
  // A mixer that served an earlier run may still be at that run's speed.
  if (mixer_) mixer_->setSpeed(playbackSpeed_);
}

void Runtime::setFrameRate(int fps) {
  frameRate_ = std::max(1, fps);
  tickEpoch_ = now_;
  epochTicks_ = 0;
  scheduleNextTick();
  restartTimelineTicks();
}

void Runtime::scheduleNextTick() {
  nextTick_ = tickEpoch_ + static_cast<int64_t>((epochTicks_ + 1) * 1000 / static_cast<uint64_t>(frameRate_));
}

// --- playback speed ---

void Runtime::setPlaybackSpeed(double speed) {
  if (!std::isfinite(speed)) return;
  speed = std::clamp(speed, Mixer::kSlowestSpeed, Mixer::kFastestSpeed);
  if (speed == playbackSpeed_) return;
  playbackSpeed_ = speed;
  if (mixer_) mixer_->setSpeed(speed);
  restartTimelineTicks();
  Event changed(EventType::kPlaybackSpeedChange);
  application_.dispatchEvent(changed);
  flushCreated();
  DisplayObject::markChanged();
}

void Runtime::restartTimelineTicks() {
  timelineEpoch_ = now_;
  timelineEpochTicks_ = 0;
  scheduleNextTimelineTick();
}

void Runtime::scheduleNextTimelineTick() {
  // Whole milliseconds, rounded down as the frame ticks are; the quotient of
  // two whole numbers comes out exact wherever it is a whole number itself.
  const double perSecond = frameRate_ * playbackSpeed_;
  nextTimelineTick_ =
      timelineEpoch_ + static_cast<int64_t>(std::floor(double(timelineEpochTicks_ + 1) * 1000.0 / perSecond));
}

// --- the clock ---

void Runtime::advanceTo(int64_t ms) {
  if (ms < now_) ms = now_;
  for (;;) {
    runPosted();
    const int64_t timer = nextTimerDue();
    // Ticks that would change nothing are passed over without a step each;
    // the next timer may change something, so they stop short of it.
    if (tickWouldChangeNothing()) skipStillTicks(std::min(ms, timer - 1));
    int64_t next = std::min(nextTick_, timer);
    if (timelinesOwnTicks()) next = std::min(next, nextTimelineTick_);
    if (next > ms) break;
    now_ = std::max(now_, next);
    runDueTimers(now_);
    const bool frame = nextTick_ <= now_;
    const bool timelines = timelinesOwnTicks() ? nextTimelineTick_ <= now_ : frame;
    if (frame || timelines) runTick(frame, timelines);
  }
  now_ = ms;
}

int64_t Runtime::nextDueTime() const {
  {
    std::lock_guard lock(postMutex_);
    if (!posted_.empty()) return now_;
  }
  int64_t next = nextTimerDue();
  if (!tickWouldChangeNothing()) {
    next = std::min(next, nextTick_);
    if (timelinesOwnTicks()) next = std::min(next, nextTimelineTick_);
  }
  return std::max(next, now_);
}

int64_t Runtime::nextTimerDue() const {
  int64_t next = kNothingDue;
  for (const Timer& t : timers_) next = std::min(next, t.due);
  return next;
}

bool Runtime::tickWouldChangeNothing() const {
  if (!lastTickStill_ || DisplayObject::changeCounter() != stillSince_) return false;
  if (!tweens_.empty() || anyTickerBusy()) return false;
  if (mixer_ && mixer_->anyPlaying()) return false;
  for (const auto& weak : timelines_) {
    auto clip = weak.lock();
    if (clip && clip->isPlaying()) return false;
  }
  return true;
}

void Runtime::skipStillTicks(int64_t upTo) {
  while (nextTick_ <= upTo) {
    ++ticks_;
    ++epochTicks_;
    scheduleNextTick();
  }
  while (timelinesOwnTicks() && nextTimelineTick_ <= upTo) {
    ++timelineEpochTicks_;
    scheduleNextTimelineTick();
  }
}

void Runtime::runDueTimers(int64_t upTo) {
  // Only the timers due when the phase starts: one that a callback adds waits
  // for a later step even when it is due at once.
  std::vector<std::pair<std::pair<int64_t, uint64_t>, TimerId>> due;
  for (const Timer& t : timers_) {
    if (t.due <= upTo) due.push_back({{t.due, t.order}, t.id});
  }
  std::sort(due.begin(), due.end());
  for (const auto& entry : due) {
    auto it = std::find_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.id == entry.second; });
    if (it == timers_.end()) continue;  // cleared by an earlier callback
    std::function<void()> callback = std::move(it->callback);
    timers_.erase(it);
    if (callback) callback();
    flushCreated();
    DisplayObject::markChanged();
  }
}

TimerId Runtime::setTimeout(int64_t delayMs, std::function<void()> callback) {
  TimerId id = nextTimerId_++;
  timers_.push_back({id, now_ + std::max<int64_t>(0, delayMs), timerOrder_++, std::move(callback)});
  return id;
}

void Runtime::clearTimeout(TimerId id) {
  std::erase_if(timers_, [id](const Timer& t) { return t.id == id; });
}

// --- the frame tick ---

void Runtime::runTick(bool frame, bool timelines) {
  if (frame) {
    ++ticks_;
    ++epochTicks_;
    scheduleNextTick();
  }
  if (timelines && timelinesOwnTicks()) {
    ++timelineEpochTicks_;
    scheduleNextTimelineTick();
  }
  if (tickWouldChangeNothing()) return;
  const uint64_t changeBefore = DisplayObject::changeCounter();
  // Read before the listeners run: a voice that ends during the tick is seen
  // by the next one, which then runs in full.
  const bool voices = mixer_ && mixer_->anyPlaying();
  if (timelines) advanceTimelines();
  if (!frame) return;

  static const std::string enterFrameType = EventType::kEnterFrame;
  std::vector<DisplayObjectPtr> listeners;
  collectListeners(*stage_, enterFrameType, listeners);
  for (const auto& object : listeners) {
    if (object->rootAncestor() != stage_.get()) continue;
    Event enterFrame(EventType::kEnterFrame);
    object->dispatchEvent(enterFrame);
  }
  flushCreated();

  bool animating = !tweens_.empty() || !tickers_.empty() || !listeners.empty();
  updateTweens();
  flushCreated();
  if (!tickers_.empty()) {
    std::vector<uint64_t> ids;
    ids.reserve(tickers_.size());
    for (const auto& [id, fn] : tickers_) ids.push_back(id);
    for (uint64_t id : ids) {
      auto it = tickers_.find(id);
      if (it == tickers_.end()) continue;
      std::function<void(int64_t)> fn = it->second;
      fn(now_);
    }
    flushCreated();
  }
  // Handlers of this phase set fields directly; redraw only when what is drawn moved.
  if (animating) {
    uint64_t fp = visualFingerprint();
    if (fp != fingerprint_) {
      fingerprint_ = fp;
      DisplayObject::markChanged();
    }
  }
  stillSince_ = DisplayObject::changeCounter();
  lastTickStill_ = stillSince_ == changeBefore && !voices && tweens_.empty() && !anyTickerBusy();
}

void Runtime::advanceTimelines() {
  // In tree order over a snapshot: clips made by this tick's frame changes
  // wait for the next tick, clips removed meanwhile are skipped.
  std::vector<std::shared_ptr<Clip>> clips;
  collectClips(*stage_, clips);
  timelines_.clear();
  for (const auto& clip : clips)
    if (clip->totalFrames() > 1) timelines_.push_back(clip);
  for (const auto& clip : clips) {
    if (clip->isPlaying() && clip->rootAncestor() == stage_.get()) clip->advanceTimeline();
  }
  flushCreated();
}

uint64_t Runtime::visualFingerprint() const {
  uint64_t h = 0xCBF29CE484222325ull;
  fingerprintInto(*stage_, h);
  return h;
}

// --- tweens and tickers ---

TweenId Runtime::fadeAlpha(std::shared_ptr<DisplayObject> target, double from, double to, double seconds, Ease ease,
                           std::function<void()> onComplete) {
  if (!target) return 0;
  std::erase_if(tweens_, [&](const TweenState& t) { return t.target.lock() == target; });
  target->alpha = from;
  DisplayObject::markChanged();
  TweenId id = nextTweenId_++;
  tweens_.push_back({id, target, from, to, now_, seconds, ease, std::move(onComplete)});
  return id;
}

void Runtime::cancelTween(TweenId id) {
  std::erase_if(tweens_, [id](const TweenState& t) { return t.id == id; });
}

void Runtime::updateTweens() {
  if (tweens_.empty()) return;
  std::vector<TweenId> ids;
  for (const TweenState& t : tweens_) ids.push_back(t.id);
  for (TweenId id : ids) {
    auto it = std::find_if(tweens_.begin(), tweens_.end(), [id](const TweenState& t) { return t.id == id; });
    if (it == tweens_.end()) continue;
    auto target = it->target.lock();
    if (!target) {
      tweens_.erase(it);
      continue;
    }
    double progress = it->duration <= 0 ? 1.0 : static_cast<double>(now_ - it->start) / (it->duration * 1000.0);
    progress = std::clamp(progress, 0.0, 1.0);
    target->alpha = it->from + (it->to - it->from) * applyEase(it->ease, progress);
    DisplayObject::markChanged();
    if (progress >= 1.0) {
      target->alpha = it->to;
      std::function<void()> done = std::move(it->onComplete);
      tweens_.erase(it);
      if (done) done();
      flushCreated();
    }
  }
}

uint64_t Runtime::addTicker(std::function<void(int64_t)> fn, std::function<bool()> busy) {
  uint64_t id = nextTickerId_++;
  tickers_[id] = std::move(fn);
  if (busy) tickerBusy_[id] = std::move(busy);
  return id;
}

void Runtime::removeTicker(uint64_t id) {
  tickers_.erase(id);
  tickerBusy_.erase(id);
}

bool Runtime::anyTickerBusy() const {
  for (const auto& [id, fn] : tickers_) {
    auto busy = tickerBusy_.find(id);
    if (busy == tickerBusy_.end() || busy->second()) return true;
  }
  return false;
}

// --- first-frame scripts ---

void Runtime::queueCreated(std::shared_ptr<Clip> clip) {
  if (clip) created_.push_back(clip);
}

void Runtime::flushCreated() {
  if (flushing_) return;  // the outer flush picks up what scripts queue now
  flushing_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{flushing_};
  while (!created_.empty()) {
    std::vector<std::weak_ptr<Clip>> batch;
    batch.swap(created_);
    for (const auto& weak : batch) {
      if (auto clip = weak.lock()) runFirstFrameScripts(clip.get());
    }
  }
  applyZoom();
}

// --- input ---

DisplayObject* Runtime::pointerTarget(Point stagePoint) { return stage_->hitTest(stagePoint); }

void Runtime::dispatchPointer(const char* type, Point stagePoint, DisplayObject* target) {
  auto keep = target->weak_from_this().lock();
  MouseEvent event(type, stagePoint);
  target->dispatchEvent(event);
  flushCreated();
  DisplayObject::markChanged();
}

void Runtime::pointerDown(Point stagePoint) {
  applyZoom();
  if (zoom_.enlarged() && !heldPress_ && zoom_.viewport().contains(stagePoint)) {
    DisplayObject* target = pointerTarget(stagePoint);
    if (inZoomedPart(target)) {
      // Whether this is a tap or a pan is known only once the finger has
      // moved or lifted: the app gets the press then, or never.
      heldPress_ = HeldPress{stagePoint, stagePoint, {}, false};
      pointerDown_ = true;
      if (auto* button = dynamic_cast<Button*>(target)) {
        button->setState(Button::State::Down);
        heldPress_->button = button->weak_from_this();
        DisplayObject::markChanged();
      }
      return;
    }
  }
  pressNow(stagePoint);
}

void Runtime::cancelPointer() {
  if (heldPress_) {
    if (auto button = std::dynamic_pointer_cast<Button>(heldPress_->button.lock())) button->setState(Button::State::Up);
    heldPress_.reset();
    pointerDown_ = false;
    DisplayObject::markChanged();
    return;
  }
  if (!pointerDown_) return;
  if (auto button = std::dynamic_pointer_cast<Button>(pressedButton_.lock())) button->setState(Button::State::Up);
  pressedButton_.reset();
  pressedRaw_ = nullptr;
  pressed_.reset();
  pointerDown_ = false;
  // The app's drags end where they began, so none of them turns a page.
  dispatchPointer(EventType::kMouseUp, pressPoint_, pointerTarget(pressPoint_));
}

void Runtime::pressNow(Point stagePoint) {
  pointerDown_ = true;
  pressPoint_ = stagePoint;
  DisplayObject* target = pointerTarget(stagePoint);
  pressedRaw_ = target;
  pressed_ = target->weak_from_this();
  pressedButton_.reset();
  if (auto* button = dynamic_cast<Button*>(target)) {
    button->setState(Button::State::Down);
    pressedButton_ = button->weak_from_this();
  }
  dispatchPointer(EventType::kMouseDown, stagePoint, target);
}

void Runtime::pointerMove(Point stagePoint) {
  if (heldPress_) {
    HeldPress& held = *heldPress_;
    if (!held.panning && std::hypot(stagePoint.x - held.at.x, stagePoint.y - held.at.y) <= kPanSlop) return;
    if (!held.panning) {
      held.panning = true;
      if (auto button = std::dynamic_pointer_cast<Button>(held.button.lock())) button->setState(Button::State::Up);
    }
    const double dx = stagePoint.x - held.last.x, dy = stagePoint.y - held.last.y;
    held.last = stagePoint;
    const double factor = zoom_.factor();
    Point rest = zoom_.panBy(dx, dy);
    if (rest.x != dx || rest.y != dy) zoomChanged();
    // What an edge of the picture stopped scrolls the page under it, if it
    // scrolls: a long page is read on past the enlarged area's edge.
    if (rest.x != 0 || rest.y != 0) scrollAround(pointerTarget(stagePoint), -rest.x / factor, -rest.y / factor);
    flushCreated();
    DisplayObject::markChanged();
    return;
  }
  DisplayObject* target = pointerTarget(stagePoint);
  if (pointerDown_) {
    // The pressed button shows its down art only while the finger is on it.
    if (auto button = std::dynamic_pointer_cast<Button>(pressedButton_.lock())) {
      button->setState(target == button.get() ? Button::State::Down : Button::State::Up);
    }
  }
  dispatchPointer(EventType::kMouseMove, stagePoint, target);
}

void Runtime::pointerUp(Point stagePoint) {
  if (heldPress_) {
    HeldPress held = *heldPress_;
    heldPress_.reset();
    pointerDown_ = false;
    if (auto button = std::dynamic_pointer_cast<Button>(held.button.lock())) button->setState(Button::State::Up);
    DisplayObject::markChanged();
    if (held.panning) return;
    // A tap after all: the app gets its press and release where the finger
    // went down, one after the other.
    pressNow(held.at);
    stagePoint = held.at;
  }
  bool wasDown = pointerDown_;
  pointerDown_ = false;
  DisplayObject* target = pointerTarget(stagePoint);
  auto keepTarget = target->weak_from_this().lock();
  if (auto button = std::dynamic_pointer_cast<Button>(pressedButton_.lock())) button->setState(Button::State::Up);
  pressedButton_.reset();
  bool pressedAlive = pressedRaw_ == stage_.get() || !pressed_.expired();
  bool sameObject = wasDown && pressedAlive && pressedRaw_ == target;
  pressedRaw_ = nullptr;
  pressed_.reset();

  dispatchPointer(EventType::kMouseUp, stagePoint, target);
  if (!sameObject) return;
  // A tap and a click follow the finished release, and only while the object is
  // still on the stage: a release handler that turned the page has removed it.
  if (target->stage() != stage_.get()) return;
  auto* field = dynamic_cast<TextField*>(target);
  stage_->setFocus(field && field->input ? field : nullptr);
  // A tap in a field puts the caret there, which ends a selection.
  if (field && field->input) field->clearSelection();
  dispatchPointer(EventType::kTap, stagePoint, target);
  if (target->stage() != stage_.get()) return;
  dispatchPointer(EventType::kClick, stagePoint, target);
}

bool Runtime::wheel(Point stagePoint, double dx, double dy) {
  if (dx == 0 && dy == 0) return false;
  applyZoom();
  DisplayObject* target = pointerTarget(stagePoint);
  auto keep = target->weak_from_this().lock();
  if (zoom_.enlarged() && zoom_.viewport().contains(stagePoint) && inZoomedPart(target)) {
    // The enlarged picture moves first; what its edge stops scrolls the page.
    const double factor = zoom_.factor();
    Point rest = zoom_.panBy(-dx, -dy);
    bool moved = rest.x != -dx || rest.y != -dy;
    if (moved) {
      zoomChanged();
      applyZoom();
      DisplayObject::markChanged();
    }
    if (rest.x == 0 && rest.y == 0) return moved;
    dx = -rest.x / factor;
    dy = -rest.y / factor;
    moved = scrollAround(target, dx, dy) || moved;
    flushCreated();
    return moved;
  }
  bool moved = scrollAround(target, dx, dy);
  flushCreated();
  return moved;
}

bool Runtime::scrollAround(DisplayObject* target, double dx, double dy) {
  std::vector<uint64_t> ids;
  for (const auto& [id, scroller] : wheelScrollers_) ids.push_back(id);
  for (const DisplayObject* over = target; over; over = over->parent()) {
    for (uint64_t id : ids) {
      auto it = wheelScrollers_.find(id);
      if (it == wheelScrollers_.end()) continue;
      WheelScroller scroller = it->second;
      if (scroller(over, dx, dy)) return true;
    }
  }
  return false;
}

// --- enlarging ---

void Runtime::setZoomArea(ZoomArea area) {
  zoomArea_ = std::move(area);
  zoom_.setViewport(zoomArea_.viewport);
  applyZoom();
}

bool Runtime::zoomAvailable() {
  if (!zoomArea_.parts || zoomArea_.viewport.empty()) return false;
  return !zoomArea_.parts().empty();
}

bool Runtime::zoomStep(int steps, Point anchor) {
  if (!zoomAvailable() || !zoom_.stepAt(steps, anchor)) return false;
  zoomChanged();
  return true;
}

bool Runtime::zoomBy(double ratio, Point anchor) {
  if (!zoomAvailable() || !std::isfinite(ratio) || ratio <= 0) return false;
  // Twentieths of the size: a pinch or a touchpad goes smoothly, and the
  // text is not shaped anew for every hair of a change. One too small to
  // reach the next twentieth changes nothing; the caller gathers such
  // changes until one does.
  double next = std::round(zoom_.factor() * ratio * 20) / 20;
  if (!zoom_.zoomAt(next, anchor)) return false;
  zoomChanged();
  return true;
}

bool Runtime::zoomReset() {
  if (!zoomAvailable() || !zoom_.zoomAt(ZoomView::kMinFactor, {})) return false;
  zoomChanged();
  return true;
}

bool Runtime::zoomRestore(double factor, Point origin) {
  if (!zoom_.restore(factor, origin)) return false;
  zoomChanged();
  return true;
}

bool Runtime::zoomPan(double dx, double dy) {
  if (!zoomAvailable() || !zoom_.enlarged()) return false;
  Point rest = zoom_.panBy(dx, dy);
  if (rest.x == dx && rest.y == dy) return false;
  zoomChanged();
  return true;
}

void Runtime::zoomChanged() {
  // A press held on the page now lies over something else: no tap for it,
  // as a drag that moved the page under the finger gives none.
  if (heldPress_ && !heldPress_->panning) {
    heldPress_->panning = true;
    if (auto button = std::dynamic_pointer_cast<Button>(heldPress_->button.lock())) button->setState(Button::State::Up);
  }
  applyZoom();
  DisplayObject::markChanged();
  // The factor in percent and the shown part's top-left corner, for the
  // transcript and --trace: what a learner sees enlarged and where.
  Point o = zoom_.origin();
  recordEffect("zoom " + std::to_string(std::lround(zoom_.factor() * 100)) + " " + std::to_string(std::lround(o.x)) +
               "," + std::to_string(std::lround(o.y)));
}

void Runtime::applyZoom() {
  std::vector<DisplayObject*> parts;
  if (zoomArea_.parts && !zoomArea_.viewport.empty()) parts = zoomArea_.parts();
  bool changed = false;
  // Objects that stopped being parts go back to as authored.
  for (const auto& weak : zoomedParts_) {
    auto part = weak.lock();
    if (!part || std::find(parts.begin(), parts.end(), part.get()) != parts.end()) continue;
    if (part->viewClip || part->view.x != 0 || part->view.y != 0 || part->view.scaleX != 1 || part->view.scaleY != 1) {
      part->view = {};
      part->viewClip.reset();
      changed = true;
    }
  }
  zoomedParts_.clear();
  const Transform zoomed = zoom_.transform();
  for (DisplayObject* part : parts) {
    if (!part) continue;
    zoomedParts_.push_back(part->weak_from_this());
    Transform view;
    std::optional<Rect> clip;
    if (zoom_.enlarged()) {
      // The zoom is in stage units; the part is placed in its parent's.
      Transform parentToStage = part->parent() ? part->parent()->concatenatedTransform() : Transform{};
      Transform stageToParent{parentToStage.scaleX != 0 ? -parentToStage.x / parentToStage.scaleX : 0,
                              parentToStage.scaleY != 0 ? -parentToStage.y / parentToStage.scaleY : 0,
                              parentToStage.scaleX != 0 ? 1 / parentToStage.scaleX : 0,
                              parentToStage.scaleY != 0 ? 1 / parentToStage.scaleY : 0};
      view = stageToParent.compose(zoomed).compose(parentToStage);
      clip = stageToParent.apply(zoom_.viewport());
    }
    const Transform& was = part->view;
    bool same = was.x == view.x && was.y == view.y && was.scaleX == view.scaleX && was.scaleY == view.scaleY;
    bool sameClip = part->viewClip.has_value() == clip.has_value() &&
                    (!clip || (part->viewClip->x == clip->x && part->viewClip->y == clip->y &&
                               part->viewClip->width == clip->width && part->viewClip->height == clip->height));
    if (same && sameClip) continue;
    part->view = view;
    part->viewClip = clip;
    changed = true;
  }
  if (changed) DisplayObject::markChanged();
}

bool Runtime::inZoomedPart(const DisplayObject* object) const {
  for (const DisplayObject* o = object; o; o = o->parent()) {
    if (o->viewClip) return true;
  }
  return false;
}

uint64_t Runtime::addWheelScroller(WheelScroller scroller) {
  uint64_t id = nextWheelId_++;
  wheelScrollers_[id] = std::move(scroller);
  return id;
}

void Runtime::removeWheelScroller(uint64_t id) { wheelScrollers_.erase(id); }

void Runtime::keyDown(Key key, int rawCode) {
  KeyboardEvent event(key, rawCode);
  application_.dispatchEvent(event);
  flushCreated();
  DisplayObject::markChanged();
  if (!event.isDefaultPrevented() && key == Key::Back && services_) services_->exitApp();
}

void Runtime::textInput(const std::string& utf8) {
  TextField* field = stage_->focus();
  if (!field) return;
  auto keep = field->weak_from_this().lock();
  field->typeText(utf8);
  flushCreated();
  DisplayObject::markChanged();
}

bool Runtime::editFocused(void (*edit)(TextField&)) {
  TextField* field = stage_->focus();
  if (!field) return false;
  auto keep = field->weak_from_this().lock();
  edit(*field);
  flushCreated();
  DisplayObject::markChanged();
  return true;
}

bool Runtime::deleteBackward() {
  return editFocused([](TextField& field) { field.deleteBackward(); });
}

bool Runtime::deleteForward() {
  return editFocused([](TextField& field) { field.deleteForward(); });
}

bool Runtime::enterInField() {
  return editFocused([](TextField& field) { field.enter(); });
}

// --- other threads ---

void Runtime::post(std::function<void()> fn) {
  if (!fn) return;
  std::lock_guard lock(postMutex_);
  posted_.push_back(std::move(fn));
}

void Runtime::runPosted() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(postMutex_);
    batch.swap(posted_);
  }
  for (auto& fn : batch) {
    fn();
    flushCreated();
    DisplayObject::markChanged();
  }
}

bool Runtime::pendingLoads() const {
  std::lock_guard lock(postMutex_);
  return outstandingLoads_ > 0;
}

void Runtime::beginLoad() {
  std::lock_guard lock(postMutex_);
  ++outstandingLoads_;
}

void Runtime::endLoad() {
  std::lock_guard lock(postMutex_);
  if (outstandingLoads_ > 0) --outstandingLoads_;
}

// --- effects and paths ---

void Runtime::recordEffect(const std::string& line) {
  if (effectSink_) effectSink_(line);
}

bool Runtime::appLog(LogLevel level, const std::string& line) {
  if (!services_) return false;
  services_->log(level, line);
  return true;
}

std::string Runtime::pathOf(const DisplayObject* object) { return Stage::pathOf(object); }

}  // namespace rt
