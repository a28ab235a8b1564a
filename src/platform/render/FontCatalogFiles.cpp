// The catalog's look-ups where there is no fontconfig (the browser): the font
// files of one folder, known by the family and style names inside them, and
// their languages by whether they draw a letter of each.
#include <SDL_ttf.h>

#include <algorithm>
#include <system_error>
#include <vector>

#include "platform/render/FontCatalog.h"

namespace rt {

namespace {

struct ListedFace {
  FontCatalog::Face face;
  std::string family;  // lowered
  std::string name;    // as the font spells it
  bool bold = false;
  bool slanted = false;
  bool arabic = false, devanagari = false, latin = false;
};

std::filesystem::path gFolder = "/fonts";
bool gListed = false;
std::vector<ListedFace> gFaces;

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

void listFolder() {
  if (gListed) return;
  gListed = true;
  if (!TTF_WasInit() && TTF_Init() != 0) return;
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(gFolder, ec)) {
    std::string extension = entry.path().extension().string();
    if (extension == ".ttf" || extension == ".otf" || extension == ".ttc") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    TTF_Font* first = TTF_OpenFontIndex(file.c_str(), 12, 0);
    if (!first) continue;
    const long faces = TTF_FontFaces(first);
    TTF_CloseFont(first);
    for (long index = 0; index < faces; ++index) {
      TTF_Font* font = TTF_OpenFontIndex(file.c_str(), 12, index);
      if (!font) continue;
      const char* family = TTF_FontFaceFamilyName(font);
      const char* style = TTF_FontFaceStyleName(font);
      ListedFace listed;
      listed.face = {file.string(), int(index)};
      listed.name = family ? family : "";
      std::string lowStyle = style ? style : "";
      std::transform(lowStyle.begin(), lowStyle.end(), lowStyle.begin(),
                     [](unsigned char c) { return std::tolower(c); });
      listed.family = listed.name;
      std::transform(listed.family.begin(), listed.family.end(), listed.family.begin(),
                     [](unsigned char c) { return std::tolower(c); });
      listed.bold = contains(lowStyle, "bold");
      listed.slanted = contains(lowStyle, "italic") || contains(lowStyle, "slanted") || contains(lowStyle, "oblique");
      listed.arabic = TTF_GlyphIsProvided32(font, 0x0628);
      listed.devanagari = TTF_GlyphIsProvided32(font, 0x0915);
      listed.latin = TTF_GlyphIsProvided32(font, 'a') && TTF_GlyphIsProvided32(font, 'Z');
      TTF_CloseFont(font);
      if (!listed.family.empty()) gFaces.push_back(std::move(listed));
    }
  }
}

}  // namespace

FontCatalog::FontCatalog() { listFolder(); }

FontCatalog::~FontCatalog() = default;

void FontCatalog::setFontFolder(const std::filesystem::path& folder) {
  gFolder = folder;
  gListed = false;
  gFaces.clear();
}

std::optional<FontCatalog::Face> FontCatalog::lookUp(const std::string& family, bool bold) const {
  const std::string wanted = lowered(family);
  std::optional<Face> best;
  int bestScore = 0;
  for (const ListedFace& listed : gFaces) {
    if (listed.family != wanted) continue;
    // Upright first, then the weight asked for.
    int score = (listed.slanted ? 10 : 0) + (listed.bold != bold ? 1 : 0);
    if (!best || score < bestScore) {
      best = listed.face;
      bestScore = score;
    }
  }
  return best;
}

std::vector<std::string> FontCatalog::familiesFor(const std::string& lang) const {
  std::vector<std::string> families;
  for (const ListedFace& listed : gFaces) {
    bool covers =
        (lang == "ar" && listed.arabic) || (lang == "hi" && listed.devanagari) || (lang == "en" && listed.latin);
    if (covers) families.push_back(listed.name);
  }
  std::sort(families.begin(), families.end());
  families.erase(std::unique(families.begin(), families.end()), families.end());
  return families;
}

}  // namespace rt
