// The words a recording says: every timing names an object that an instance
// of its symbol prints, and lies within the recording.
#include "checker/Checker.h"

#include <sndfile.h>

#include <string>

namespace vt::checker {

namespace {

/// The recording's length in milliseconds, or -1 when it cannot be read (the
/// sound rules say why).
int64_t lengthMs(const fs::path& file) {
  SF_INFO info{};
  SNDFILE* sf = sf_open(file.c_str(), SFM_READ, &info);
  if (!sf) return -1;
  sf_close(sf);
  if (info.frames <= 0 || info.samplerate <= 0) return -1;
  return info.frames * 1000 / info.samplerate;
}

}  // namespace

/// Walks `path` through the first frame of `symbol` as an instance builds it:
/// a name among the placements standing on frame 1, and from a button into
/// its up state. Empty when the path names an object; else what is missing.
std::string Checker::missingOnPath(const std::string& symbol, const std::string& path) const {
  const SymbolDef* at = def(symbol);
  std::string walked = symbol;
  size_t start = 0;
  while (at) {
    if (at->kind == Kind::Button) {
      walked += " (up)";
      at = def(at->upState);
      if (!at) return "no up state in " + walked;
    }
    size_t slash = path.find('/', start);
    std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const Placement* p = find(*at, name, 1);
    if (!p) return "no " + inQuotes(name) + " in " + walked;
    walked += "/" + name;
    if (slash == std::string::npos) return {};
    start = slash + 1;
    at = def(p->symbol);
  }
  return "no symbol " + inQuotes(symbol);
}

void Checker::checkWordTimings() {
  for (const auto& [sound, s] : lib_.sounds()) {
    if (s.words.empty()) continue;
    const int64_t length = lengthMs(pack_ / s.file);
    for (const auto& [symbol, timings] : s.words) {
      std::string field = "sounds.";
      field += sound;
      field += ".words.";
      field += symbol;
      if (!def(symbol)) {
        problem("", "field " + inQuotes(field) + ": timings for symbol " + inQuotes(symbol) +
                        ", which the pack does not have (expected the symbol that prints the words)");
        continue;
      }
      for (size_t i = 0; i < timings.size(); ++i) {
        const rt::WordTiming& t = timings[i];
        const std::string at = field + "[" + std::to_string(i) + "]";
        if (std::string why = missingOnPath(symbol, t.path); !why.empty()) {
          std::string line = "field " + inQuotes(at + "[2]") + ": " + inQuotes(t.path);
          line += " points at nothing: ";
          line += why;
          problem("", line);
        }
        if (length >= 0 && t.endMs > length)
          problem("", "field " + inQuotes(at + "[1]") + ": ends at " + std::to_string(t.endMs) +
                          " ms, past the end of " + s.file + " (" + std::to_string(length) + " ms)");
      }
    }
  }
}

}  // namespace vt::checker
