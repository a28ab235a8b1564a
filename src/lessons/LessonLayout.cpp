#include "lessons/LessonLayout.h"

#include <algorithm>

#include "book/ReadingProgress.h"
#include "book/mcCon_18.h"
#include "catalogue/ChapterCatalogue.h"
#include "lessons/RepeatMode.h"
#include "lessons/SoundStrip.h"
#include "platform/base/AppContext.h"
#include "platform/content/Library.h"
#include "platform/display/Button.h"
#include "shared/RootStatics.h"

namespace vt {

namespace {
constexpr int32_t kTapGuard = 5;
constexpr std::string_view kFirstStrip = "mcSound1";

struct RegisterAll {
  RegisterAll() {
    for (const LayoutClass& cls : layoutCatalogue()) {
      const LayoutClass* c = &cls;
      rt::ClassRegistry::instance().add(std::string(cls.name), [c] { return std::make_shared<LessonLayout>(*c); });
    }
    rt::ClassRegistry::instance().add(std::string(kPanelClass), [] { return std::make_shared<mc6_496>(); });
  }
} registerAll;

void reset(rt::Clip* clip) {
  if (clip) clip->gotoAndStop(1);
}

/// Sets what the loop ends of `clip` replay: "" for FRAME_STR, else `label`.
void repeatOnLoop(rt::Clip* clip, const std::string& label) {
  if (auto* strip = dynamic_cast<SoundStrip*>(clip)) strip->repeatTapped(label);
}

bool startsHighlightClip(const SingleButton& b) {
  return std::any_of(b.after.begin(), b.after.end(),
                     [](const Step& s) { return s.action == StepAction::PlayFromFrame2; });
}
}  // namespace

LessonLayout::LessonLayout(const LayoutClass& cls) : cls_(cls) {
  addFrameScript(1, [this] { firstFrame(); });
}

void LessonLayout::firstFrame() {
  RootStatics::stopAllSound();
  parents = dynamic_cast<mcCon_18*>(parent());
  for (const std::string& asset : layoutAssets(cls_)) {
    if (!sounds_.count(asset)) sounds_.emplace(asset, std::make_unique<rt::SoundAsset>(asset));
  }
  for (size_t i = 0; i < cls_.buttons.size(); ++i) {
    const SingleButton& b = cls_.buttons[i];
    if (b.action == ButtonAction::NoHandler) continue;
    if (auto* target = getChildByName(std::string(b.name))) {
      target->addEventListener(rt::EventType::kTap, rt::ListenerKey::tagged(this, static_cast<int>(i)),
                               [this, i](rt::Event& e) { buttonTap(i, e); });
    }
  }
  // Containers are visited once: a child added later gets no handler.
  for (size_t c = 0; c < cls_.containers.size(); ++c) {
    auto* container = child<rt::Container>(std::string(cls_.containers[c].name));
    if (!container) continue;
    for (int i = 0; i < container->numChildren(); ++i) {
      auto* button = dynamic_cast<rt::Button*>(container->getChildAt(i));
      if (!button) continue;
      button->addEventListener(rt::EventType::kTap, rt::ListenerKey::tagged(this, 1000 + static_cast<int>(c)),
                               [this, c](rt::Event& e) { segmentTap(c, e); });
    }
  }
  watchHeard();
  if (!cls_.containers.empty() && !record_)
    record_ = static_cast<RecordControl*>(addChild(std::make_shared<RecordControl>()));
}

bool LessonLayout::hasOwnIndicatorFor(std::string_view strip) const {
  return std::any_of(cls_.ownIndicators.begin(), cls_.ownIndicators.end(), [&](const OwnIndicator& i) {
    return i.pairedStrip == strip && getChildByName(std::string(i.name));
  });
}

void LessonLayout::watchHeard() {
  for (const SegmentContainer& c : cls_.containers) {
    // Where the layout has its own indicator for the strip, its drawings already follow the words.
    if (hasOwnIndicatorFor(c.strip)) continue;
    auto* container = child<rt::Container>(std::string(c.name));
    if (!container) continue;
    for (int i = 0; i < container->numChildren(); ++i)
      if (auto* button = dynamic_cast<rt::Button*>(container->getChildAt(i)))
        heard_.addSegment(*button, std::string(c.strip), labelFromButtonName(button->name));
  }
  for (const SingleButton& b : cls_.buttons) {
    if (b.action != ButtonAction::LabelTap && b.action != ButtonAction::TranslationReveal) continue;
    if (auto* button = getChildByName(std::string(b.name)))
      heard_.addSegment(*button, std::string(b.strip.empty() ? kFirstStrip : b.strip), std::string(b.label));
  }
  for (const OwnIndicator& i : cls_.ownIndicators)
    if (auto* own = child<rt::Clip>(std::string(i.name))) heard_.addDrawn(*own, std::string(i.pairedStrip));
  words_.attach(*this, parents);
  addEventListener(rt::EventType::kEnterFrame, this, &LessonLayout::lightHeard);
}

void LessonLayout::lightHeard(rt::Event&) {
  const rt::Mixer* mixer = rt::AppContext::exists() ? rt::appContext().mixer() : nullptr;
  // The whole text heard to its end, not cut by a stop of all sound, is the page heard.
  if (!recital_.idle() && mixer && !mixer->isPlaying(recital_)) {
    if (recitalStops_ == RootStatics::soundStops && parents) ReadingProgress::markHeard(parents->currentFrame());
    recital_ = {};
  }
  if (test_) {
    // A lit word would give the answer away.
    heard_.clear();
    words_.clear();
    return;
  }
  heard_.update(parents, mixer);
  words_.update();
  rt::KineticScroller* scroller = pageScroller();
  rt::DisplayObject* window = parents ? parents->getChildByName(std::string(kScrollMask)) : nullptr;
  if (!scroller || !window) return;
  // The word being said is where the learner's eyes should be; without one,
  // the button or segment being heard.
  std::optional<rt::Rect> lit = words_.litBounds(parents);
  if (!lit) lit = heard_.litBounds(parents);
  follower_.keepInView(*scroller, window->boundsIn(parents), lit);
}

rt::KineticScroller* LessonLayout::pageScroller() const {
  // On a scrolled page the layout is the content that the book's scroller moves.
  if (!parents || !parents->_scroller || parents->_scroller->content() != this) return nullptr;
  return parents->_scroller.get();
}

void LessonLayout::followAgain() {
  if (rt::KineticScroller* scroller = pageScroller()) follower_.resume(*scroller);
}

bool LessonLayout::guardRejects() const { return cls_.guarded && parents && parents->getDiff() > kTapGuard; }

rt::Clip* LessonLayout::pageClip(std::string_view name) const {
  return parents ? parents->child<rt::Clip>(std::string(name)) : nullptr;
}

rt::Clip* LessonLayout::stepClip(const Step& step) const {
  return step.owner == StepOwner::Page ? pageClip(step.clip) : child<rt::Clip>(std::string(step.clip));
}

void LessonLayout::runSteps(const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    rt::Clip* clip = stepClip(step);
    if (!clip) continue;
    if (step.action == StepAction::Reset) {
      clip->gotoAndStop(1);
    } else {
      clip->gotoAndPlay(2);
    }
  }
}

void LessonLayout::startTapped(rt::Clip& strip, const std::string& label) {
  // A layout that records hands the repeat to FRAME_STR. One that does not
  // would leave there a label from another tap or page, and the loop would
  // drill a segment the learner never chose: the strip keeps the tapped one.
  if (strip.hasLabel(label)) repeatOnLoop(&strip, cls_.records ? "" : label);
  strip.gotoAndPlay(label);
}

void LessonLayout::reciteWhole(const SingleButton& b, rt::DisplayObject* tapped) {
  RootStatics::SndChannel = playKept(b.asset);
  recital_ = RootStatics::SndChannel;
  recitalStops_ = RootStatics::soundStops;
  words_.heardAsset(std::string(b.asset), RootStatics::SndChannel, tapped);
  if (tapped) heard_.heard(*tapped, RootStatics::SndChannel);
  rt::Clip* strip = pageClip(b.strip.empty() ? kFirstStrip : b.strip);
  if (!strip) return;
  // The "full" segment runs silent beside the whole text, so a replay of the
  // strip alone would loop silence, and one of FRAME_STR a word the learner
  // did not choose: in loop mode its end recites the whole text again.
  if (auto* sound = dynamic_cast<SoundStrip*>(strip)) {
    repeatOnLoop(sound, "");
    std::weak_ptr<rt::DisplayObject> self = weak_from_this();
    std::weak_ptr<rt::DisplayObject> button = tapped ? tapped->weak_from_this() : std::weak_ptr<rt::DisplayObject>();
    sound->repeatBy([self, button, &b] {
      auto layout = std::dynamic_pointer_cast<LessonLayout>(self.lock());
      if (!layout) return;
      auto again = button.lock();
      layout->reciteWhole(b, again.get());
    });
  }
  strip->gotoAndPlay(std::string(b.label));
}

rt::Channel LessonLayout::playKept(std::string_view asset) {
  auto it = sounds_.find(asset);
  rt::Channel channel = it != sounds_.end() ? it->second->play() : rt::SoundAsset(std::string(asset)).play();
  return channel;
}

void LessonLayout::segmentTap(size_t index, rt::Event& event) {
  if (guardRejects()) return;
  rt::DisplayObject* button = event.currentTargetObject();
  // In a round a tile is an answer, and nothing else plays.
  if (test_) {
    if (button && !test_->finished()) test_->answer(*button);
    return;
  }
  followAgain();
  RootStatics::stopAllSound();
  if (!button) return;
  noteHeard(*button, index);
  const SegmentContainer& container = cls_.containers[index];
  const std::string label = labelFromButtonName(button->name);
  runSteps(container.before);
  rt::Clip* strip = pageClip(container.strip);
  if (strip) {
    // A label the strip does not carry ends the tap here: nothing starts and
    // the recorded label stays.
    if (!strip->hasLabel(label)) return;
    startTapped(*strip, label);
    words_.heardStrip(button);
    if (record_) record_->wordHeard(*strip, label, symbol() ? symbol()->name : className, *button);
    for (const OwnIndicator& indicator : cls_.ownIndicators) {
      if (indicator.pairedStrip != container.strip) continue;
      if (auto* own = child<rt::Clip>(std::string(indicator.name))) startTapped(*own, label);
    }
  }
  if (cls_.resetsOtherIndicators) {
    for (const OwnIndicator& indicator : cls_.ownIndicators) {
      if (indicator.pairedStrip == container.strip || !pageClip(indicator.pairedStrip)) continue;
      reset(child<rt::Clip>(std::string(indicator.name)));
    }
  }
  if (cls_.records) RootStatics::FRAME_STR = label;
  lightHeard(event);
}

void LessonLayout::buttonTap(size_t index, rt::Event& event) {
  const SingleButton& b = cls_.buttons[index];
  if (test_) return;
  // The vowel marks are the one behaviour without a guard step.
  if (b.action != ButtonAction::VowelMark && guardRejects()) return;
  followAgain();
  switch (b.action) {
    case ButtonAction::LabelTap: {
      RootStatics::stopAllSound();
      runSteps(b.before);
      if (auto* strip = pageClip(b.strip)) startTapped(*strip, std::string(b.label));
      words_.heardStrip(event.currentTargetObject());
      break;
    }
    case ButtonAction::SoundTap:
      RootStatics::stopAllSound();
      runSteps(b.before);
      RootStatics::SndChannel = playKept(b.asset);
      words_.heardAsset(std::string(b.asset), RootStatics::SndChannel, event.currentTargetObject());
      // A heading's own highlight clip glows around it; the others light themselves.
      if (!startsHighlightClip(b) && event.currentTargetObject())
        heard_.heard(*event.currentTargetObject(), RootStatics::SndChannel);
      runSteps(b.after);
      for (const Step& step : b.after)
        if (rt::Clip* glow = step.action == StepAction::PlayFromFrame2 ? stepClip(step) : nullptr)
          heard_.drawnHeard(*glow, RootStatics::SndChannel);
      break;
    case ButtonAction::FullRecitation:
      RootStatics::stopAllSound();
      reciteWhole(b, event.currentTargetObject());
      break;
    case ButtonAction::TranslationReveal:
      if (auto* panel = getChildByName(std::string(kTranslationPanel))) panel->visible = true;
      RootStatics::stopAllSound();
      if (auto* strip = pageClip(b.strip.empty() ? kFirstStrip : b.strip)) startTapped(*strip, std::string(b.label));
      words_.heardStrip(event.currentTargetObject());
      break;
    case ButtonAction::VowelMark:
      RootStatics::stopAllSound();
      reset(pageClip(kHeadHighlight));
      // Not kept in the shared channel: only the next stop of all sounds ends it.
      if (rt::Channel channel = playKept(b.asset); event.currentTargetObject())
        heard_.heard(*event.currentTargetObject(), channel);
      break;
    case ButtonAction::NoHandler: break;
  }
  lightHeard(event);
}

std::vector<SelfTest::Word> LessonLayout::testWords() const {
  std::vector<SelfTest::Word> words;
  for (size_t c = 0; c < cls_.containers.size(); ++c) {
    auto* container = child<rt::Container>(std::string(cls_.containers[c].name));
    rt::Clip* strip = stripOf(c);
    if (!container || !strip) continue;
    for (int i = 0; i < container->numChildren(); ++i) {
      auto* button = dynamic_cast<rt::Button*>(container->getChildAt(i));
      if (button && strip->hasLabel(labelFromButtonName(button->name))) words.push_back({button->weak_from_this(), c});
    }
  }
  return words;
}

bool LessonLayout::testable() const { return testWords().size() >= 2; }

void LessonLayout::toggleTest() {
  if (test_) {
    test_.reset();
    RepeatMode::held = false;
    if (record_) record_->visible = recordShownBeforeTest_;
    RootStatics::stopAllSound();
    return;
  }
  std::vector<SelfTest::Word> words = testWords();
  if (words.size() < 2) return;
  // A question is said once: the loop and the repeat control wait for the round's end.
  RepeatMode::held = true;
  // The record button stands beside the word heard last: in a round that
  // would point at an answer, and a recording would talk over the question.
  if (record_) {
    recordShownBeforeTest_ = record_->visible;
    record_->visible = false;
  }
  test_ = std::make_unique<SelfTest>(*this, std::move(words));
  test_->start();
}

rt::Clip* LessonLayout::stripOf(size_t container) const {
  return container < cls_.containers.size() ? pageClip(cls_.containers[container].strip) : nullptr;
}

void LessonLayout::sayWord(rt::DisplayObject& button, size_t index) {
  RootStatics::stopAllSound();
  const SegmentContainer& container = cls_.containers[index];
  runSteps(container.before);
  // The layout's own indicators stay still: they would point at the answer.
  for (const OwnIndicator& indicator : cls_.ownIndicators) reset(child<rt::Clip>(std::string(indicator.name)));
  rt::Clip* strip = stripOf(index);
  const std::string label = labelFromButtonName(button.name);
  if (!strip || !strip->hasLabel(label)) return;
  repeatOnLoop(strip, label);
  strip->gotoAndPlay(label);
}

void LessonLayout::noteHeard(rt::DisplayObject& button, size_t container) {
  if (!parents) return;
  size_t buttons = testWords().size();
  ReadingProgress::noteTapped(parents->currentFrame(), std::to_string(container) + "/" + button.name, buttons);
}

LessonLayout::~LessonLayout() {
  if (test_) RepeatMode::held = false;
}

mc6_496::mc6_496() {
  addFrameScript(1, [this] {
    mouseChildren = false;
    addEventListener(rt::EventType::kTap, this, &mc6_496::clickHandler);
  });
}

void mc6_496::clickHandler(rt::Event&) {
  visible = false;
  RootStatics::stopAllSound();
}

}  // namespace vt
