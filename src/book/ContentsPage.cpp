/*
 * Starts the spoken contents when the contents clip shows, and stops all sound when the chapter
 * buttons or the chapters text show.
 */
#include "book/ContentsPage.h"

#include "catalogue/ChapterCatalogue.h"
#include "platform/content/Library.h"
#include "shared/RootStatics.h"

namespace vt {

namespace {
rt::Registration<soochi_mc_20> contentsRegistration("soochi_mc_20");
rt::Registration<mcChaptersBtn_30> buttonsRegistration("mcChaptersBtn_30");
rt::Registration<chapterstxt_21> textRegistration("chapterstxt_21");
}  // namespace

soochi_mc_20::soochi_mc_20() {
  addFrameScript(1, [this] {
    // Held in a member so that the asset outlives this script; a later run replaces it.
    fehristSnd = std::make_unique<rt::SoundAsset>(std::string(kContentsAsset));
    fehristSnd->play();
  });
}

mcChaptersBtn_30::mcChaptersBtn_30() {
  addFrameScript(1, [] { RootStatics::stopAllSound(); });
}

chapterstxt_21::chapterstxt_21() {
  addFrameScript(1, [] { RootStatics::stopAllSound(); });
}

}  // namespace vt
