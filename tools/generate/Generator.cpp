#include "Generator.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "OggFile.h"
#include "Theme.h"
#include "catalogue/SoundAssetList.h"
#include "platform/render/SdlTextEngine.h"

namespace vt::gen {

namespace fs = std::filesystem;

namespace {

constexpr int kFps = 24;
constexpr int kRate = 22050;
// Quality is modest: these are placeholder voices, and long silences cost little.
constexpr double kCompression = 0.75;
// A segment's voice starts a moment after its first frame and leaves a short
// rest before the next one, so taps on neighbouring words stay distinct.
constexpr int kLeadFrames = 2;
constexpr int kTailFrames = 8;
constexpr int kShortestSegment = 24;
// A strip longer than this is streamed rather than decoded whole.
constexpr int kStreamFrames = 60 * kFps;

long sampleOfFrame(int frameFromStart) {
  return static_cast<long>(std::llround(static_cast<double>(frameFromStart) * kRate / kFps));
}

int framesFor(size_t samples) { return static_cast<int>(std::ceil(samples * double(kFps) / kRate)); }

rt::TextStyle styleOf(const TextSpec& s) {
  rt::TextStyle t;
  t.font = s.font;
  t.size = s.size;
  t.bold = s.bold;
  t.multiline = s.multiline;
  t.lineSpacing = s.lineSpacing;
  t.direction = s.direction == "rtl" ? rt::TextDirection::RightToLeft : rt::TextDirection::LeftToRight;
  t.align = s.align == "center"  ? rt::TextAlign::Center
            : s.align == "right" ? rt::TextAlign::Right
                                 : rt::TextAlign::Left;
  return t;
}

}  // namespace

Generator::Generator(Tables tables, fs::path out) : tables_(std::move(tables)), out_(std::move(out)) {
  text_ = std::make_unique<rt::SdlTextEngine>();
  speech_ = std::make_unique<Speech>();
  if (speech_->sampleRate() != kRate)
    throw std::runtime_error("espeak-ng speaks at " + std::to_string(speech_->sampleRate()) + " Hz (expected 22050)");
  for (const std::string& family : {theme::kArabicFont, theme::kHindiFont, theme::kLatinFont})
    if (!text_->hasFont(family))
      throw std::runtime_error("font family \"" + family + "\" is not installed (scripts/deps installs it)");
}

Generator::~Generator() = default;

Box Generator::measure(const TextSpec& spec, double wrapWidth) {
  rt::Rect r = text_->measure(styleOf(spec), spec.text, wrapWidth);
  return {0, 0, r.width, r.height};
}

Box Generator::ink(const TextSpec& spec, double wrapWidth) {
  // Drawn at two pixels a unit, finer than a phone shows a page; every pixel
  // the text covers at all counts.
  constexpr double kScale = 2;
  Box box = measure(spec, wrapWidth);
  rt::SdlTextEngine::TextImage image =
      text_->render(styleOf(spec), spec.text, wrapWidth > 0 ? wrapWidth : box.w + 1, box.h, kScale);
  if (!image) return {};
  const SDL_Surface* s = image.surface.get();
  int top = s->h, bottom = -1, left = s->w, right = -1;
  for (int y = 0; y < s->h; ++y) {
    const auto* row =
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + ptrdiff_t(y) * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if (row[x] >> 24) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        left = std::min(left, x);
        right = std::max(right, x);
      }
  }
  if (bottom < top) return {};
  return {(left - image.boxX) / kScale, (top - image.boxY) / kScale, (right - left + 1) / kScale,
          (bottom - top + 1) / kScale};
}

void Generator::addSymbol(const std::string& name, Json def, const std::string& where) {
  if (symbols_.contains(name)) throw std::runtime_error(where + ": symbol \"" + name + "\" is made twice");
  symbols_[name] = std::move(def);
}

std::string Generator::addImage(const std::string& name, const std::vector<uint8_t>& png) {
  std::string path = "images/" + name + ".png";
  files_[path] = png;
  return path;
}

void Generator::addFile(const std::string& packPath, std::vector<uint8_t> bytes) {
  files_[packPath] = std::move(bytes);
}

void Generator::requireAsset(const std::string& name, const AssetText& text) {
  auto it = assets_.find(name);
  if (it != assets_.end()) {
    if (it->second.said != text.said || it->second.fromStrip != text.fromStrip)
      throw std::runtime_error(text.where + ": asset \"" + name + "\" already says something else (" +
                               it->second.where + ")");
    return;
  }
  assets_[name] = text;
}

const StripRow& Generator::stripRow(const std::string& cls, const std::string& where) const {
  auto it = tables_.strips.find(cls);
  if (it == tables_.strips.end())
    throw std::runtime_error(where + ": strip class \"" + cls + "\" has no rows in strips.json");
  return it->second;
}

void Generator::useIndicator(const std::string& owner, IndicatorUse use) {
  if (indicators_.count(use.cls))
    throw std::runtime_error(use.where + ": indicator class " + use.cls + " already stands in " +
                             indicators_[use.cls].where + " (each indicator draws over one layout)");
  (void)owner;
  indicators_[use.cls] = std::move(use);
}

void Generator::build() {
  buildPictures();
  buildBook();
  buildSounds();
  buildStrips();
  buildScreens();

  Json lib;
  lib["format"] = 1;
  lib["frameRate"] = kFps;
  lib["stage"] = {{"width", 750}, {"height", 1334}};
  lib["root"] = "VelmiTorvel";
  lib["comment"] = "Generated by tools/generate from the tables in tools/pack; edit those and regenerate.";
  // One symbol per line: short enough to diff, without the bulk of full indentation.
  std::string out = "{\n";
  for (const auto& [key, value] : lib.items()) out += "  \"" + key + "\": " + value.dump() + ",\n";
  out += "  \"sounds\": {\n";
  size_t i = 0;
  for (const auto& [name, s] : sounds_.items())
    out += "    " + Json(name).dump() + ": " + s.dump() + (++i < sounds_.size() ? ",\n" : "\n");
  out += "  },\n  \"symbols\": {\n";
  i = 0;
  for (const auto& [name, s] : symbols_.items())
    out += "    " + Json(name).dump() + ": " + s.dump() + (++i < symbols_.size() ? ",\n" : "\n");
  out += "  }\n}\n";
  libraryText_ = std::move(out);
}

int Generator::write() {
  int written = 0;
  fs::create_directories(out_);
  if (writeIfChanged(out_ / "library.json", libraryText_)) ++written;
  std::set<fs::path> keep;
  for (const auto& [path, bytes] : files_) {
    keep.insert(fs::weakly_canonical(out_ / path));
    if (writeIfChanged(out_ / path, bytes)) ++written;
  }
  // Only the generator's own folders are swept: a renamed asset leaves no stale file.
  for (const char* folder : {"sounds", "images", "self_advert/logo"}) {
    fs::path dir = out_ / folder;
    if (!fs::exists(dir)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
      if (entry.is_regular_file() && !keep.count(fs::weakly_canonical(entry.path()))) fs::remove(entry.path());
  }
  return written;
}

std::vector<std::string> Generator::differences() const {
  std::vector<std::string> out;
  auto same = [&](const fs::path& file, const std::string& bytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return old == bytes;
  };
  if (!same(out_ / "library.json", libraryText_)) out.push_back("library.json");
  std::set<fs::path> keep;
  for (const auto& [path, bytes] : files_) {
    keep.insert(fs::weakly_canonical(out_ / path));
    if (!same(out_ / path, std::string(bytes.begin(), bytes.end()))) out.push_back(path);
  }
  for (const char* folder : {"sounds", "images", "self_advert/logo"}) {
    fs::path dir = out_ / folder;
    if (!fs::exists(dir)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
      if (entry.is_regular_file() && !keep.count(fs::weakly_canonical(entry.path())))
        out.push_back(fs::relative(entry.path(), out_).string() + " (no table makes it)");
  }
  return out;
}

// --- speech ------------------------------------------------------------------

Spoken Generator::speakAll(Voice voice, const std::string& text, int repeat, const std::string& where) {
  std::string key = std::string(voice == Voice::Arabic ? "ar:" : "hi:") + text;
  auto it = speechCache_.find(key);
  if (it == speechCache_.end()) {
    // espeak spells out what it cannot read ("letter", "sukun", digits by
    // name); such a text would give a recording of gibberish, so it is refused.
    if (voice == Voice::Arabic) {
      std::string ph = speech_->phonemes(voice, text);
      for (const char* bad : {"l'et@", "suk'u:n", "h'arf"})
        if (ph.find(bad) != std::string::npos)
          throw std::runtime_error(where + ": espeak-ng cannot read \"" + text + "\" (it hears: " + ph +
                                   "); write it with the usual vowel marks or give a \"say\"");
    }
    try {
      it = speechCache_.emplace(key, speech_->say(voice, text, Speech::defaultRate(voice))).first;
    } catch (const std::exception& e) {
      throw std::runtime_error(where + ": " + e.what());
    }
  }
  if (repeat <= 1) return it->second;
  Spoken out;
  const std::vector<int16_t> gap(kRate * 35 / 100, 0);
  for (int r = 0; r < repeat; ++r) {
    if (r) out.samples.insert(out.samples.end(), gap.begin(), gap.end());
    const long at = static_cast<long>(out.samples.size());
    for (WordSpan w : it->second.words) {
      w.begin += at;
      w.end += at;
      out.words.push_back(w);
    }
    out.samples.insert(out.samples.end(), it->second.samples.begin(), it->second.samples.end());
  }
  return out;
}

std::string Generator::segmentKey(const std::string& cls, int k) { return cls + "#" + std::to_string(k); }

size_t Generator::wordCount(Voice voice, const std::string& text) { return Speech::words(voice, text).size(); }

void Generator::printedAt(const std::string& key, const std::string& layout, std::vector<std::string> paths,
                          bool replace) {
  WordPaths& at = printed_[key];
  if (replace || !at.count(layout)) at[layout] = std::move(paths);
}

void Generator::readAfter(const std::string& key, ReadAloud text) { readAfter_[key].push_back(std::move(text)); }

namespace {
// A printed text read after a recording's own words comes after a breath, and
// each one after the other with a shorter one.
constexpr long kReadAloudPause = kRate * 45 / 100;
constexpr long kBetweenReadings = kRate * 30 / 100;

void addSpoken(Heard& heard, const Spoken& spoken, const WordPaths& at) {
  const long offset = static_cast<long>(heard.samples.size());
  for (const WordSpan& w : spoken.words) {
    Heard::Word word{offset + w.begin, offset + w.end, {}};
    for (const auto& [layout, paths] : at)
      if (w.word < static_cast<int>(paths.size()) && !paths[w.word].empty()) word.at[layout] = paths[w.word];
    heard.words.push_back(std::move(word));
  }
  heard.samples.insert(heard.samples.end(), spoken.samples.begin(), spoken.samples.end());
}
}  // namespace

Heard Generator::hear(const std::string& key, Voice voice, const std::string& said, int repeat,
                      const std::string& where) {
  Heard heard;
  auto printed = printed_.find(key);
  addSpoken(heard, speakAll(voice, said, repeat, where), printed == printed_.end() ? WordPaths{} : printed->second);
  auto more = readAfter_.find(key);
  if (more == readAfter_.end()) return heard;
  for (size_t i = 0; i < more->second.size(); ++i) {
    const ReadAloud& r = more->second[i];
    heard.samples.insert(heard.samples.end(), i == 0 ? kReadAloudPause : kBetweenReadings, 0);
    addSpoken(heard, speakAll(r.voice, r.text, 1, r.where), r.at);
  }
  return heard;
}

void Timings::add(const Heard& heard, long offset, long limit) {
  for (const Heard::Word& w : heard.words) {
    if (w.begin >= limit) continue;
    for (const auto& [layout, path] : w.at)
      byLayout[layout].push_back({offset + w.begin, offset + std::min(w.end, limit), path});
  }
}

Json Timings::json(int rate, long total) const {
  // A word too short to see lit (a lone consonant) stays lit a little longer
  // where the recording leaves room before the next word.
  const long shortest = rate / 4;
  Json out = Json::object();
  auto ms = [rate](long sample) { return static_cast<long>(std::llround(sample * 1000.0 / rate)); };
  for (const auto& [layout, entries] : byLayout) {
    Json list = Json::array();
    long previous = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
      const Entry& e = entries[i];
      long end = e.end;
      if (end - e.begin < shortest)
        end = std::min({e.begin + shortest, total, i + 1 < entries.size() ? entries[i + 1].begin : total});
      // Never past the recording's last whole millisecond.
      long start = std::max(ms(e.begin), previous), stop = std::min(ms(std::max(end, e.end)), total * 1000 / rate);
      if (stop <= start) continue;
      list.push_back(Json::array({start, stop, e.path}));
      previous = stop;
    }
    if (!list.empty()) out[layout] = std::move(list);
  }
  return out;
}

bool Generator::recited(const SegmentRow& s) {
  if (s.voice != Voice::Arabic || s.label.empty() || s.label[0] != '_' || !s.silentLike.empty()) return false;
  return s.label.size() >= 2 && std::isdigit(static_cast<unsigned char>(s.label[1]));
}

std::string Generator::stripArabic(const std::string& cls) const {
  const StripRow& row = stripRow(cls, "full recitation");
  std::string all;
  for (const SegmentRow& s : row.segments)
    if (recited(s)) all += (all.empty() ? "" : " ") + s.said;
  return all;
}

const Heard& Generator::assetHeard(const std::string& name) {
  auto it = heard_.find(name);
  if (it != heard_.end()) return it->second;
  auto a = assets_.find(name);
  if (a == assets_.end()) throw std::runtime_error("sound asset \"" + name + "\" is said by no table row");
  AssetText text = a->second;
  if (!text.fromStrip.empty()) {
    text.said = stripArabic(text.fromStrip);
    // A recitation's words are printed where its strip's segments are, one
    // segment after the other, unless a layout prints the text whole.
    const StripRow& row = stripRow(text.fromStrip, text.where);
    WordPaths joined;
    size_t before = 0;
    for (size_t k = 0; k < row.segments.size(); ++k) {
      const SegmentRow& s = row.segments[k];
      if (!recited(s)) continue;
      const size_t n = wordCount(s.voice, s.said);
      if (auto p = printed_.find(segmentKey(text.fromStrip, static_cast<int>(k) + 1)); p != printed_.end())
        for (const auto& [layout, paths] : p->second) {
          std::vector<std::string>& all = joined[layout];
          all.resize(before, "");
          all.insert(all.end(), paths.begin(), paths.end());
          all.resize(before + n, "");
        }
      before += n;
    }
    for (auto& [layout, paths] : joined) printedAt(name, layout, std::move(paths));
  }
  if (text.said.empty()) throw std::runtime_error(text.where + ": asset \"" + name + "\" has nothing to say");
  Heard heard = hear(name, text.voice, text.said, text.repeat, text.where);
  // A short lead-in so the first syllable is not clipped by the device.
  const long lead = kRate / 10;
  heard.samples.insert(heard.samples.begin(), lead, 0);
  heard.samples.insert(heard.samples.end(), kRate / 5, 0);
  for (Heard::Word& w : heard.words) {
    w.begin += lead;
    w.end += lead;
  }
  return heard_[name] = std::move(heard);
}

const Heard& Generator::segmentHeard(const StripClass& cls, int k) {
  const std::string key = segmentKey(std::string(cls.name), k);
  auto it = heard_.find(key);
  if (it != heard_.end()) return it->second;
  const SegmentRow& s = stripRow(std::string(cls.name), "strips.json").segments[k - 1];
  return heard_[key] = hear(key, s.voice, s.said, s.repeat, s.where);
}

void Generator::buildSounds() {
  std::vector<std::string> missing;
  for (const std::string& name : namedSoundAssets())
    if (!assets_.count(name)) missing.push_back(name);
  if (!missing.empty()) {
    std::string list;
    for (const auto& m : missing) list += " " + m;
    throw std::runtime_error("the pages say nothing for these sound assets the code plays:" + list);
  }
  for (const auto& [name, text] : assets_) {
    const Heard& heard = assetHeard(name);
    std::string file = "sounds/" + name + ".ogg";
    addFile(file, encodeOggVorbis(heard.samples, kRate, kCompression, stableHash(file)));
    Json sdef{{"file", file}};
    Timings timings;
    timings.add(heard, 0, static_cast<long>(heard.samples.size()));
    if (!timings.empty()) sdef["words"] = timings.json(kRate, static_cast<long>(heard.samples.size()));
    sounds_[name] = sdef;
  }
}

// --- strips ------------------------------------------------------------------

namespace {

/// End frames for segments of the given spoken lengths. Runs of free segments
/// end at a fixed end frame; the room left in a run is shared out as silence
/// among the segments whose length the table leaves free (`exact` 0), so every
/// fixed frame lands exactly. A run too long for its room is tried again at the
/// tightest lengths before it is an error.
std::vector<int> shareOutFrames(const StripClass& cls, std::vector<int> natural, const std::vector<int>& tightest,
                                const std::vector<int>& exact, const std::string& where) {
  std::vector<int> fixed(natural.size(), 0);
  for (const FixedEnd& e : cls.fixedEnds) fixed[e.segment - 1] = e.frame;
  for (size_t k = 0; k < natural.size(); ++k) {
    if (!exact[k]) continue;
    if (exact[k] < tightest[k])
      throw std::runtime_error(where + ": segment " + std::to_string(k + 1) + " is given " + std::to_string(exact[k]) +
                               " frames, but its voice needs " + std::to_string(tightest[k]));
    natural[k] = exact[k];
  }
  std::vector<int> ends(natural.size(), 0);
  int previous = 1;
  size_t runStart = 0;
  for (size_t k = 0; k < natural.size(); ++k) {
    if (!fixed[k]) continue;
    int room = fixed[k] - previous;
    int need = 0, free = 0;
    for (size_t j = runStart; j <= k; ++j) {
      need += natural[j];
      free += exact[j] ? 0 : 1;
    }
    if (need > room) {
      need = 0;
      for (size_t j = runStart; j <= k; ++j) need += natural[j] = exact[j] ? exact[j] : tightest[j];
    }
    if (need > room || (free == 0 && need != room))
      throw std::runtime_error(where + ": segments " + std::to_string(runStart + 1) + " to " + std::to_string(k + 1) +
                               " need " + std::to_string(need) + " frames, but end frame " + std::to_string(fixed[k]) +
                               " leaves " + std::to_string(room) + "; shorten their texts or their \"frames\"");
    int spare = room - need;
    int given = 0;
    for (size_t j = runStart; j <= k; ++j) {
      int share = 0;
      if (!exact[j]) {
        share = spare / free + (given < spare % free ? 1 : 0);
        ++given;
      }
      previous += natural[j] + share;
      ends[j] = previous;
    }
    runStart = k + 1;
  }
  for (size_t j = runStart; j < natural.size(); ++j) {
    previous += natural[j];
    ends[j] = previous;
  }
  return ends;
}

}  // namespace

void Generator::planStrip(const StripClass& cls) {
  if (plans_.count(std::string(cls.name))) return;
  const std::string where = "strips.json: " + std::string(cls.name);
  if (cls.kind == StripKind::Indicator) {
    planIndicator(cls, where);
    return;
  }
  StripPlan plan;
  plan.cls = &cls;
  const StripRow& row = stripRow(std::string(cls.name), where);
  plan.row = &row;
  if (static_cast<int>(row.segments.size()) != cls.segments)
    throw std::runtime_error(where + ": has " + std::to_string(row.segments.size()) + " segments (the catalogue says " +
                             std::to_string(cls.segments) + ")");
  std::vector<int> natural, tightest, exact;
  segmentLengths(cls, row, natural, tightest);
  for (const SegmentRow& seg : row.segments) exact.push_back(seg.frames);
  plan.ends = shareOutFrames(cls, std::move(natural), tightest, exact, where);
  if (cls.lengths) requireLengths(cls, row, plan.ends);
  plan.frames = plan.ends.back();
  plans_[std::string(cls.name)] = plan;
}

void Generator::planIndicator(const StripClass& cls, const std::string& where) {
  // An indicator follows its sound twin: the same segments, and the end
  // frames the catalogue gives it where they differ from the twin's.
  const StripClass* twin = findStripClass(cls.twin);
  if (!twin) throw std::runtime_error(where + ": twin " + std::string(cls.twin) + " is not in the catalogue");
  planStrip(*twin);
  const StripPlan& sound = plans_.at(std::string(cls.twin));
  StripPlan plan;
  plan.cls = &cls;
  plan.row = sound.row;
  plan.ends = sound.ends;
  for (const FixedEnd& e : cls.fixedEnds) plan.ends[e.segment - 1] = e.frame;
  for (size_t i = 1; i < plan.ends.size(); ++i)
    if (plan.ends[i] <= plan.ends[i - 1])
      throw std::runtime_error(where + ": its fixed end frames leave segment " + std::to_string(i + 1) + " empty");
  plan.frames = plan.ends.back();
  plans_[std::string(cls.name)] = plan;
}

void Generator::segmentLengths(const StripClass& cls, const StripRow& row, std::vector<int>& natural,
                               std::vector<int>& tightest) {
  for (size_t k = 0; k < row.segments.size(); ++k) {
    const SegmentRow& s = row.segments[k];
    size_t samples = s.silentLike.empty() ? segmentHeard(cls, static_cast<int>(k) + 1).samples.size()
                                          : assetHeard(s.silentLike).samples.size();
    int n = framesFor(samples) + kLeadFrames + kTailFrames;
    if (!s.silentLike.empty()) n = framesFor(samples);
    natural.push_back(std::max(n, kShortestSegment));
    // Where the catalogue fixes a short segment, the voice may run almost to its end.
    tightest.push_back(framesFor(samples) + kLeadFrames + 1);
  }
  if (!cls.lengths) return;
  for (size_t k = 0; k < natural.size(); ++k) {
    if (natural[k] > cls.lengths->longest)
      throw std::runtime_error(row.segments[k].where + ": is " + std::to_string(natural[k]) +
                               " frames long spoken (at most " + std::to_string(cls.lengths->longest) +
                               " fit this strip); shorten its text");
    natural[k] = std::max(natural[k], cls.lengths->shortest);
  }
}

void Generator::requireLengths(const StripClass& cls, const StripRow& row, const std::vector<int>& ends) {
  // The catalogue's range is the strip's own: within it, and both ends met.
  int previous = 1, shortest = ends.front() - 1, longest = 0;
  for (size_t k = 0; k < ends.size(); ++k) {
    int length = ends[k] - previous;
    previous = ends[k];
    if (length < cls.lengths->shortest || length > cls.lengths->longest)
      throw std::runtime_error(row.segments[k].where + ": comes out " + std::to_string(length) + " frames long (the " +
                               "catalogue wants " + std::to_string(cls.lengths->shortest) + " to " +
                               std::to_string(cls.lengths->longest) + "); set its \"frames\"");
    shortest = std::min(shortest, length);
    longest = std::max(longest, length);
  }
  if (shortest != cls.lengths->shortest || longest != cls.lengths->longest)
    throw std::runtime_error("strips.json: " + std::string(cls.name) + ": its segments run from " +
                             std::to_string(shortest) + " to " + std::to_string(longest) + " frames (the catalogue " +
                             "wants exactly " + std::to_string(cls.lengths->shortest) + " to " +
                             std::to_string(cls.lengths->longest) + "); give one segment that length in \"frames\"");
}

Json Generator::stripSymbol(const StripClass& cls) {
  const StripPlan& plan = plans_.at(std::string(cls.name));
  const StripRow& row = *plan.row;
  // The recording starts at frame 2, the first frame of segment 1.
  std::vector<int16_t> samples(static_cast<size_t>(sampleOfFrame(plan.frames - 1)), 0);
  Timings timings;
  Json labels = Json::object();
  for (int k = 1; k <= cls.segments; ++k) {
    const SegmentRow& s = row.segments[k - 1];
    if (!s.label.empty()) {
      if (labels.contains(s.label)) throw std::runtime_error(s.where + ": label \"" + s.label + "\" is used twice");
      labels[s.label] = plan.firstFrame(k);
    }
    if (!s.silentLike.empty()) continue;
    const Heard& voice = segmentHeard(cls, k);
    long begin = sampleOfFrame(plan.firstFrame(k) - 2 + kLeadFrames);
    long end = sampleOfFrame(plan.ends[k - 1] - 1);
    long n = std::min<long>(static_cast<long>(voice.samples.size()), end - begin);
    std::copy(voice.samples.begin(), voice.samples.begin() + std::max(0L, n), samples.begin() + begin);
    timings.add(voice, begin, std::max(0L, n));
  }
  const std::string sound = "rec_" + std::string(cls.name);
  const std::string file = "sounds/strips/" + std::string(cls.name) + ".ogg";
  addFile(file, encodeOggVorbis(samples, kRate, kCompression, stableHash(file)));
  Json sdef{{"file", file}};
  if (row.stream || plan.frames > kStreamFrames) sdef["stream"] = true;
  if (!timings.empty()) sdef["words"] = timings.json(kRate, static_cast<long>(samples.size()));
  sounds_[sound] = sdef;

  Json j{{"kind", "clip"}, {"frames", plan.frames}, {"labels", labels}};
  j["recording"] = {{"sound", sound}, {"firstFrame", 2}};
  j["scriptFrames"] = plan.ends;
  return j;
}

Json Generator::indicatorSymbol(const StripClass& cls) {
  const StripPlan& plan = plans_.at(std::string(cls.name));
  const StripRow& row = *plan.row;
  auto use = indicators_.find(std::string(cls.name));
  Json labels = Json::object();
  Json children = Json::array();
  for (int k = 1; k <= cls.segments; ++k) {
    const SegmentRow& s = row.segments[k - 1];
    if (s.label.empty()) continue;
    labels[s.label] = plan.firstFrame(k);
    if (use == indicators_.end()) continue;
    auto b = use->second.buttons.find(s.label);
    if (b == use->second.buttons.end()) continue;
    // A glow a little larger than the word, under it, while the word is heard.
    const Box& r = b->second;
    At at{r.x - 12, r.y - 12};
    at.first = plan.firstFrame(k);
    at.last = plan.ends[k - 1];
    children.push_back(place("", shape({rectItem(0, 0, r.w + 24, r.h + 26, "#ffb703", 30)}), at));
  }
  Json j{{"kind", "clip"}, {"frames", plan.frames}, {"labels", labels}, {"children", children}};
  j["scriptFrames"] = plan.ends;
  return j;
}

void Generator::buildStrips() {
  for (const StripClass& cls : stripCatalogue()) planStrip(cls);
  for (const StripClass& cls : stripCatalogue()) {
    std::string name(cls.name);
    addSymbol(name, cls.kind == StripKind::Indicator ? indicatorSymbol(cls) : stripSymbol(cls), "strips.json: " + name);
  }
  for (const auto& [cls, use] : indicators_) {
    const StripClass* c = findStripClass(cls);
    if (!c || c->kind != StripKind::Indicator)
      throw std::runtime_error(use.where + ": " + cls + " is not an indicator strip class");
  }
}

}  // namespace vt::gen
