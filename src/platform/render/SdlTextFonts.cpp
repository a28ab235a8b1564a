#include <algorithm>
#include "platform/render/SdlTextEngineParts.h"

namespace rt {

using namespace text_engine;

bool SdlTextEngine::hasFont(const std::string& family) { return face(family, false, false) != nullptr; }

void SdlTextEngine::reportOnce(const std::string& key, const std::string& message) {
  if (!reported_.insert(key).second) return;
  problems_.push_back(message);
  logWarning("text: " + message);
}

const SdlTextEngine::Face* SdlTextEngine::face(const std::string& family, bool bold, bool reportMissing) {
  if (!ttfStarted_ || family.empty()) return nullptr;
  auto key = std::make_pair(family, bold);
  auto it = faces_.find(key);
  if (it == faces_.end()) it = faces_.emplace(key, makeFace(family, bold)).first;
  // Told whichever way the family was first asked for.
  if (!it->second && reportMissing && !catalog_.find(family, bold))
    reportOnce("missing " + family, FontCatalog::missingMessage(family));
  return it->second.get();
}

std::unique_ptr<SdlTextEngine::Face> SdlTextEngine::makeFace(const std::string& family, bool bold) {
  auto file = catalog_.find(family, bold);
  if (!file) return nullptr;
  auto result = std::make_unique<Face>();
  result->family = family;
  result->file = *file;
  // A family without a bold face gets SDL_ttf's emboldening instead.
  auto regular = catalog_.find(family, false);
  result->syntheticBold = bold && regular && *regular == *file;
  const std::string problem = problemOf(*result);
  if (problem.empty()) return result;
  reportOnce("unusable " + fileKey(*file), "font \"" + family + "\" (" + file->file + ") cannot be used: " + problem);
  return nullptr;
}

std::string SdlTextEngine::problemOf(const Face& face) {
  // A file cut short still opens and maps its letters, but the outlines it
  // no longer holds load as empty glyphs: every basic letter it maps is loaded.
  const std::string key = fileKey(face.file);
  auto known = checked_.find(key);
  if (known != checked_.end()) return known->second;
  std::string problem;
  TTF_Font* f = font(face, kProbePixels);
  if (!f) problem = std::string("cannot be opened: ") + TTF_GetError();
  bool mapsAny = false;
  for (const ScriptFonts& script : kScripts) {
    for (char32_t c : script.letters) {
      if (!problem.empty()) break;
      if (!TTF_GlyphIsProvided32(f, c)) continue;
      mapsAny = true;
      int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
      if (TTF_GlyphMetrics32(f, c, &minX, &maxX, &minY, &maxY, &advance) != 0)
        problem = "cannot load its letter " + describeLetter(c) + ": " + TTF_GetError();
      else if (maxX <= minX || maxY <= minY)
        problem = "draws nothing for its letter " + describeLetter(c) + " (file damaged or cut short?)";
    }
  }
  if (problem.empty() && !mapsAny) problem = "has none of the basic Latin, Devanagari or Arabic letters";
  checked_.emplace(key, problem);
  return problem;
}

bool SdlTextEngine::covers(const Face& face, TextScript script) {
  TTF_Font* f = fontAtAnySize(face);
  if (!f) return false;
  const std::u32string_view letters = fontsFor(script).letters;
  return std::all_of(letters.begin(), letters.end(), [&](char32_t c) { return TTF_GlyphIsProvided32(f, c) != 0; });
}

const SdlTextEngine::Face* SdlTextEngine::scriptFace(TextScript script, bool bold) {
  auto key = std::make_pair(static_cast<int>(script), bold);
  auto it = scriptFaces_.find(key);
  if (it != scriptFaces_.end()) return it->second;
  const ScriptFonts& fonts = fontsFor(script);
  const Face* chosen = face(fonts.family, bold, true);
  if (chosen && !covers(*chosen, script)) {
    reportOnce("uncovered " + fileKey(chosen->file),
               "font \"" + chosen->family + "\" (" + chosen->file.file + ") lacks basic " + fonts.name + " letters");
    chosen = nullptr;
  }
  if (!chosen) {
    std::vector<std::string> candidates(fonts.standIns.begin(), fonts.standIns.end());
    for (std::string& family : catalog_.familiesFor(fonts.lang)) candidates.push_back(std::move(family));
    for (const std::string& family : candidates) {
      if (family == fonts.family) continue;
      const Face* standIn = face(family, bold, false);
      if (standIn && covers(*standIn, script)) {
        chosen = standIn;
        break;
      }
    }
    std::string name = fonts.name;
    if (chosen) {
      reportOnce("stand-in " + name, name + " text is drawn with \"" + chosen->family + "\" (" + chosen->file.file +
                                         ") in place of \"" + fonts.family + "\"");
    } else {
      std::string package = FontCatalog::packageFor(fonts.family);
      reportOnce("no font " + name,
                 "no installed font can draw " + name + " text" + (package.empty() ? "" : "; install " + package));
    }
  }
  scriptFaces_.emplace(key, chosen);
  return chosen;
}

TTF_Font* SdlTextEngine::font(const Face& face, double pixelSize) {
  if (!ttfStarted_) return nullptr;
  const int quarters = std::max(4, static_cast<int>(std::lround(pixelSize * 4)));
  OpenFont* open = openFont(face);
  if (!open) return nullptr;
  if (open->quarters != quarters) {
    // One font per face, set to each size as it is asked for: a font holds
    // its shaper's face (HarfBuzz's, and Graphite's tables for the fonts that
    // carry them, about a megabyte and a half), which a new size keeps, and
    // a page draws with a dozen sizes or more.
    if (TTF_SetFontSizeDPI(open->font, quarters, kQuarterDpi, kQuarterDpi) != 0) {
      reportOnce("unsized " + fileKey(face.file) + "@" + std::to_string(quarters),
                 "font \"" + face.family + "\" (" + face.file.file + ") cannot be set to " +
                     std::to_string(quarters / 4.0) + " px: " + TTF_GetError());
      return nullptr;
    }
    open->quarters = quarters;
  }
  return open->font;
}

TTF_Font* SdlTextEngine::fontAtAnySize(const Face& face) {
  OpenFont* open = ttfStarted_ ? openFont(face) : nullptr;
  return open ? open->font : nullptr;
}

SdlTextEngine::OpenFont* SdlTextEngine::openFont(const Face& face) {
  auto key = std::make_pair(face.file.file, face.file.index * 2 + (face.syntheticBold ? 1 : 0));
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return &it->second;
  if (unopenable_.count(face.file.file)) {
    SDL_SetError("cannot be opened");
    return nullptr;
  }
  const int quarters = static_cast<int>(std::lround(kProbePixels * 4));
  const std::vector<unsigned char>* bytes = fontFile(face.file.file);
  TTF_Font* f = bytes ? TTF_OpenFontIndexDPIRW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1,
                                               quarters, face.file.index, kQuarterDpi, kQuarterDpi)
                      : nullptr;
  if (!f) {
    // Told once, by the face's own check or here, and never tried again:
    // text is drawn all the time.
    const std::string why = TTF_GetError();
    unopenable_.insert(face.file.file);
    reportOnce("unusable " + fileKey(face.file),
               "font \"" + face.family + "\" (" + face.file.file + ") cannot be used: cannot be opened: " + why);
    SDL_SetError("%s", why.c_str());
    return nullptr;
  }
  TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  TTF_SetFontKerning(f, 1);
  if (face.syntheticBold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
  ++fontsOpened_;
  return &fonts_.emplace(key, OpenFont{f, quarters}).first->second;
}

const std::vector<unsigned char>* SdlTextEngine::fontFile(const std::string& file) {
  auto it = fontFiles_.find(file);
  if (it != fontFiles_.end()) return &it->second;
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(file, ec);
  // Font files are a few megabytes at most; one too large for SDL's reader is refused.
  if (ec || size == 0 || size > uintmax_t(std::numeric_limits<int>::max())) {
    SDL_SetError("cannot read the file");
    return nullptr;
  }
  std::vector<unsigned char> bytes(static_cast<size_t>(size));
  std::ifstream in(file, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    SDL_SetError("cannot read the file");
    return nullptr;
  }
  return &fontFiles_.emplace(file, std::move(bytes)).first->second;
}

}  // namespace rt
