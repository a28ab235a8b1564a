#include "platform/voice/CaptureMonitor.h"

#include <algorithm>
#include <cmath>

#include "platform/voice/VoiceFeatures.h"

namespace rt {

namespace {
// The same gate the trimming uses (VoiceLevels): above the quiet background
// by this much, and above a floor no voice falls below.
constexpr float kAboveBackgroundDb = 15.0f;
constexpr float kAbsoluteFloorDb = -60.0f;
// Speech is this many loud frames in a row, so a click or a knock is not.
constexpr int kSpeechFrames = 5;
}  // namespace

CaptureMonitor::CaptureMonitor(int sampleRate, size_t limitSamples)
    : frameSamples_(std::max(1, sampleRate * VoiceFeatures::kHopMs / 1000)), limit_(limitSamples) {}

CaptureMonitor::Stop CaptureMonitor::feed(const float* samples, size_t count) {
  for (size_t i = 0; i < count && stop_ == Stop::No; ++i) {
    frameEnergy_ += static_cast<double>(samples[i]) * samples[i];
    ++taken_;
    if (++frameFill_ == frameSamples_) endFrame();
    if (stop_ == Stop::No && taken_ >= limit_) stop_ = Stop::Limit;
  }
  return stop_;
}

void CaptureMonitor::endFrame() {
  const float level = static_cast<float>(10.0 * std::log10(frameEnergy_ / frameSamples_ + 1e-12));
  frameEnergy_ = 0.0;
  frameFill_ = 0;
  // The background is the quietest the room has been; it only comes down, so
  // the learner's voice never becomes the background.
  background_ = haveBackground_ ? std::min(background_, level) : level;
  haveBackground_ = true;
  const bool loud = level >= std::max(kAbsoluteFloorDb, background_ + kAboveBackgroundDb);
  loudRun_ = loud ? loudRun_ + 1 : 0;
  if (loudRun_ >= kSpeechFrames) heard_ = true;
  quietRun_ = loud ? 0 : quietRun_ + 1;
  if (heard_ && quietRun_ * VoiceFeatures::kHopMs >= kQuietMsToStop) stop_ = Stop::QuietAfterSpeech;
}

}  // namespace rt
