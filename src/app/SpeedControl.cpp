#include "app/SpeedControl.h"

#include <cmath>

#include "catalogue/ContentNames.h"
#include "catalogue/PlaybackSpeeds.h"
#include "platform/base/Log.h"
#include "platform/content/Library.h"
#include "platform/display/Stage.h"
#include "platform/runtime/Runtime.h"
#include "platform/storage/SharedStorage.h"
#include "shared/RootStatics.h"

namespace vt {

namespace {
rt::Registration<SpeedControl> registration(names::kSpeedControlSymbol);

constexpr char kRecord[] = "settings";
constexpr char kSpeedKey[] = "playbackSpeed";
// The desktop hands over a printable key's character as its raw code.
constexpr int kSpeedKeys[] = {'s', 'S'};
// Dimmed, not hidden: the pill keeps its place in the band from page to page.
constexpr double kDimmedAlpha = 0.35;

}  // namespace

SpeedControl::SpeedControl() {
  // Every frame is a resting state: the timeline moves only by go-tos.
  for (int frame = 1; frame <= static_cast<int>(playbackSpeeds().size()); ++frame) {
    addFrameScript(frame, [this] { stop(); });
  }
}

SpeedControl::~SpeedControl() {
  // The application's listeners point at this object, so they must go before it does. The runtime
  // may already be gone by then.
  if (rt::Runtime::exists()) rt::runtime().application().removeListenersOf(this);
}

void SpeedControl::onConstructed() {
  stop();
  // The clip itself takes the tap, not the art inside it.
  mouseChildren = false;
  addEventListener(rt::EventType::kTap, this, &SpeedControl::tapHandler);
  rt::Application& app = rt::runtime().application();
  app.addEventListener(rt::EventType::kKeyDown, this, &SpeedControl::keyHandler);
  app.addEventListener(rt::EventType::kPlaybackSpeedChange, this, &SpeedControl::speedChanged);
  // Both listeners are in place before the kept speed is applied. The label is then set directly,
  // so it is right even if no change event arrives.
  rt::runtime().setPlaybackSpeed(keptSpeed());
  showSpeed(rt::runtime().playbackSpeed());
}

double SpeedControl::keptSpeed() {
  std::optional<rt::StoredValue> kept = rt::SharedStorage::getLocal(kRecord)->get(kSpeedKey);
  if (!kept) return 1.0;
  const double* factor = kept->asNumber();
  if (factor && playbackSpeedOf(*factor)) return *factor;
  rt::logWarning(std::string(kRecord) + " record: " + kSpeedKey +
                 " is not one of the speed control's speeds; playing as recorded");
  return 1.0;
}

void SpeedControl::stepSpeed() {
  const auto& speeds = playbackSpeeds();
  const double now = rt::runtime().playbackSpeed();
  size_t next = 0;
  for (size_t i = 0; i < speeds.size(); ++i) {
    // The match is exact and the last entry wraps: with three speeds, index 2 gives (2 + 1) % 3 =
    // 0. A current speed not in the list leads to the first entry.
    if (speeds[i].factor == now) next = (i + 1) % speeds.size();
  }
  rt::runtime().setPlaybackSpeed(speeds[next].factor);
}

void SpeedControl::setEnabled(bool enabled) {
  enabled_ = enabled;
  alpha = enabled ? 1.0 : kDimmedAlpha;
}

void SpeedControl::tapHandler(rt::Event&) {
  if (enabled_) stepSpeed();
}

void SpeedControl::keyHandler(rt::KeyboardEvent& event) {
  if (event.key() != rt::Key::Other || !keyMayStep()) return;
  for (int code : kSpeedKeys) {
    if (event.rawCode() == code) {
      stepSpeed();
      return;
    }
  }
}

bool SpeedControl::keyMayStep() const {
  if (!enabled_ || !stage() || stage()->focus() || RootStatics::creditWindow) return false;
  const rt::DisplayObject* dialog = RootStatics::ROOT ? RootStatics::ROOT->getChildByName(names::kPageDialog) : nullptr;
  return !(dialog && dialog->visible);
}

void SpeedControl::speedChanged(rt::Event&) {
  const double speed = rt::runtime().playbackSpeed();
  showSpeed(speed);
  // A speed outside the catalogue is shown but not stored, since keptSpeed would reject it at the
  // next start.
  if (playbackSpeedOf(speed)) keepSpeed(speed);
}

void SpeedControl::showSpeed(double speed) {
  // A speed the catalogue does not offer shows as the nearest one that it does.
  const PlaybackSpeed* shown = &playbackSpeeds().front();
  for (const PlaybackSpeed& offered : playbackSpeeds()) {
    // Strictly less, so on a tie the speed listed earlier stays.
    if (std::fabs(offered.factor - speed) < std::fabs(shown->factor - speed)) shown = &offered;
  }
  gotoAndStop(std::string(shown->label));
}

void SpeedControl::keepSpeed(double speed) {
  auto record = rt::SharedStorage::getLocal(kRecord);
  std::optional<rt::StoredValue> kept = record->get(kSpeedKey);
  const double* factor = kept ? kept->asNumber() : nullptr;
  // The first start never writes: the recorded speed needs no record.
  if ((factor && *factor == speed) || (!kept && speed == 1.0)) return;
  record->set(kSpeedKey, rt::StoredValue(speed));
  if (!record->flush())
    rt::logWarning(std::string(kRecord) + " record could not be written; the speed holds until the app ends");
}

}  // namespace vt
