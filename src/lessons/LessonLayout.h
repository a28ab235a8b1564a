#pragma once
#include <map>
#include <memory>
#include <string>

#include "catalogue/LayoutCatalogue.h"
#include "lessons/HeardFollower.h"
#include "lessons/HeardHighlight.h"
#include "lessons/RecordControl.h"
#include "lessons/SelfTest.h"
#include "lessons/WordLights.h"
#include "platform/content/SoundAsset.h"
#include "platform/display/Clip.h"
#include "platform/display/Event.h"

namespace vt {

class mcCon_18;

/// A lesson layout configured by one row of the layout catalogue: its segment
/// containers start labelled segments of the page's strips, its single buttons
/// play headings, explanations and recitations or start named labels.
class LessonLayout : public rt::Clip {
 public:
  explicit LessonLayout(const LayoutClass& cls);
  ~LessonLayout() override;
  const LayoutClass& layoutClass() const { return cls_; }

  /// The book page that holds the layout, taken when its first frame runs.
  mcCon_18* parents = nullptr;

  /// Whether the page's words are buttons enough for a listen-and-find round.
  bool testable() const;
  /// Starts a round, or ends the one running.
  void toggleTest();
  /// Whether a round runs (its score may be showing).
  bool testing() const { return test_ != nullptr; }
  SelfTest* selfTest() const { return test_.get(); }
  /// Says the word of `button` as a tap would, but for the round: nothing lit, no label recorded.
  void sayWord(rt::DisplayObject& button, size_t container);
  /// The page strip a segment container starts, or null.
  rt::Clip* stripOf(size_t container) const;

 private:
  void firstFrame();
  void segmentTap(size_t container, rt::Event& event);
  void buttonTap(size_t button, rt::Event& event);
  /// True when a drag of more than 5 since the last press cancels the tap.
  bool guardRejects() const;
  rt::Clip* pageClip(std::string_view name) const;
  /// The clip a step acts on, or null when the page or the layout lacks it.
  rt::Clip* stepClip(const Step& step) const;
  void runSteps(const std::vector<Step>& steps);
  /// Plays `strip` from `label` for a tap, and sets what its loop ends replay.
  void startTapped(rt::Clip& strip, const std::string& label);
  rt::Channel playKept(std::string_view asset);
  /// The whole text recited and the strip run beside it at its "full" label.
  void reciteWhole(const SingleButton& b, rt::DisplayObject* tapped);
  /// Notes which buttons light while their segments or label segments are heard.
  void watchHeard();
  /// Lights what is heard and, on a scrolled page, keeps it in view.
  void lightHeard(rt::Event& event);
  /// The book's scroller when it moves this layout (a scrolled page), else null.
  rt::KineticScroller* pageScroller() const;
  /// A tap: the page follows what is lit again, whatever the learner scrolled before.
  void followAgain();
  bool hasOwnIndicatorFor(std::string_view strip) const;
  std::vector<SelfTest::Word> testWords() const;
  /// Notes what the learner heard on the page, for its progress mark.
  void noteHeard(rt::DisplayObject& button, size_t container);

  const LayoutClass& cls_;
  HeardHighlight heard_;
  HeardFollower follower_;
  WordLights words_;
  /// On layouts whose words are buttons: listens to the learner saying the word heard last.
  RecordControl* record_ = nullptr;
  bool recordShownBeforeTest_ = false;
  std::map<std::string, std::unique_ptr<rt::SoundAsset>, std::less<>> sounds_;
  std::unique_ptr<SelfTest> test_;
  /// The whole text being recited, and the count of stops of all sound when it began.
  rt::Channel recital_;
  uint64_t recitalStops_ = 0;
};

/// The dismissable panel (translation): a tap anywhere hides it and stops all sound.
class mc6_496 : public rt::Clip {
 public:
  mc6_496();
  void clickHandler(rt::Event& event);
};

}  // namespace vt
