/*
 * Gathers the recordings named by the catalogues into one sorted list.
 */
#include "catalogue/SoundAssetList.h"

#include <algorithm>

#include "catalogue/ChapterCatalogue.h"
#include "catalogue/LayoutCatalogue.h"
#include "catalogue/QaCatalogue.h"

namespace vt {

std::vector<std::string> namedSoundAssets() {
  std::vector<std::string> out{std::string(kContentsAsset)};
  for (const auto& cls : qaCatalogue()) {
    auto assets = qaAssets(cls);
    out.insert(out.end(), assets.begin(), assets.end());
  }
  for (const auto& cls : layoutCatalogue()) {
    auto assets = layoutAssets(cls);
    out.insert(out.end(), assets.begin(), assets.end());
  }
  // Sorting must come first, because unique drops only equal neighbours. The heading recording
  // arrives once per question-and-answer class and is reduced to one here.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace vt
