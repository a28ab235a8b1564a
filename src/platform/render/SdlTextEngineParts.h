#pragma once
// What the text engine's files share: its faces, runs and layouts, the
// scripts' fonts and the sizes it works at. Only SdlTextEngine*.cpp include it.
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string_view>

#include "platform/base/Log.h"
#include "platform/base/Utf8.h"
#include "platform/render/SdlTextEngine.h"
#include "platform/render/TextLines.h"
#include "platform/render/TextRuns.h"

namespace rt::text_engine {

// Widths for layout are taken at twice the stage size: hinting then moves
// each advance by at most a quarter of a stage unit.
inline constexpr double kMeasureScale = 2.0;
// Fonts are opened at quarter-pixel sizes (point size in quarters at 18 dpi).
inline constexpr unsigned kQuarterDpi = 18;
inline constexpr size_t kMaxLayouts = 4096;

// The size a face is tried at, and the one the run splitter asks for glyphs at.
inline constexpr double kProbePixels = 16;

/// How each script is drawn: its own family, and where a stand-in is looked
/// for when that family is missing or unusable.
struct ScriptFonts {
  TextScript script;
  const char* name;
  const char* family;
  /// Families preferred as stand-ins, in order, before the other families
  /// fontconfig has for the language (in name order).
  std::array<const char*, 3> standIns;
  const char* lang;
  /// The basic letters: a face that maps one of them to an empty glyph is
  /// damaged, and one that lacks one cannot stand for the script.
  std::u32string_view letters;
};

inline const ScriptFonts kScripts[] = {
    {TextScript::Latin,
     "Latin",
     "Noto Sans",
     {"DejaVu Sans", "Noto Serif", "Liberation Sans"},
     "en",
     U"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"},
    {TextScript::Devanagari,
     "Devanagari",
     "Noto Sans Devanagari",
     {"Noto Serif Devanagari", "Lohit Devanagari", "Noto Sans Devanagari UI"},
     "hi",
     U"अआइईउऊएऐओऔकखगघचछजझटठडढणतथदधनपफबभमयरलवशषसह"},
    {TextScript::Arabic,
     "Arabic",
     "Amiri",
     {"Noto Naskh Arabic", "Amiri Quran", "Noto Sans Arabic"},
     "ar",
     U"ابتثجحخدذرزسشصضطظعغفقكلمنهوي"},
};

inline const ScriptFonts& fontsFor(TextScript script) {
  for (const ScriptFonts& s : kScripts)
    if (s.script == script) return s;
  return kScripts[0];
}

inline std::string fileKey(const FontCatalog::Face& file) { return file.file + '#' + std::to_string(file.index); }

// A letter named in a message: itself and its code point.
inline std::string describeLetter(char32_t c) {
  std::string out;
  appendUtf8(out, c);
  char code[16];
  std::snprintf(code, sizeof code, " (U+%04X)", static_cast<unsigned>(c));
  return out + code;
}

inline std::string encodeUtf8(const std::u32string& s, size_t begin, size_t end) {
  std::string out;
  out.reserve((end - begin) * 3);
  for (size_t i = begin; i < end; ++i) appendUtf8(out, s[i] == '\t' ? U' ' : s[i]);
  return out;
}

inline std::string layoutKey(const TextStyle& style, const std::string& text, double wrapWidth) {
  std::string key;
  key.reserve(text.size() + style.font.size() + 64);
  key += style.font;
  key += '\x1f';
  key += std::to_string(style.size);
  key += style.bold ? 'B' : 'b';
  key += style.multiline ? 'M' : 'm';
  key += style.direction == TextDirection::RightToLeft ? 'R' : 'L';
  key += static_cast<char>('0' + static_cast<int>(style.align));
  key += std::to_string(style.lineSpacing);
  key += '\x1f';
  key += std::to_string(style.multiline ? wrapWidth : 0.0);
  key += '\x1f';
  key += text;
  return key;
}

}  // namespace rt::text_engine

namespace rt {

struct SdlTextEngine::Face {
  std::string family;
  FontCatalog::Face file;
  bool syntheticBold = false;
};

struct SdlTextEngine::Run {
  size_t paragraph = 0;
  size_t begin = 0, end = 0;  // code point range in the paragraph
  const Face* face = nullptr;
  TextScript script = TextScript::Common;
  int level = 0;  // bidi embedding level: odd runs are right to left
};

struct SdlTextEngine::Line {
  size_t paragraph = 0;
  std::vector<Run> runs;  // logical order, clipped to the line, trailing spaces dropped
  double width = 0;       // stage units
};

struct SdlTextEngine::Layout {
  std::vector<std::u32string> paragraphs;
  std::vector<std::vector<Run>> runs;
  std::vector<bool> rightToLeft;
  std::vector<Line> lines;
  const Face* primary = nullptr;
  double width = 0, height = 0;
};

}  // namespace rt
