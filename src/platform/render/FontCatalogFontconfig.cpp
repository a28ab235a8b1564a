// The catalog's look-ups through fontconfig: the desktop's and the headless
// runs' (a build for the browser, which has no fontconfig, takes
// FontCatalogFiles.cpp instead).
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>

#include "platform/render/FontCatalog.h"

namespace rt {

namespace {
// fontconfig's configuration is process-wide: loaded with the first catalog
// and freed with the last, so leak checkers see nothing left over.
int gCatalogs = 0;
}  // namespace

FontCatalog::FontCatalog() {
  if (gCatalogs++ == 0) FcInit();
}

FontCatalog::~FontCatalog() {
  if (--gCatalogs == 0) FcFini();
}

std::optional<FontCatalog::Face> FontCatalog::lookUp(const std::string& family, bool bold) const {
  if (family.empty()) return std::nullopt;
  // FcFontList only returns fonts that match every element of the pattern, so
  // a family pattern gives exactly that family (fontconfig compares family
  // names without case), never a substitute as FcFontMatch would.
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_WIDTH, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  if (!set) return std::nullopt;

  const int wantWeight = bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
  std::optional<Face> best;
  int bestScore = 0;
  for (int i = 0; i < set->nfont; ++i) {
    FcPattern* font = set->fonts[i];
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
    int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, width = FC_WIDTH_NORMAL;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(font, FC_SLANT, 0, &slant);
    FcPatternGetInteger(font, FC_WIDTH, 0, &width);
    // Upright and normal width matter most, then the weight closest to the one asked for.
    int score = (slant != FC_SLANT_ROMAN ? 100000 : 0) + std::abs(width - FC_WIDTH_NORMAL) * 100 +
                std::abs(weight - wantWeight);
    std::string path = reinterpret_cast<const char*>(file);
    if (!best || score < bestScore || (score == bestScore && path < best->file)) {
      best = Face{path, index};
      bestScore = score;
    }
  }
  FcFontSetDestroy(set);
  return best;
}

std::vector<std::string> FontCatalog::familiesFor(const std::string& lang) const {
  std::vector<std::string> families;
  // The pattern fc-list takes as ":lang=ar": fonts whose coverage includes the language.
  const std::string name = ":lang=" + lang;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
  if (!pattern) return families;
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  if (!set) return families;
  for (int i = 0; i < set->nfont; ++i) {
    // A font with several names lists its main family first.
    FcChar8* family = nullptr;
    if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family)
      families.emplace_back(reinterpret_cast<const char*>(family));
  }
  FcFontSetDestroy(set);
  std::sort(families.begin(), families.end());
  families.erase(std::unique(families.begin(), families.end()), families.end());
  return families;
}

void FontCatalog::setFontFolder(const std::filesystem::path&) {}

}  // namespace rt
