#pragma once
#include <memory>

#include "platform/content/SoundAsset.h"
#include "platform/display/Clip.h"

namespace vt {

/// The contents clip of page 1: plays the spoken contents once each time it
/// shows. The recording is not kept in the shared channel, so only a stop of
/// all sounds ends it.
class soochi_mc_20 : public rt::Clip {
 public:
  soochi_mc_20();
  std::unique_ptr<rt::SoundAsset> fehristSnd;
};

/// The chapter-button container: stops all sounds when it shows.
class mcChaptersBtn_30 : public rt::Clip {
 public:
  mcChaptersBtn_30();
};

/// The chapters text: stops all sounds when it shows.
class chapterstxt_21 : public rt::Clip {
 public:
  chapterstxt_21();
};

}  // namespace vt
