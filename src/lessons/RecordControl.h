#pragma once
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Clip.h"
#include "platform/display/Container.h"
#include "platform/display/Event.h"
#include "platform/display/TextField.h"
#include "platform/services/Capture.h"
#include "platform/voice/CaptureMonitor.h"
#include "platform/voice/VoiceComparison.h"

namespace vt {

class ComparisonView;

/// The record button of a page whose words are buttons: after a word is
/// heard it stands beside that word; a tap listens to the learner saying it
/// (until a second of quiet after they spoke, or three times the reciter's
/// length), then shows how the attempt lies beside the reciter's and plays
/// the two one after the other. Without a microphone it says so, once, and
/// nothing else on the page changes.
///
/// Effect lines: "record start", "record stop quiet|limit|tap",
/// "record unavailable REASON" and "compare SUMMARY" (VoiceComparison::summary).
class RecordControl : public rt::Container {
 public:
  static constexpr char kName[] = "btnRecord";
  static constexpr int kSampleRate = 16000;

  RecordControl();
  ~RecordControl() override;

  /// A word was heard: `strip` played from `label`; `layoutSymbol` prints the
  /// words the recording's timings name; the button moves beside `button`.
  void wordHeard(rt::Clip& strip, const std::string& label, const std::string& layoutSymbol,
                 const rt::DisplayObject& button);

  bool recording() const { return capture_ != nullptr; }
  /// The comparison shown last (none before the first attempt).
  const rt::VoiceComparison* comparison() const { return comparison_.get(); }

  /// Plays the reciter's word and then the attempt, at the speed chosen.
  void playBoth();

 private:
  struct Reciter {
    std::vector<float> samples;
    std::vector<rt::VoiceWord> words;
  };

  void tapHandler(rt::Event& event);
  void start();
  void listen(int64_t nowMs);
  void finish(const char* why);
  void unavailable(const std::string& problem, const char* hindi);
  void showIdle();
  void closeView();
  void keepAttempt();

  rt::TextField* label_ = nullptr;
  rt::DisplayObject* dot_ = nullptr;

  // The word heard last.
  std::weak_ptr<rt::Clip> strip_;
  std::string label0_;
  std::string sound_;
  int startMs_ = 0, endMs_ = 0;
  std::vector<rt::VoiceWord> words_;

  std::unique_ptr<rt::Capture> capture_;
  std::unique_ptr<rt::CaptureMonitor> monitor_;
  std::vector<float> attempt_;
  uint64_t ticker_ = 0;
  std::future<Reciter> reciter_;
  std::shared_ptr<const rt::VoiceComparison> comparison_;
  std::shared_ptr<ComparisonView> view_;
  uint64_t laterTimer_ = 0;
  bool toldUnavailable_ = false;
};

}  // namespace vt
