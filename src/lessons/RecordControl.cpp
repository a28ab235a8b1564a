#include "lessons/RecordControl.h"

#include <algorithm>

#include "lessons/ComparisonView.h"
#include "platform/base/AppContext.h"
#include "platform/base/Log.h"
#include "platform/content/Library.h"
#include "platform/display/Art.h"
#include "platform/display/Stage.h"
#include "platform/runtime/Runtime.h"
#include "platform/services/Services.h"
#include "platform/sound/AudioDecoder.h"
#include "platform/sound/Mixer.h"
#include "platform/storage/VoiceRecordings.h"
#include "platform/voice/VoiceResample.h"
#include "shared/RootStatics.h"

namespace vt {

namespace {

constexpr double kWidth = 84, kHeight = 86, kDisc = 56;
constexpr rt::Color kInk{0x1b2b3a, 1.0};
constexpr rt::Color kPaper{0xffffff, 0.96};
constexpr rt::Color kListening{0xd62828, 1.0};
// A pause between the reciter and the learner, so the two are heard apart.
constexpr int64_t kGapMs = 400;

constexpr char kSay[] = "बोलें";
constexpr char kListeningText[] = "बोलिए…";
constexpr char kNoMicrophone[] = "माइक नहीं मिला";
constexpr char kMicrophoneStopped[] = "माइक बंद हो गया";

std::shared_ptr<rt::Shape> shape(std::vector<rt::ShapeItem> items) {
  auto s = std::make_shared<rt::Shape>();
  s->items = std::move(items);
  return s;
}

void effect(const std::string& line) {
  if (rt::AppContext::exists()) rt::appContext().recordEffect(line);
}

// The reciter's word as the comparison hears it: the segment of the strip's
// recording, mono at the comparison's rate. Runs on a worker: the app thread
// opens no file.
std::vector<float> readSegment(const std::filesystem::path& file, int startMs, int endMs) {
  std::vector<float> out;
  auto decoder = rt::AudioDecoder::open(file, RecordControl::kSampleRate);
  if (!decoder) return out;
  const int64_t from = static_cast<int64_t>(startMs) * RecordControl::kSampleRate / 1000;
  const int64_t to =
      std::min<int64_t>(decoder->length(), static_cast<int64_t>(endMs) * RecordControl::kSampleRate / 1000);
  std::vector<float> block;
  for (int64_t b = decoder->blockOf(from); b < decoder->blockCount() && b * decoder->blockFrames() < to; ++b) {
    if (!decoder->decodeBlock(b, block)) break;
    const int64_t blockStart = b * decoder->blockFrames();
    for (size_t i = 0; i < block.size(); ++i) {
      const int64_t at = blockStart + static_cast<int64_t>(i);
      if (at >= from && at < to) out.push_back(block[i]);
    }
  }
  return out;
}

}  // namespace

RecordControl::RecordControl() {
  name = kName;
  className = "RecordControl";
  mouseChildren = false;
  visible = false;
  // A round button with a microphone, its words under it.
  rt::ShapeItem disc;
  disc.kind = rt::ShapeItem::Kind::Ellipse;
  disc.bounds = {(kWidth - kDisc) / 2, 0, kDisc, kDisc};
  disc.fill = kPaper;
  disc.stroke = kInk;
  disc.strokeWidth = 3;
  const double cx = kWidth / 2;
  addChild(
      shape({disc, rt::ShapeItem::rect({cx - 7, 11, 14, 22}, 7, kInk),
             rt::ShapeItem::rect({cx - 12, 22, 24, 15}, 8, {}, kInk, 3),
             rt::ShapeItem::rect({cx - 1.5, 37, 3, 7}, 0, kInk), rt::ShapeItem::rect({cx - 8, 43, 16, 3}, 1.5, kInk)}));
  rt::ShapeItem dot;
  dot.kind = rt::ShapeItem::Kind::Ellipse;
  dot.bounds = {(kWidth + kDisc) / 2 - 16, 2, 14, 14};
  dot.fill = kListening;
  dot_ = addChild(shape({dot}));
  dot_->visible = false;
  auto label = std::make_shared<rt::TextField>();
  label->style.font = "Noto Sans Devanagari";
  label->name = "txtLabel";
  label->style.size = 19;
  label->style.color = kInk;
  label->style.align = rt::TextAlign::Center;
  label->x = -40;
  label->y = kDisc;
  label->boxWidth = kWidth + 80;
  label->boxHeight = kHeight - kDisc;
  label_ = static_cast<rt::TextField*>(addChild(label));
  showIdle();
  addEventListener(rt::EventType::kTap, this, &RecordControl::tapHandler);
}

RecordControl::~RecordControl() {
  if (rt::Runtime::exists()) {
    if (ticker_) rt::runtime().removeTicker(ticker_);
    if (laterTimer_) rt::runtime().clearTimeout(laterTimer_);
  }
  // The button goes with its page, in the middle of a page change: the view
  // is taken off the root afterwards, on the app thread's queue, and hidden
  // and cut off from this button until then.
  if (view_) {
    view_->detach();
    view_->visible = false;
    if (rt::AppContext::exists()) {
      rt::appContext().post([view = view_] {
        if (auto* parent = view->parent()) parent->removeChild(view.get());
      });
    }
  }
  if (reciter_.valid()) reciter_.wait();
}

void RecordControl::showIdle() {
  dot_->visible = false;
  label_->setText(kSay);
}

void RecordControl::wordHeard(rt::Clip& strip, const std::string& label, const std::string& layoutSymbol,
                              const rt::DisplayObject& button) {
  const rt::SymbolDef* symbol = strip.symbol();
  const rt::Library* library = rt::Runtime::exists() ? rt::runtime().library() : nullptr;
  if (!symbol || symbol->recording.empty() || !library || recording()) return;
  const int first = strip.frameOfLabel(label);
  if (first == 0) return;
  // The word runs to the strip's next label (its next segment), or to its end.
  int end = strip.totalFrames() + 1;
  for (const auto& [other, frame] : symbol->labels)
    if (frame > first) end = std::min(end, frame);
  const int rate = std::max(1, rt::appContext().frameRate());
  strip_ = std::static_pointer_cast<rt::Clip>(strip.shared_from_this());
  label0_ = label;
  sound_ = symbol->recording;
  startMs_ = (first - symbol->recordingFirstFrame) * 1000 / rate;
  endMs_ = (end - symbol->recordingFirstFrame) * 1000 / rate;
  words_.clear();
  if (const rt::SoundDef* def = library->soundDef(sound_)) {
    auto timings = def->words.find(layoutSymbol);
    if (timings != def->words.end()) {
      for (const rt::WordTiming& t : timings->second) {
        if (t.startMs < startMs_ || t.endMs > endMs_) continue;
        words_.push_back({t.startMs - startMs_, t.endMs - startMs_, std::to_string(words_.size() + 1)});
      }
    }
  }
  // Beside the word: past its end where there is room, else inside the
  // button's left end, where a line of Arabic, read from the right, ends.
  if (parent()) {
    rt::Rect at = button.boundsIn(parent());
    y = at.y + (at.height - kHeight) / 2;
    if (at.width >= 3 * kWidth) {
      x = at.x + 6;
    } else if (at.right() + 8 + kWidth <= 745) {
      x = at.right() + 8;
    } else {
      x = std::max(5.0, at.x - 8 - kWidth);
    }
  }
  visible = true;
}

void RecordControl::tapHandler(rt::Event&) {
  if (recording()) {
    finish("tap");
    return;
  }
  if (sound_.empty()) return;
  start();
}

void RecordControl::unavailable(const std::string& problem, const char* hindi) {
  // Said once: a later tap tries the microphone again, quietly, in case one
  // has been plugged in or allowed since.
  if (!toldUnavailable_) {
    effect("record unavailable " + problem);
    rt::logInfo("recording: " + problem);
  }
  toldUnavailable_ = true;
  dot_->visible = false;
  label_->setText(hindi);
  alpha = 0.6;
}

void RecordControl::start() {
  RootStatics::stopAllSound();
  closeView();
  std::string problem;
  rt::Services* services = rt::appContext().services();
  capture_ = services ? services->openCapture(kSampleRate, problem) : nullptr;
  if (!capture_) {
    unavailable(problem.empty() ? "no microphone" : problem, kNoMicrophone);
    return;
  }
  toldUnavailable_ = false;
  alpha = 1;
  const rt::Library* library = rt::runtime().library();
  const rt::SoundDef* def = library->soundDef(sound_);
  std::filesystem::path file = def ? library->directory() / def->file : std::filesystem::path();
  reciter_ = std::async(std::launch::async, [file, start = startMs_, end = endMs_, words = words_] {
    return Reciter{readSegment(file, start, end), words};
  });
  const size_t reciterSamples = static_cast<size_t>(std::max(1, endMs_ - startMs_)) * kSampleRate / 1000;
  monitor_ = std::make_unique<rt::CaptureMonitor>(kSampleRate, reciterSamples * 3);
  attempt_.clear();
  dot_->visible = true;
  label_->setText(kListeningText);
  effect("record start");
  ticker_ = rt::runtime().addTicker([this](int64_t now) { listen(now); });
}

void RecordControl::listen(int64_t nowMs) {
  if (!capture_) return;
  const size_t before = attempt_.size();
  capture_->take(attempt_, nowMs);
  if (std::string problem = capture_->problem(); !problem.empty()) {
    rt::runtime().removeTicker(ticker_);
    ticker_ = 0;
    capture_.reset();
    if (reciter_.valid()) reciter_.wait();
    unavailable(problem, kMicrophoneStopped);
    return;
  }
  const auto stop = monitor_->feed(attempt_.data() + before, attempt_.size() - before);
  if (stop == rt::CaptureMonitor::Stop::No) return;
  attempt_.resize(monitor_->samplesTaken());
  finish(stop == rt::CaptureMonitor::Stop::Limit ? "limit" : "quiet");
}

void RecordControl::finish(const char* why) {
  if (ticker_) rt::runtime().removeTicker(ticker_);
  ticker_ = 0;
  capture_.reset();
  effect(std::string("record stop ") + why);
  showIdle();
  Reciter reciter = reciter_.valid() ? reciter_.get() : Reciter{};
  comparison_ =
      std::make_shared<rt::VoiceComparison>(rt::compareVoices(reciter.samples, reciter.words, attempt_, kSampleRate));
  effect("compare " + comparison_->summary());
  if (comparison_->heard) keepAttempt();
  if (rt::DisplayObject* root = RootStatics::ROOT; root && root->asContainer()) {
    // Its close button only hides it: the view is still handling that tap.
    view_ = std::make_shared<ComparisonView>(
        comparison_, [this] { playBoth(); },
        [this] {
          if (view_) view_->visible = false;
          RootStatics::stopAllSound();
        });
    root->asContainer()->addChild(view_);
  }
  playBoth();
}

void RecordControl::keepAttempt() {
  // The last attempt at each word, in the data folder; a failed write costs
  // only the copy on disk.
  rt::VoiceRecordings kept = rt::VoiceRecordings::ofApp();
  std::string problem;
  if (!kept.keep(sound_ + " " + label0_, comparison_->attempt, kSampleRate, &problem))
    rt::logWarning("recordings: the attempt could not be kept (" + problem + ")");
}

void RecordControl::playBoth() {
  if (!comparison_ || !rt::AppContext::exists()) return;
  rt::Mixer* mixer = rt::appContext().mixer();
  if (!mixer) return;
  RootStatics::stopAllSound();
  if (laterTimer_) rt::runtime().clearTimeout(laterTimer_);
  laterTimer_ = 0;
  auto reciter =
      std::make_shared<rt::DecodedSound>(rt::resampleVoice(comparison_->reciter, kSampleRate, mixer->sampleRate()));
  auto attempt =
      std::make_shared<rt::DecodedSound>(rt::resampleVoice(comparison_->attempt, kSampleRate, mixer->sampleRate()));
  RootStatics::SndChannel = mixer->play(reciter, 0, "reciter");
  effect("sound reciter");
  if (attempt->length() == 0) return;
  const double speed = std::max(0.25, rt::runtime().playbackSpeed());
  const auto afterMs =
      static_cast<int64_t>(static_cast<double>(comparison_->reciter.size()) * 1000 / kSampleRate / speed) + kGapMs;
  laterTimer_ = rt::runtime().setTimeout(afterMs, [this, attempt] {
    laterTimer_ = 0;
    if (rt::Mixer* m = rt::appContext().mixer()) RootStatics::SndChannel = m->play(attempt, 0, "attempt");
    effect("sound attempt");
  });
}

void RecordControl::closeView() {
  if (!view_) return;
  if (auto* parent = view_->parent()) parent->removeChild(view_.get());
  view_.reset();
}

}  // namespace vt
