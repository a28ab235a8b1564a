#include "platform/render/FontCatalog.h"

#include <algorithm>
#include <cctype>

namespace rt {

std::string FontCatalog::lowered(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

std::optional<FontCatalog::Face> FontCatalog::find(const std::string& family, bool bold) {
  auto key = std::make_pair(lowered(family), bold);
  auto it = cache_.find(key);
  if (it != cache_.end()) return it->second;
  auto face = lookUp(family, bold);
  cache_.emplace(key, face);
  return face;
}

std::string FontCatalog::packageFor(const std::string& family) {
  std::string f = lowered(family);
  if (f == "amiri" || f == "amiri quran") return "fonts-hosny-amiri";
  if (f == "scheherazade") return "fonts-sil-scheherazade";
  if (f == "lateef") return "fonts-sil-lateef";
  if (f == "noto sans" || f == "noto sans devanagari" || f == "noto sans arabic" || f == "noto naskh arabic")
    return "fonts-noto-core";
  return "";
}

std::string FontCatalog::missingMessage(const std::string& family) {
  std::string message = "font family \"" + family + "\" is not installed (fontconfig has no font of that family)";
  std::string package = packageFor(family);
  if (!package.empty())
    message += "; install the Debian package " + package + " (apt-get install " + package + ")";
  else
    message += "; install a font package that provides it";
  return message;
}

}  // namespace rt
