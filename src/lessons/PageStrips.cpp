#include "lessons/PageStrips.h"

#include "lessons/SoundStrip.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace vt {

namespace {
constexpr std::array<std::string_view, 6> kBookStrips{"mcSound1", "mcSound2", "mcSound3", "no1", "chSnd", "mcHeadSnd"};
constexpr std::array<std::string_view, 6> kLayoutStrips{"mcIndi", "mcIndi1",   "mcIndi2",
                                                        "mcInd",  "mcHeadSnd", "mcHeadSndIndicator"};

template <size_t N>
bool named(const rt::DisplayObject& object, const std::array<std::string_view, N>& names) {
  return std::find(names.begin(), names.end(), std::string_view(object.name)) != names.end();
}
}  // namespace

std::vector<rt::Clip*> pageStrips(const rt::Container& book) {
  std::vector<rt::Clip*> strips;
  for (const rt::DisplayObjectPtr& child : book.children()) {
    if (named(*child, kBookStrips)) {
      if (rt::Clip* clip = child->asClip()) strips.push_back(clip);
      continue;
    }
    // The layout is a plain child on most pages and the scrolled content on others.
    rt::Container* layout = child->asContainer();
    if (!layout) continue;
    for (const rt::DisplayObjectPtr& own : layout->children()) {
      if (!named(*own, kLayoutStrips)) continue;
      if (rt::Clip* clip = own->asClip()) strips.push_back(clip);
    }
  }
  return strips;
}

bool pageStripMoving(const rt::Container& book) {
  std::vector<rt::Clip*> strips = pageStrips(book);
  return std::any_of(strips.begin(), strips.end(), [](const rt::Clip* clip) {
    // A repeat's gap is part of what plays: pause ends it.
    const auto* segmented = dynamic_cast<const SoundStrip*>(clip);
    return (clip->isPlaying() && clip->totalFrames() > 1) || (segmented && segmented->inGap());
  });
}

}  // namespace vt
