// What the pack's symbols play and show: every sound asset present and
// decodable, every picture file present, every font family available.
#include "checker/Checker.h"

#include <sndfile.h>

#include <string>
#include <vector>

#include "catalogue/SoundAssetList.h"
#include "platform/display/TextField.h"

namespace vt::checker {

namespace {

/// Opens the file with libsndfile and reads its first block; empty when it decodes.
std::string decodeProblem(const fs::path& file) {
  SF_INFO info{};
  SNDFILE* sf = sf_open(file.c_str(), SFM_READ, &info);
  if (!sf) return std::string("cannot be decoded: ") + sf_strerror(nullptr) + " (expected OGG Vorbis)";
  std::string why;
  if (info.frames <= 0 || info.channels <= 0 || info.samplerate <= 0) {
    why = "holds no samples (expected a recording)";
  } else {
    std::vector<float> block(static_cast<size_t>(1024) * info.channels);
    if (sf_readf_float(sf, block.data(), 1024) <= 0)
      why = std::string("cannot be decoded: ") + sf_strerror(sf) + " (expected OGG Vorbis)";
  }
  sf_close(sf);
  return why;
}

}  // namespace

void Checker::checkSounds() {
  for (const auto& name : namedSoundAssets())
    if (!lib_.soundDef(name)) problem(name, "sound asset missing (expected among the sounds)");
  for (const auto& [name, s] : lib_.sounds()) {
    fs::path file = pack_ / s.file;
    if (!fs::is_regular_file(file)) {
      report(file.string(), name, "file missing (expected the recording of sound " + inQuotes(name) + ")");
      continue;
    }
    std::string why = decodeProblem(file);
    if (!why.empty()) report(file.string(), name, why);
  }
}

void Checker::checkBitmaps() {
  for (const auto& [name, d] : lib_.symbols())
    if (d.kind == Kind::Bitmap && !fs::is_regular_file(pack_ / d.file))
      report((pack_ / d.file).string(), name, "image file missing (expected a PNG in the pack)");
}

void Checker::checkFonts() {
  if (!fonts_) return;
  std::map<std::string, std::string> families;  // family -> first symbol naming it
  for (const auto& [name, d] : lib_.symbols())
    if ((d.kind == Kind::Text || d.kind == Kind::Radio) && !d.textStyle.font.empty())
      families.emplace(d.textStyle.font, name);
  for (const auto& [family, symbol] : families)
    if (!fonts_->hasFont(family))
      problem(symbol,
              "font family " + inQuotes(family) + " not available (expected installed, found through fontconfig)");
}

}  // namespace vt::checker
