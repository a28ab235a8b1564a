#pragma once
#include <memory>
#include <vector>

#include "catalogue/QaCatalogue.h"
#include "lessons/HeardHighlight.h"
#include "platform/content/SoundAsset.h"
#include "platform/display/Clip.h"
#include "platform/display/Event.h"

namespace vt {

class mcCon_18;

/// A question-and-answer page: the heading plays by itself when the page
/// shows; the heading, each question and each answer button replays its own
/// recording from the start. Whole recordings only: nothing loops.
class QaLayout : public rt::Clip {
 public:
  explicit QaLayout(const QaClass& cls);
  void playUpHandler(rt::Event& event);

  mcCon_18* parents = nullptr;
  std::unique_ptr<rt::SoundAsset> sawaljawabSnd;
  std::vector<std::unique_ptr<rt::SoundAsset>> objQ;    ///< objQ1 .. objQn
  std::vector<std::unique_ptr<rt::SoundAsset>> objAns;  ///< objAns1 .. objAnsn

 private:
  void firstFrame();
  void lightHeard(rt::Event& event);
  const QaClass& cls_;
  HeardHighlight heard_;
};

}  // namespace vt
