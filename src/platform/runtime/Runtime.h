#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/AppContext.h"
#include "platform/base/Geometry.h"
#include "platform/base/Tween.h"
#include "platform/display/Event.h"
#include "platform/display/EventDispatcher.h"
#include "platform/runtime/ZoomView.h"

namespace rt {

class Clip;
class DisplayObject;
class Library;
class Mixer;
class Services;
class Stage;
class TextEngine;
class TextField;

using TimerId = uint64_t;

namespace EventType {
/// On Runtime::application(), after the playback speed changed.
inline constexpr const char* kPlaybackSpeedChange = "playbackSpeedChange";
}  // namespace EventType

/// The application object: application-wide key events (kKeyDown) and the
/// playback speed's changes (kPlaybackSpeedChange) go here.
class Application : public EventDispatcher {};

/// The one runtime of the app: the stage, the app clock, timers, tweens,
/// frame ticks, pending first-frame scripts, input dispatch and the services.
/// Everything runs on the app thread; only post() may be called from others.
/// The rooms below reach it only as their AppContext.
///
/// The phases of advancing the clock, in order, for every step of time:
///  1. completions posted from other threads (file and image loads);
///  2. timers due by then, in due order (a timer added by a callback waits
///     for its own due time, at the earliest the next step);
///  3. when a frame boundary is reached: every playing clip advances one frame
///     (tree order, clips created during the tick wait for the next one), then
///     pending first-frame scripts run, then kEnterFrame listeners, then tweens
///     and tickers (scrollers) update;
///  after every input event, timer callback, completion and tick phase the
///  pending first-frame scripts of newly created clips run (flushCreated).
///
/// Away from playback speed 1 (setPlaybackSpeed) the clips advance on
/// boundaries of their own, at speed x frame rate; the rest of phase 3 keeps
/// the frame rate. Where both fall at one time, they run in the order above.
class Runtime : public AppContext {
 public:
  Runtime();
  ~Runtime() override;
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  /// The runtime in use (the most recently constructed one that is alive).
  static Runtime& current();
  static bool exists();

  Stage& stage();
  Application& application() { return application_; }

  // --- collaborators, set by the backend (or tests) ---
  /// Uses `library` for instances and sounds; the stage takes its size and the
  /// clock its frame rate from it.
  void setLibrary(Library* library);
  Library* library() const { return library_; }
  /// Uses `mixer` for every voice, and sets it to the runtime's playback speed.
  void setMixer(Mixer* mixer);
  Mixer* mixer() const override { return mixer_; }
  void setServices(Services* services) { services_ = services; }
  Services* services() const override { return services_; }
  void setTextEngine(TextEngine* engine) { textEngine_ = engine; }
  TextEngine* textEngine() const override { return textEngine_; }
  /// The library, as the display tree builds from it.
  SymbolFactory* symbols() const override;
  /// Frame ticks per second (at least 1). Ticks restart their count from now.
  void setFrameRate(int fps);
  int frameRate() const override { return frameRate_; }

  // --- the app clock (milliseconds) ---
  int64_t now() const { return now_; }
  /// Runs every phase due up to `ms` (see the class comment) and sets the clock there.
  void advanceTo(int64_t ms);
  void advanceBy(int64_t ms) { advanceTo(now_ + ms); }
  /// The next time something is due (a frame tick or a timer), for the loop's
  /// sleep. While the app stands still (see tickWouldChangeNothing) ticks are
  /// not due, so with no timer either this is kNothingDue.
  int64_t nextDueTime() const;
  /// What nextDueTime() gives when nothing at all is due.
  static constexpr int64_t kNothingDue = INT64_MAX / 4;
  /// Whether the next frame tick would find nothing to do: no playing
  /// timeline, tween, ticker or voice, and nothing changed since a tick that
  /// itself changed nothing (so kEnterFrame listeners, which read only the
  /// tree and the mixer, would do nothing either). Such ticks are counted but
  /// walk no tree, and the loop sleeps through them.
  bool tickWouldChangeNothing() const;
  /// Frame ticks since start (at any playback speed, at the frame rate).
  uint64_t tickCount() const { return ticks_; }

  // --- playback speed ---
  /// Slows (or hurries) what is heard and the timelines together: the mixer
  /// plays every voice at `speed`, without changing its pitch, and playing
  /// clips advance at speed x the frame rate, counted from now, so a recording
  /// laid along a timeline stays on the frame it belongs to and a segment lasts
  /// its frames' time divided by the speed. Timers, fades, tickers and
  /// kEnterFrame keep real time and the frame rate. Clamped to the mixer's
  /// range; a speed that is not a number is ignored. At 1 the clips advance on
  /// the frame ticks themselves, exactly as with no speed at all. When the speed
  /// changes, dispatches kPlaybackSpeedChange on application().
  void setPlaybackSpeed(double speed);
  double playbackSpeed() const { return playbackSpeed_; }

  // --- timers ---
  TimerId setTimeout(int64_t delayMs, std::function<void()> callback);
  void clearTimeout(TimerId id);

  // --- tweens: opacity fades ---
  /// Fades `target`'s alpha from `from` to `to` over `seconds`; `onComplete` runs once at the end.
  /// A new fade on the same object replaces the old one (which does not complete).
  TweenId fadeAlpha(std::shared_ptr<DisplayObject> target, double from, double to, double seconds, Ease ease,
                    std::function<void()> onComplete = {});
  void cancelTween(TweenId id);

  /// Calls `fn(nowMs)` on every tick until the returned id is removed (scrollers use it).
  /// With `busy`, the ticker keeps the ticks coming only while busy() holds
  /// (a scroller at rest needs none); without, always.
  uint64_t addTicker(std::function<void(int64_t)> fn, std::function<bool()> busy = {});
  void removeTicker(uint64_t id);

  // --- first-frame scripts (rule of script order) ---
  /// Records a newly created clip subtree whose first-frame scripts are due.
  void queueCreated(std::shared_ptr<Clip> clip) override;
  /// Runs due first-frame scripts: for each queued subtree, children before
  /// parents (post-order, siblings in child order), except that a clip with
  /// more than one frame runs its own script before its children's. Repeats
  /// until nothing is queued.
  void flushCreated();

  // --- input, in stage units ---
  void pointerDown(Point stagePoint);
  void pointerMove(Point stagePoint);
  void pointerUp(Point stagePoint);
  /// An application-wide key, dispatched as a KeyboardEvent on application().
  /// Unless a listener called preventDefault(), Back exits the app through services().
  void keyDown(Key key, int rawCode = 0);
  /// Typed text for the focused input field.
  void textInput(const std::string& utf8);
  /// Backspace while an input field has focus; returns false when none has.
  bool deleteBackward();
  /// Delete while an input field has focus; returns false when none has.
  bool deleteForward();
  /// Return while an input field has focus: the field dispatches kEnter.
  /// Returns false when none has.
  bool enterInField();
  bool pointerIsDown() const { return pointerDown_; }
  /// Ends the press in progress with no tap or click (a second finger made
  /// it a pinch): its release reaches the app where it was pressed, so no
  /// drag of the app goes anywhere.
  void cancelPointer();

  /// A wheel or touchpad scroll with the pointer at `stagePoint`: `dx`, `dy`
  /// stage units towards the end of what is scrolled (right, down). Offered
  /// to the scrollers whose content holds the pointer's target, the innermost
  /// first; one that cannot move that way passes it outwards. Returns whether
  /// a content moved. A press in progress carries on; the app's tap guards
  /// see the move as they see a drag's.
  bool wheel(Point stagePoint, double dx, double dy);
  /// A scroller's answer to a wheel over `over` (one object on the way from
  /// the target out to the stage): true when `over` is its content and it moved.
  using WheelScroller = std::function<bool(const DisplayObject* over, double dx, double dy)>;
  /// Registers a scroller for wheel(); returns an id for removeWheelScroller.
  uint64_t addWheelScroller(WheelScroller scroller);
  void removeWheelScroller(uint64_t id);

  // --- enlarging an area of the stage ---
  /// What may be enlarged: an area of the stage and the objects shown in it
  /// (its parts, asked for again after every handler, timer and tick, so a
  /// page change brings its new parts in). A part is enlarged around the
  /// area and clipped to it; what is not a part stays as it is. No parts
  /// (the app is on a screen where nothing enlarges) leaves every object as
  /// authored and the zoom keys inert, while the factor is kept for later.
  struct ZoomArea {
    Rect viewport;
    std::function<std::vector<DisplayObject*>()> parts;
  };
  void setZoomArea(ZoomArea area);
  /// Whether the area has parts now, so that zooming shows.
  bool zoomAvailable();
  const ZoomView& zoomView() const { return zoom_; }
  /// A quarter step up or down (the keys), around `anchor` (a stage point).
  bool zoomStep(int steps, Point anchor);
  /// The factor times `ratio` (a wheel notch, a pinch), around `anchor`, in
  /// twentieths; false when that changes nothing (too small a change).
  bool zoomBy(double ratio, Point anchor);
  /// Back to 100 %.
  bool zoomReset();
  /// Factor and shown part as they were kept (from an earlier run).
  bool zoomRestore(double factor, Point origin);
  /// Moves the enlarged picture by `dx`, `dy` stage units, as a finger does;
  /// returns whether it moved.
  bool zoomPan(double dx, double dy);
  /// Puts the zoom on the parts there are now (the runtime does so after
  /// every handler, timer and tick; a caller that changed the tree itself may too).
  void applyZoom();
  /// Stage units a press on the enlarged area may move and stay a tap; past
  /// it the finger pans the picture, and the app sees neither press nor release.
  static constexpr double kPanSlop = 12;

  // --- other threads ---
  /// Queues `fn` to run on the app thread in phase 1 of the next step. Thread-safe.
  void post(std::function<void()> fn) override;
  /// Runs what has been posted so far (the desktop loop and headless runner call it).
  void runPosted();
  /// Whether loads posted from other threads are still outstanding.
  bool pendingLoads() const;
  void beginLoad() override;
  void endLoad() override;

  // --- observable effects (scenario runner, --trace) ---
  using EffectSink = std::function<void(const std::string&)>;
  void setEffectSink(EffectSink sink) { effectSink_ = std::move(sink); }
  void recordEffect(const std::string& line) override;
  /// The app's log goes to the services' log; false without services.
  bool appLog(LogLevel level, const std::string& line) override;

  /// A path of instance names from the stage's root child to `object` ("" for the root).
  static std::string pathOf(const DisplayObject* object);

  /// The object a pointer at `stagePoint` would reach: the topmost visible
  /// interactive object, or the stage itself.
  DisplayObject* pointerTarget(Point stagePoint);

 private:
  void runTick(bool frame, bool timelines);
  void advanceTimelines();
  void skipStillTicks(int64_t upTo);
  int64_t nextTimerDue() const;
  void updateTweens();
  void dispatchPointer(const char* type, Point stagePoint, DisplayObject* target);
  /// Offers a scroll to the scrollers around `target`, innermost first.
  bool scrollAround(DisplayObject* target, double dx, double dy);
  /// Whether `object` lies in a part of the enlarged area.
  bool inZoomedPart(const DisplayObject* object) const;
  void zoomChanged();
  void pressNow(Point stagePoint);
  /// Runs `edit` on the focused field as one input event; false when none has focus.
  bool editFocused(void (*edit)(TextField&));
  void runDueTimers(int64_t upTo);
  void scheduleNextTick();
  bool timelinesOwnTicks() const { return playbackSpeed_ != 1.0; }
  void restartTimelineTicks();
  void scheduleNextTimelineTick();
  uint64_t visualFingerprint() const;

  struct Timer {
    TimerId id;
    int64_t due;
    uint64_t order;
    std::function<void()> callback;
  };
  struct TweenState {
    TweenId id;
    std::weak_ptr<DisplayObject> target;
    double from, to;
    int64_t start;
    double duration;
    Ease ease;
    std::function<void()> onComplete;
  };

  std::unique_ptr<Stage> stage_;
  Application application_;
  Library* library_ = nullptr;
  Mixer* mixer_ = nullptr;
  Services* services_ = nullptr;
  TextEngine* textEngine_ = nullptr;
  int frameRate_ = 24;
  int64_t now_ = 0;
  int64_t nextTick_ = 0;
  uint64_t ticks_ = 0;
  uint64_t timerOrder_ = 0;
  TimerId nextTimerId_ = 1;
  std::vector<Timer> timers_;
  TweenId nextTweenId_ = 1;
  std::vector<TweenState> tweens_;
  uint64_t nextTickerId_ = 1;
  std::map<uint64_t, std::function<void(int64_t)>> tickers_;
  uint64_t nextWheelId_ = 1;
  std::map<uint64_t, WheelScroller> wheelScrollers_;
  std::map<uint64_t, std::function<bool()>> tickerBusy_;
  bool anyTickerBusy() const;
  std::vector<std::weak_ptr<Clip>> created_;
  bool flushing_ = false;
  // Pointer state: the object that took the press, for taps.
  bool pointerDown_ = false;
  Point pressPoint_;
  std::weak_ptr<DisplayObject> pressed_;
  mutable std::mutex postMutex_;
  std::deque<std::function<void()>> posted_;
  int outstandingLoads_ = 0;
  EffectSink effectSink_;
  Runtime* previous_ = nullptr;
  // Ticks are counted from an epoch so their times never drift: tick n of the
  // epoch is due at tickEpoch_ + n * 1000 / frameRate_ (integer arithmetic).
  int64_t tickEpoch_ = 0;
  uint64_t epochTicks_ = 0;
  // Away from speed 1 the timelines' boundaries, counted from an epoch of
  // their own in the same way.
  double playbackSpeed_ = 1.0;
  int64_t timelineEpoch_ = 0;
  uint64_t timelineEpochTicks_ = 0;
  int64_t nextTimelineTick_ = 0;
  DisplayObject* pressedRaw_ = nullptr;  // the stage is not shared-owned, so the raw pointer names it
  std::weak_ptr<DisplayObject> pressedButton_;
  uint64_t fingerprint_ = 0;
  // The enlarged area, the parts the zoom was last put on, and a press on
  // the enlarged picture that waits to be a tap or becomes a pan.
  ZoomArea zoomArea_;
  ZoomView zoom_;
  std::vector<std::weak_ptr<DisplayObject>> zoomedParts_;
  struct HeldPress {
    Point at, last;
    std::weak_ptr<DisplayObject> button;
    bool panning = false;
  };
  std::optional<HeldPress> heldPress_;
  // What the last full tick found: whether it changed nothing, the change
  // counter then, and the tree's timelines (so a clip told to play without
  // any other change still wakes the ticks).
  bool lastTickStill_ = false;
  uint64_t stillSince_ = 0;
  std::vector<std::weak_ptr<Clip>> timelines_;
};

/// Shorthand for Runtime::current().
inline Runtime& runtime() { return Runtime::current(); }

}  // namespace rt
