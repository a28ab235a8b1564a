#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rt {

/// Finds font files by family name through fontconfig (FontCatalogFontconfig.cpp),
/// or, in a build without it (the browser's), among the font files of one
/// folder by the names inside them (FontCatalogFiles.cpp). Only a font whose family
/// is exactly the one asked for is accepted, so a missing family is noticed
/// instead of being replaced by whatever fontconfig considers close.
/// Catalogs are made and dropped on the app thread only.
class FontCatalog {
 public:
  FontCatalog();
  ~FontCatalog();
  FontCatalog(const FontCatalog&) = delete;
  FontCatalog& operator=(const FontCatalog&) = delete;

  /// A font file and the face index inside it.
  struct Face {
    std::string file;
    int index = 0;
    bool operator==(const Face&) const = default;
  };

  /// The upright face of `family` (the bold one when `bold` and the family has
  /// one, else its regular face). Returns nullopt when no installed font
  /// carries exactly this family name. Results, misses included, are cached.
  std::optional<Face> find(const std::string& family, bool bold = false);

  /// The families of the installed fonts that cover the language `lang` (a
  /// fontconfig language tag such as "ar", "hi" or "en"), in name order: where
  /// a stand-in for a script's own font is looked for.
  std::vector<std::string> familiesFor(const std::string& lang) const;

  /// A one-line message for a family that is not installed, naming the
  /// Debian package that brings it when it is one the app uses.
  static std::string missingMessage(const std::string& family);

  /// The Debian package that provides `family`, or "" when unknown.
  static std::string packageFor(const std::string& family);

  /// The folder whose font files a build without fontconfig lists (read when
  /// the first catalog is made); a fontconfig build ignores it.
  static void setFontFolder(const std::filesystem::path& folder);

 private:
  static std::string lowered(std::string s);
  std::optional<Face> lookUp(const std::string& family, bool bold) const;
  std::map<std::pair<std::string, bool>, std::optional<Face>> cache_;
};

}  // namespace rt
