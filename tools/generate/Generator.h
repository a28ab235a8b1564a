#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "PackJson.h"
#include "Speech.h"
#include "Tables.h"
#include "catalogue/StripCatalogue.h"
#include "platform/display/TextField.h"

namespace rt {
class SdlTextEngine;
}

namespace vt::gen {

struct Box {
  double x = 0, y = 0, w = 0, h = 0;
};

/// A text that a standalone sound asset says.
struct AssetText {
  Voice voice = Voice::Hindi;
  std::string said;
  int repeat = 1;
  std::string fromStrip;  ///< said = the Arabic of this strip's numbered segments, in order
  std::string where;
};

/// Where the words of a recording's text are printed, by the layout that
/// prints them: one instance path per word (as Speech::words counts them),
/// "" for a word printed nowhere in that layout.
using WordPaths = std::map<std::string, std::vector<std::string>>;

/// A printed text that a recording reads aloud after its own words.
struct ReadAloud {
  Voice voice = Voice::Arabic;
  std::string text;
  WordPaths at;
  std::string where;
};

/// A recording's samples and where each of its words is heard, with the
/// object each layout prints it as.
struct Heard {
  struct Word {
    long begin = 0, end = 0;                ///< samples
    std::map<std::string, std::string> at;  ///< layout -> instance path
  };
  std::vector<int16_t> samples;
  std::vector<Word> words;
};

/// The word timings of one recording as the library file writes them.
struct Timings {
  struct Entry {
    long begin = 0, end = 0;  ///< samples of the recording
    std::string path;
  };
  std::map<std::string, std::vector<Entry>> byLayout;
  /// Adds the words of `heard`, laid from sample `offset` of the recording,
  /// those of its first `limit` samples only (a voice cut at its segment's end).
  void add(const Heard& heard, long offset, long limit);
  bool empty() const { return byLayout.empty(); }
  /// {layout: [[start ms, end ms, path], ...]} for a recording of `total` samples at `rate`.
  Json json(int rate, long total) const;
};

/// When a strip's segments begin and end on its timeline.
struct StripPlan {
  const StripClass* cls = nullptr;
  const StripRow* row = nullptr;  ///< the rows (for an indicator: its sound twin's)
  std::vector<int> ends;          ///< f1 < ... < fn
  int frames = 0;                 ///< the clip's frame count (its last end frame)
  int firstFrame(int k) const { return k == 1 ? 2 : ends[k - 2] + 1; }  ///< segment k from 1
};

/// An own indicator of a layout: which strip class it is and where the
/// buttons it highlights stand, by segment label, in the layout's space.
struct IndicatorUse {
  std::string cls;
  std::string where;
  std::map<std::string, Box> buttons;
};

/// Builds the whole sample pack in memory from the tables, then writes the
/// files that changed. One run of build() + write() is the generator.
class Generator {
 public:
  Generator(Tables tables, std::filesystem::path out);
  ~Generator();

  /// Builds symbols, recordings, pictures and the data file. Throws
  /// std::runtime_error naming the table and field at the first mistake.
  void build();
  /// Writes what build() made into the output folder; files whose bytes did
  /// not change are left alone, and stale generated files are removed.
  /// Returns how many files were written.
  int write();
  /// Compares what build() made with the output folder without writing:
  /// returns the pack paths that differ, are missing, or are stale leftovers.
  std::vector<std::string> differences() const;

  // --- used by the page and screen builders ---
  rt::SdlTextEngine& textEngine() { return *text_; }
  /// Width and height of a text in a style, in stage units.
  Box measure(const TextSpec& spec, double wrapWidth = 0);
  /// Where the text's ink lies, in stage units from its box's top-left
  /// corner (marks may reach above or below the box); empty when none.
  Box ink(const TextSpec& spec, double wrapWidth = 0);
  void addSymbol(const std::string& name, Json def, const std::string& where);
  bool hasSymbol(const std::string& name) const { return symbols_.contains(name); }
  /// Adds a picture file to the pack (images/NAME.png) and returns its pack path.
  std::string addImage(const std::string& name, const std::vector<uint8_t>& png);
  void addFile(const std::string& packPath, std::vector<uint8_t> bytes);
  /// Records what a standalone asset says; a second, different text is an error.
  void requireAsset(const std::string& name, const AssetText& text);
  const Tables& tables() const { return tables_; }
  const StripRow& stripRow(const std::string& cls, const std::string& where) const;
  void useIndicator(const std::string& instanceOwner, IndicatorUse use);
  /// The key of segment `k` (from 1) of strip class `cls` among the recordings'
  /// parts; a sound asset's key is its name.
  static std::string segmentKey(const std::string& cls, int k);
  /// `layout` prints the words of the part `key` as the objects `paths`. A
  /// layout's first word given for a part stays unless `replace` (a printed
  /// text the recording says word for word, taking over from its buttons).
  void printedAt(const std::string& key, const std::string& layout, std::vector<std::string> paths,
                 bool replace = false);
  /// The part `key` reads `text` aloud after its own words.
  void readAfter(const std::string& key, ReadAloud text);
  /// How many words a text has as the voice counts them.
  static size_t wordCount(Voice voice, const std::string& text);
  /// The class name of the heading highlight clip and its last frame, where it stops.
  static constexpr const char* kHeadHighlightClass = "HeadHighlight";
  static constexpr int kHeadHighlightFrames = 72;

 private:
  void buildPictures();
  void buildStrips();
  void buildSounds();
  void buildScreens();
  // The parts of the root clip, in the order they stand in it, and the screens made by code.
  void startScreen(std::vector<Json>& root);
  void moreAppsStrip(std::vector<Json>& root);
  void navigationBar(std::vector<Json>& root);
  void speedControl(std::vector<Json>& root);
  void pageDialog(std::vector<Json>& root);
  void creditsScreen();
  void moreAppsFile();
  void buildBook();
  void contentsPage(const PageRow& row, std::vector<Json>& pageArt);
  void donationPage(const PageRow& row, std::vector<Json>& pageArt);
  /// Adds the bookmark clip's symbols and returns the clip's class name.
  std::string bookmarkClip();
  Spoken speakAll(Voice voice, const std::string& text, int repeat, const std::string& where);
  /// A part's own words and what it reads aloud after them, with where each word is printed.
  Heard hear(const std::string& key, Voice voice, const std::string& said, int repeat, const std::string& where);
  const Heard& assetHeard(const std::string& name);
  const Heard& segmentHeard(const StripClass& cls, int k);

  std::string stripArabic(const std::string& cls) const;
  /// Whether a segment is part of its strip's whole recitation: a numbered Arabic one.
  static bool recited(const SegmentRow& s);
  void planStrip(const StripClass& cls);
  void planIndicator(const StripClass& cls, const std::string& where);
  /// Each segment's frames when spoken with its rests (`natural`) and with the
  /// least room its voice needs (`tightest`), within the strip's range of lengths.
  void segmentLengths(const StripClass& cls, const StripRow& row, std::vector<int>& natural,
                      std::vector<int>& tightest);
  /// Throws unless the segments of `cls` span exactly the catalogue's range of lengths.
  void requireLengths(const StripClass& cls, const StripRow& row, const std::vector<int>& ends);
  Json stripSymbol(const StripClass& cls);
  Json indicatorSymbol(const StripClass& cls);

  Tables tables_;
  std::filesystem::path out_;
  std::unique_ptr<rt::SdlTextEngine> text_;
  std::unique_ptr<Speech> speech_;
  std::map<std::string, Spoken> speechCache_;
  std::map<std::string, AssetText> assets_;
  std::map<std::string, Heard> heard_;  ///< by part key
  std::map<std::string, WordPaths> printed_;
  std::map<std::string, std::vector<ReadAloud>> readAfter_;
  std::map<std::string, StripPlan> plans_;
  std::map<std::string, IndicatorUse> indicators_;  ///< by strip class
  Json symbols_ = Json::object();
  Json sounds_ = Json::object();
  std::map<std::string, std::vector<uint8_t>> files_;  ///< pack path -> bytes
  std::string libraryText_;
};

}  // namespace vt::gen
