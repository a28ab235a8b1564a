// Every recording of the shipped pack, entered where its clips start segments:
// the samples after each label, read by a decoder that seeks there, are the
// ones a decode from the start gives, and the seek lands once.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "platform/content/Library.h"
#include "platform/sound/AudioDecoder.h"

namespace {

constexpr int kMixerRate = 48000;

// The sample offsets where each recording's segments start, over every clip
// laid along it: its first sound frame and every label.
std::map<std::string, std::set<int64_t>> segmentStarts(const rt::Library& library) {
  std::map<std::string, std::set<int64_t>> starts;
  const int fps = library.frameRate();
  for (const auto& entry : library.symbols()) {
    const auto& def = entry.second;
    if (def.recording.empty()) continue;
    auto offsetOf = [&](int frame) { return int64_t(frame - def.recordingFirstFrame) * kMixerRate / fps; };
    std::set<int64_t>& mine = starts[def.recording];
    mine.insert(offsetOf(std::max(def.recordingFirstFrame, 1)));
    for (const auto& [label, frame] : def.labels)
      if (offsetOf(frame) >= 0) mine.insert(offsetOf(frame));
  }
  return starts;
}

// Checks block `index` of `decoder` against the whole decode; false at the
// first sample that differs (reported).
bool blockMatches(rt::AudioDecoder& decoder, int64_t index, const std::vector<float>& whole, const std::string& what) {
  std::vector<float> block;
  if (!decoder.decodeBlock(index, block)) {
    ADD_FAILURE() << what << ": block " << index << " did not decode";
    return false;
  }
  const size_t start = static_cast<size_t>(index * decoder.blockFrames());
  for (size_t i = 0; i < block.size(); ++i) {
    if (block[i] != whole[start + i]) {
      ADD_FAILURE() << what << ": block " << index << " differs at sample " << start + i;
      return false;
    }
  }
  return true;
}

TEST(ShippedPackSeek, EveryLabelOfEveryStripSeeksExactlyOnTheFirstTry) {
  const std::filesystem::path pack = std::filesystem::path(VT_SOURCE_DIR) / "content";
  rt::Library library;
  library.load(pack);
  const auto starts = segmentStarts(library);
  ASSERT_GT(starts.size(), 40u) << "the pack's strips should lay clips along their recordings";
  int labelsChecked = 0;
  for (const auto& [sound, offsets] : starts) {
    const rt::SoundDef* def = library.soundDef(sound);
    ASSERT_TRUE(def) << sound;
    const std::filesystem::path file = pack / def->file;
    std::vector<float> whole;
    ASSERT_TRUE(rt::decodeSamples(file, kMixerRate, whole)) << file;

    // A decoder that has read nothing yet, sent straight to each label.
    for (int64_t offset : offsets) {
      auto fresh = rt::AudioDecoder::open(file, kMixerRate);
      ASSERT_TRUE(fresh) << file;
      if (offset >= fresh->length()) continue;
      const std::string what = def->file + " at sample " + std::to_string(offset);
      if (!blockMatches(*fresh, fresh->blockOf(offset), whole, what)) return;
      EXPECT_LE(fresh->landings(), 1) << what;
      ++labelsChecked;
    }
    // One decoder through every label in file order, as a page entry asks for
    // them, then back to the first: each seek after reading lands once too.
    auto decoder = rt::AudioDecoder::open(file, kMixerRate);
    ASSERT_TRUE(decoder) << file;
    std::set<int64_t> blocks;
    for (int64_t offset : offsets)
      if (offset < decoder->length()) blocks.insert(decoder->blockOf(offset));
    int seeks = 0;
    for (int64_t index : blocks) {
      if (!blockMatches(*decoder, index, whole, def->file + " in file order")) return;
      ++seeks;
    }
    if (!blocks.empty() && !blockMatches(*decoder, *blocks.begin(), whole, def->file + " back to the first label"))
      return;
    EXPECT_LE(decoder->landings(), seeks + 1) << def->file;
  }
  EXPECT_GT(labelsChecked, 500);
}

}  // namespace
