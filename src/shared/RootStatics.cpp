#include "shared/RootStatics.h"

#include "catalogue/ContentNames.h"
#include "platform/content/SoundAsset.h"
#include "platform/display/Event.h"

namespace vt {

rt::Clip* RootStatics::THIS = nullptr;
rt::Clip* RootStatics::ROOT = nullptr;
std::shared_ptr<rt::Clip> RootStatics::creditWindow;
rt::Channel RootStatics::SndChannel;
bool RootStatics::LOOPING = true;
std::string RootStatics::FRAME_STR = "_1";
std::string RootStatics::lang = "hi";
std::vector<bool> RootStatics::arrBookMe;
std::shared_ptr<rt::SharedStorage> RootStatics::so_Bookmark;
uint64_t RootStatics::soundStops = 0;

void RootStatics::resetStatics() {
  THIS = nullptr;
  ROOT = nullptr;
  creditWindow.reset();
  SndChannel = {};
  LOOPING = true;
  FRAME_STR = "_1";
  lang = "hi";
  arrBookMe.clear();
  so_Bookmark.reset();
}

void RootStatics::stopAllSound() {
  ++soundStops;
  if (!SndChannel.idle()) rt::stopChannel(SndChannel);
  rt::stopAllSounds();
  rt::Clip* root = ROOT;
  if (!root || root->currentFrame() <= names::kLastStartScreenFrame) return;
  if (auto* pause = root->getChildByName(names::kPauseButton)) pause->visible = false;
  auto* mcCon = root->child<rt::Clip>(names::kBook);
  if (!mcCon) return;
  for (const char* strip : names::kBookSoundStrips) {
    if (auto* clip = mcCon->child<rt::Clip>(strip)) clip->gotoAndStop(1);
  }
  // The page's other sound strips keep their frame but must not run on silent:
  // at a loop end one would stop all sound and replay itself over whatever was
  // started after it. A loop end that lands here has stopped its own strip
  // already, so its replay still follows.
  for (const char* strip : names::kBookHeldStrips) {
    if (auto* clip = mcCon->child<rt::Clip>(strip)) clip->stop();
  }
  if (auto* alphabet = root->child<rt::Clip>(names::kAlphabetStrip)) alphabet->gotoAndStop(1);
}

void requestManageNP(rt::DisplayObject& book) {
  rt::Event request(MANAGE_NP, /*bubbles=*/true, /*cancelable=*/false);
  book.dispatchEvent(request);
}

}  // namespace vt
