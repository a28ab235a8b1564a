// The book: its 64 pages, each page's lesson layout (or static art) laid out
// from the blocks of its table row, the strips the page carries, the contents
// page and the donation page.
#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "Generator.h"
#include "Theme.h"
#include "Widgets.h"
#include "WordFields.h"
#include "catalogue/ChapterCatalogue.h"
#include "catalogue/LayoutCatalogue.h"
#include "catalogue/QaCatalogue.h"

namespace vt::gen {

namespace {

using namespace theme;

const SingleButton* findButton(const LayoutClass* cls, const std::string& name) {
  if (!cls) return nullptr;
  for (const auto& b : cls->buttons)
    if (b.name == name) return &b;
  return nullptr;
}

std::string need(const Json& block, const char* key, const std::string& where) {
  if (!block.contains(key) || !block[key].is_string())
    throw std::runtime_error(where + ": needs text in \"" + std::string(key) + "\"");
  return block[key].get<std::string>();
}

std::string opt(const Json& block, const char* key, const std::string& fallback = "") {
  return block.contains(key) && block[key].is_string() ? block[key].get<std::string>() : fallback;
}

/// Whether a text holds a letter or mark of the Arabic script.
bool hasArabic(const std::string& s) {
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    unsigned char a = static_cast<unsigned char>(s[i]), b = static_cast<unsigned char>(s[i + 1]);
    // UTF-8 lead bytes of U+0600..U+06FF (D8..DB) and U+0750..U+077F (DD 90..DD BF).
    if (a >= 0xd8 && a <= 0xdb && b >= 0x80 && b <= 0xbf) return true;
    if (a == 0xdd && b >= 0x90 && b <= 0xbf) return true;
  }
  return false;
}

/// Lays a page's blocks out top to bottom in the content column and records
/// where the named buttons landed, for highlights and indicators. Every piece
/// takes one of the book's looks: word buttons, sound buttons, headings, or
/// printed text with no frame at all.
class Flow {
 public:
  Flow(Generator& gen, const PageRow& page, double scale) : gen_(gen), page_(page), s_(scale), y_(kContentTop) {
    layout_ = findLayoutClass(page.layout);
    qa_ = findQaClass(page.layout);
  }

  void run() {
    for (size_t i = 0; i < page_.blocks.size(); ++i) {
      where_ = page_.file + ": page " + std::to_string(page_.page) + " blocks[" + std::to_string(i) + "]";
      block(page_.blocks[i]);
    }
    if (reads() && readCount_ != static_cast<int>(layout_->buttons.size()))
      throw std::runtime_error(page_.file + ": page " + std::to_string(page_.page) + " prints " +
                               std::to_string(readCount_) + " Arabic texts, but layout " + page_.layout + " has " +
                               std::to_string(layout_->buttons.size()) + " buttons to read them");
  }

  double bottom() const { return y_ - kGap * s_; }

  std::vector<Json> under, main, over;
  std::map<std::string, Box> named;                              ///< single buttons
  std::map<std::string, std::map<std::string, Box>> containers;  ///< container -> label -> box
  struct PendingIndicator {
    std::string name, container, where;
  };
  std::vector<PendingIndicator> indicators;
  struct PendingHighlight {
    std::string name, over, where;
  };
  std::vector<PendingHighlight> highlights;

  /// Tells the generator where this page prints the words its recordings
  /// say, and which recordings read its printed Arabic aloud. Called once,
  /// on the flow the page keeps.
  void registerWords() {
    if (page_.layout.empty()) return;
    for (const auto& p : printed_) gen_.printedAt(p.key, page_.layout, p.paths, p.replace);
    for (const ArabicText& a : arabicTexts_) readAloud(a);
  }

 private:
  // Sizes shrink with the page's scale, never below the theme's minimums.
  double body(double base = kHindiSize) const { return std::max(kMinBodySize, base * s_); }
  double arabicSize(double base = kArabicSize) const { return std::max(kMinArabicSize, base * s_); }
  double iconSize() const { return std::max(30.0, 40 * s_); }
  /// The room kept around Arabic marks inside a frame or a table's row.
  double inkPad() const { return std::max(kInkGap, 10 * s_); }
  /// Where the marks of a text may reach, from its box's top (markExtent).
  Box marksOf(const TextSpec& t, double wrapWidth = 0) { return markExtent(gen_, t, wrapWidth); }

  // --- where the words of the recordings are printed ---

  struct Printed {
    std::string key;
    std::vector<std::string> paths;
    bool replace = false;
  };
  std::vector<Printed> printed_;
  /// A text of printed Arabic (not a button): its name, its words' names, and
  /// which button's recording reads it aloud.
  struct ArabicText {
    std::string path, text, caption;
    std::vector<std::string> words;
    Json readBy;
    size_t item = 0;
    std::string where;
  };
  std::vector<ArabicText> arabicTexts_;
  std::map<std::string, std::string> containerStrips_;  ///< container -> the page strip its buttons start
  int arabicCount_ = 0;
  int readCount_ = 0;

  /// The object each word of `said` is printed as, on a tile named `tile`
  /// that shows `shown`: the tile's own word fields when it shows those very
  /// words one to a field, else the tile itself.
  static std::vector<std::string> tilePaths(Voice voice, const std::string& said, const std::string& shown,
                                            bool arabicFace, const std::string& tile) {
    const size_t n = Generator::wordCount(voice, said);
    std::vector<std::string> paths(n, tile);
    const size_t fields = arabicFace ? Generator::wordCount(Voice::Arabic, shown) : 1;
    if (voice == Voice::Arabic && fields > 1 && fields == n)
      for (size_t k = 0; k < n; ++k) paths[k] = tile + "/" + wordField(k);
    return paths;
  }

  /// The part (segment or asset key) a button of this page's layout starts, or "".
  std::string partOf(const std::string& button) const {
    if (auto slash = button.find('/'); slash != std::string::npos) {
      auto strip = containerStrips_.find(button.substr(0, slash));
      if (strip == containerStrips_.end()) return "";
      return segmentOf(strip->second, labelFromButtonName(button.substr(slash + 1)));
    }
    const SingleButton* sb = findButton(layout_, button);
    if (!sb) return "";
    switch (sb->action) {
      case ButtonAction::SoundTap:
      case ButtonAction::VowelMark:
      case ButtonAction::FullRecitation: return std::string(sb->asset);
      case ButtonAction::LabelTap:
      case ButtonAction::TranslationReveal: return segmentOf(std::string(sb->strip), std::string(sb->label));
      case ButtonAction::NoHandler: return "";
    }
    return "";
  }
  /// The key of the segment of the page strip `slot` that begins at `label`,
  /// or "" (with `seg` null) when the page or its strip lacks it.
  std::string segmentOf(const std::string& slot, const std::string& label, const SegmentRow** seg = nullptr) const {
    if (seg) *seg = nullptr;
    auto cls = page_.strips.find(slot);
    if (cls == page_.strips.end()) return "";
    const StripRow& row = gen_.stripRow(cls->second, where_);
    for (size_t k = 0; k < row.segments.size(); ++k) {
      if (row.segments[k].label != label) continue;
      if (seg) *seg = &row.segments[k];
      return Generator::segmentKey(cls->second, static_cast<int>(k) + 1);
    }
    return "";
  }

  void noteTile(const std::string& key, std::vector<std::string> paths) {
    if (!key.empty()) printed_.push_back({key, std::move(paths)});
  }

  /// Printed Arabic: one text field, or a clip of one field per word, named
  /// so the recording that reads it aloud can light it word by word. `t`
  /// carries the box's size; `block` says who reads it (`readBy`).
  Json printedArabic(TextSpec t, const Json& block, size_t item, const std::string& caption, std::string& name,
                     double& x) {
    name = "ar" + std::to_string(++arabicCount_);
    ArabicText a{name, t.text, caption, {}, block.contains("readBy") ? block["readBy"] : Json(), item, where_};
    const size_t n = Generator::wordCount(Voice::Arabic, t.text);
    for (size_t k = 0; k < n; ++k) a.words.push_back(n > 1 ? name + "/" + wordField(k) : name);
    arabicTexts_.push_back(std::move(a));
    if (n > 1) return clip(layWords(gen_, t, t.width).fields);
    // A word's box no wider than the word, where its light goes round it.
    TextSpec one = t;
    one.multiline = false;
    const double w = gen_.measure(one).w + 8;
    if (w < t.width) {
      x += t.align == "center" ? (t.width - w) / 2 : t.align == "right" ? t.width - w : 0;
      t.width = w;
      t.multiline = false;
    }
    return text(t);
  }

  /// On a reading page every printed Arabic text is a word button of its own.
  bool reads() const { return layout_ && layout_->group == LayoutGroup::Reading; }

  /// The next button of a reading page, for the text `shown`: its recording
  /// says `said` in the Arabic voice, each word lit on the button as it is heard.
  std::string readButton(const std::string& shown, const std::string& said) {
    const std::string name = std::string(kReadButton) + std::to_string(++readCount_);
    const SingleButton* sb = findButton(layout_, name);
    if (!sb)
      throw std::runtime_error(where_ + ": layout " + page_.layout + " has " + std::to_string(layout_->buttons.size()) +
                               " buttons, fewer than the page's Arabic texts");
    gen_.requireAsset(std::string(sb->asset), {Voice::Arabic, said, 1, "", where_});
    noteTile(std::string(sb->asset), tilePaths(Voice::Arabic, said, shown, true, name));
    return name;
  }
  /// What item `i` of a block says where it differs from what is printed (`say`, one per item).
  static std::string saidOf(const Json& b, size_t i, const std::string& shown) {
    if (b.contains("say") && b["say"].is_array() && i < b["say"].size() && b["say"][i].is_string())
      return b["say"][i].get<std::string>();
    return b.contains("say") && b["say"].is_string() ? b["say"].get<std::string>() : shown;
  }

  /// Who reads `a` aloud, and how: the words themselves, or for a mark that
  /// has no sound of its own, its name in Hindi.
  void readAloud(const ArabicText& a) {
    std::string reader;
    if (a.readBy.is_string()) reader = a.readBy.get<std::string>();
    if (a.readBy.is_array() && a.item < a.readBy.size() && a.readBy[a.item].is_string())
      reader = a.readBy[a.item].get<std::string>();
    if (a.readBy.is_null()) reader = page_.readAloud;
    if (reader.empty()) return;
    const std::string key = partOf(reader);
    if (key.empty())
      throw std::runtime_error(a.where + ": \"readBy\" names \"" + reader + "\", which starts no recording of " +
                               page_.layout);
    const SingleButton* sb = findButton(layout_, reader);
    if (sb && sb->action == ButtonAction::FullRecitation) {
      // The whole text printed as it is recited: lit by the recitation itself.
      gen_.printedAt(key, page_.layout, a.words, true);
      return;
    }
    if (Speech::hasArabicLetter(a.text) || a.caption.empty()) {
      gen_.readAfter(key, {Voice::Arabic, a.text, {{page_.layout, a.words}}, a.where});
    } else {
      std::vector<std::string> all(Generator::wordCount(Voice::Hindi, a.caption), a.path);
      gen_.readAfter(key, {Voice::Hindi, a.caption, {{page_.layout, all}}, a.where});
    }
  }

  void block(const Json& b) {
    if (!b.is_object()) throw std::runtime_error(where_ + ": a block must be an object");
    if (b.contains("heading")) return heading(b);
    if (b.contains("button")) return single(b, kMarginX, kContentW, true);
    if (b.contains("row")) return row(b);
    if (b.contains("para")) return para(b);
    if (b.contains("sub")) return sub(b);
    if (b.contains("arabic")) return arabic(b);
    if (b.contains("marks")) return marks(b);
    if (b.contains("indicator"))
      return indicators.push_back({b["indicator"].get<std::string>(), need(b, "container", where_), where_});
    if (b.contains("container")) return container(b);
    if (b.contains("highlight"))
      return highlights.push_back({b["highlight"].get<std::string>(), need(b, "over", where_), where_});
    if (b.contains("panel")) return panel(b);
    if (b.contains("qa")) return qa(b);
    if (b.contains("words")) return words(b);
    if (b.contains("pairs")) return pairs(b);
    if (b.contains("gap")) {
      y_ += b["gap"].get<double>() * s_;
      return;
    }
    throw std::runtime_error(where_ + ": unknown block " + b.dump());
  }

  void advance(double h) { y_ += h + kGap * s_; }

  /// Hindi text is set in the Hindi font at body size, where an Arabic mark
  /// would be too small to see: Arabic belongs in its own block.
  void requireHindi(const std::string& s, const char* field) const {
    if (hasArabic(s))
      throw std::runtime_error(where_ + ": \"" + field + "\" writes Arabic inside Hindi text, where it is too small " +
                               "to read; show it in an \"arabic\" or \"marks\" block");
  }
  /// The header band already carries the page's title; a heading says something of its own.
  void requireOwnWords(const std::string& face) const {
    if (face == page_.title)
      throw std::runtime_error(where_ + ": \"" + face + "\" repeats the page's title, which its header shows; " +
                               "give the heading its own words or the page another title");
  }

  /// A button the layout places but gives no handler is printed, so nothing silent looks tappable.
  bool silent(const std::string& name) const {
    const SingleButton* sb = findButton(layout_, name);
    return sb && sb->action == ButtonAction::NoHandler;
  }

  /// The asset a single button of this layout plays, recorded with what it says.
  void noteAction(const std::string& name, const Json& b, const std::string& face, Voice voice) {
    const bool arabicFace = b.contains("ar");
    if (qa_) {
      if (name == std::string(kQaHeadingButton)) {
        const std::string said = opt(b, "say", face);
        gen_.requireAsset(std::string(kQaHeadingAsset), {Voice::Hindi, said, 1, "", where_});
        noteTile(std::string(kQaHeadingAsset), tilePaths(Voice::Hindi, said, face, false, name));
      }
      return;
    }
    const SingleButton* sb = findButton(layout_, name);
    if (!sb) throw std::runtime_error(where_ + ": layout " + page_.layout + " has no button \"" + name + "\"");
    switch (sb->action) {
      case ButtonAction::SoundTap:
      case ButtonAction::VowelMark: {
        const std::string said = opt(b, "say", face);
        gen_.requireAsset(std::string(sb->asset), {voice, said, 1, "", where_});
        noteTile(std::string(sb->asset), tilePaths(voice, said, face, arabicFace, name));
        break;
      }
      case ButtonAction::FullRecitation: {
        auto strip = page_.strips.find(std::string(sb->strip));
        if (strip == page_.strips.end())
          throw std::runtime_error(where_ + ": the full recitation needs the page's " + std::string(sb->strip));
        gen_.requireAsset(std::string(sb->asset), {Voice::Arabic, "", 1, strip->second, where_});
        break;
      }
      case ButtonAction::LabelTap:
      case ButtonAction::TranslationReveal: {
        requireLabel(name, *sb);
        // What the segment says is heard while its button shows what it is about.
        const SegmentRow* seg = nullptr;
        const std::string key = segmentOf(std::string(sb->strip), std::string(sb->label), &seg);
        if (seg) noteTile(key, std::vector<std::string>(Generator::wordCount(seg->voice, seg->said), name));
        break;
      }
      case ButtonAction::NoHandler: break;
    }
  }

  void requireLabel(const std::string& name, const SingleButton& sb) {
    auto strip = page_.strips.find(std::string(sb.strip));
    if (strip == page_.strips.end())
      throw std::runtime_error(where_ + ": button " + name + " starts the page's " + std::string(sb.strip) +
                               ", which the page lacks");
    const StripRow& row = gen_.stripRow(strip->second, where_);
    bool has =
        std::any_of(row.segments.begin(), row.segments.end(), [&](const SegmentRow& s) { return s.label == sb.label; });
    if (!has)
      throw std::runtime_error(where_ + ": strip " + strip->second + " has no segment labelled \"" +
                               std::string(sb.label) + "\" for button " + name);
  }

  /// A printed line in the place of a button that does nothing: a clip under the button's name.
  void printed(const std::string& name, TextSpec t, double x, double w) {
    t.multiline = true;
    t.align = "center";
    Box m = gen_.measure(t, w);
    t.width = w;
    t.height = m.h;
    main.push_back(place(name, clip({place("", text(t))}), {x, y_}));
    named[name] = {x, y_, w, m.h};
    advance(m.h);
  }

  /// A heading: its spoken title on the heading look, with the speaker at its left.
  Json headingButton(const std::string& face, double w, double minHeight, Box& size) {
    TextSpec t = hindiText(face, body(kHeadingSize), kWhite);
    t.bold = true;
    t.multiline = true;
    double icon = iconSize() + 8;
    Box m = gen_.measure(t, labelRoom(w, icon));
    size = {0, 0, w, std::round(std::max(minHeight, m.h + 30 * s_))};
    return faceButton(gen_, headingLook(), t, w, size.h, "images/speaker.png", icon);
  }

  /// The width a face button leaves its label beside an icon (see faceArt).
  static double labelRoom(double w, double icon) { return icon > 0 ? w - (18 + icon + 10) - 16 : w - 32; }

  void heading(const Json& b) {
    std::string name = b["heading"].get<std::string>();
    std::string face = need(b, "hi", where_);
    requireHindi(face, "hi");
    requireOwnWords(face);
    noteAction(name, b, face, Voice::Hindi);
    if (silent(name)) {
      TextSpec t = hindiText(face, body(30), kHeader);
      t.bold = true;
      return printed(name, t, kMarginX, kContentW);
    }
    Box size;
    Json sym = headingButton(face, kContentW, std::max(72.0, 96 * s_), size);
    named[name] = {kMarginX, y_, kContentW, size.h};
    main.push_back(place(name, sym, {kMarginX, y_}));
    advance(size.h);
  }

  /// A sound button's label and its size: the text in white beside its icon.
  /// `need` is the least width the label and icon take.
  TextSpec soundLabel(const Json& b, std::string& face, std::string& icon, Box& size, double* need = nullptr) {
    bool arabicFace = b.contains("ar");
    face = arabicFace ? b["ar"].get<std::string>() : need_(b, "hi");
    if (!arabicFace) requireHindi(face, "hi");
    TextSpec t = arabicFace ? arabicText(face, arabicSize()) : hindiText(face, body(), kWhite);
    t.color = kWhite;
    icon = "images/" + opt(b, "icon", "speaker") + ".png";
    Box m = gen_.measure(t);
    double least = m.w + 18 + iconSize() + 10 + 32;
    if (need) *need = least;
    double labelH = arabicFace ? marksOf(t).h + 2 * inkPad() : m.h + 28 * s_;
    size = {0, 0, std::max(220.0 * s_, least), std::round(std::max(64.0, labelH))};
    return t;
  }
  std::string need_(const Json& b, const char* key) const { return need(b, key, where_); }

  void single(const Json& b, double x, double w, bool ownRow) {
    std::string name = b["button"].get<std::string>();
    std::string face, icon;
    Box size;
    TextSpec t = soundLabel(b, face, icon, size);
    noteAction(name, b, face, b.contains("ar") ? Voice::Arabic : Voice::Hindi);
    if (silent(name)) {
      TextSpec p = hindiText(face, body(), kInkSoft);
      return printed(name, p, x, w);
    }
    double bw = std::min(w, size.w);
    double bx = ownRow ? x + (w - bw) / 2 : x;
    Json sym = faceButton(gen_, soundLook(), t, bw, size.h, icon, iconSize());
    named[name] = {bx, y_, bw, size.h};
    main.push_back(place(name, sym, {bx, y_}));
    if (ownRow) advance(size.h);
  }

  void row(const Json& b) {
    const Json& items = b["row"];
    double total = 0, least = 0, h = 0;
    std::vector<Box> sizes;
    std::vector<double> needs;
    for (const auto& item : items) {
      std::string face, icon;
      Box size;
      double need = 0;
      soundLabel(item, face, icon, size, &need);
      sizes.push_back(size);
      needs.push_back(need);
      total += size.w;
      least += need;
      h = std::max(h, size.h);
    }
    double gap = 20 * s_ * (items.size() - 1);
    if (least + gap > kContentW)
      throw std::runtime_error(where_ + ": the row's buttons need " + std::to_string(int(least + gap)) +
                               " units, wider than the page; put them on rows of their own");
    // Too wide at their usual widths: each gives up room down to what its label needs.
    double f = total + gap > kContentW ? (kContentW - gap - least) / (total - least) : 1;
    double x = kMarginX, used = gap;
    for (size_t i = 0; i < items.size(); ++i) used += sizes[i].w = needs[i] + (sizes[i].w - needs[i]) * f;
    x += (kContentW - used) / 2;
    for (size_t i = 0; i < items.size(); ++i) {
      single(items[i], x, sizes[i].w, false);
      x += sizes[i].w + 20 * s_;
    }
    advance(h);
  }

  void para(const Json& b) {
    std::string words = b["para"].get<std::string>();
    requireHindi(words, "para");
    TextSpec t = hindiText(words, body(), kInkSoft);
    t.multiline = true;
    if (opt(b, "align") == "center") t.align = "center";
    Box m = gen_.measure(t, kContentW);
    t.width = kContentW;
    t.height = m.h;
    main.push_back(place("", text(t), {kMarginX, y_}));
    advance(m.h);
  }

  /// A printed section heading: bold, in the header's green, over a thin rule.
  void sub(const Json& b) {
    std::string words = b["sub"].get<std::string>();
    requireHindi(words, "sub");
    TextSpec t = hindiText(words, body(30), kHeader);
    t.bold = true;
    t.multiline = true;
    Box m = gen_.measure(t, kContentW);
    t.width = kContentW;
    t.height = m.h;
    main.push_back(place("", shape({rectItem(0, m.h + 4, kContentW, 3, kHeader + "55")}), {kMarginX, y_}));
    main.push_back(place("", text(t), {kMarginX, y_}));
    advance(m.h + 8);
  }

  /// Printed Arabic: a line or verse set large, on the page itself.
  void arabic(const Json& b) {
    double base = b.contains("size") ? b["size"].get<double>() : 52;
    TextSpec t = arabicLines(gen_, b["arabic"].get<std::string>(), arabicSize(base));
    if (reads()) {
      // The line across the column, on a word button as a long segment is.
      Box reach = marksOf(t, labelRoom(kContentW, 0));
      const double h = std::round(reach.h + 2 * inkPad());
      const std::string name = readButton(t.text, saidOf(b, 0, t.text));
      main.push_back(place(name, faceButton(gen_, wordLook(), t, kContentW, h), {kMarginX, y_}));
      named[name] = {kMarginX, y_, kContentW, h};
      advance(h);
      return;
    }
    Box m = gen_.measure(t, kContentW - 40);
    Box reach = marksOf(t, kContentW - 40);
    t.width = kContentW - 40;
    t.height = m.h;
    std::string name;
    double x = kMarginX + 20;
    Json sym = printedArabic(t, b, 0, "", name, x);
    main.push_back(place(name, sym, {x, y_ + 6 * s_ - reach.y}));
    advance(reach.h + 12 * s_);
  }

  /// The marks or letters an explanation teaches, each on its own at kMarkSize
  /// with its name under it, side by side from the right.
  void marks(const Json& b) {
    const Json& items = b["marks"];
    if (!items.is_array() || items.empty()) throw std::runtime_error(where_ + ": \"marks\" needs [arabic, name] pairs");
    if (reads())
      throw std::runtime_error(where_ + ": a reading page shows its Arabic as buttons; use \"words\" or \"pairs\"");
    const int n = static_cast<int>(items.size());
    const double cw = kContentW / n;
    double captionH = 0, inkTop = 0, inkBottom = 0;
    bool inked = false;
    std::vector<std::pair<TextSpec, TextSpec>> cells;
    for (const auto& item : items) {
      TextSpec a = arabicText(item.at(0).get<std::string>(), kMarkSize);
      std::string caption = item.at(1).get<std::string>();
      requireHindi(caption, "marks");
      TextSpec h = hindiText(caption, body(), kInkSoft);
      h.align = "center";
      h.multiline = true;
      Box ma = gen_.measure(a), mh = gen_.measure(h, cw - 8), ink = gen_.ink(a);
      if (ma.w > cw) throw std::runtime_error(where_ + ": the marks are too wide for one row; make two blocks");
      a.width = h.width = cw - 8;
      a.height = ma.h;
      h.height = mh.h;
      captionH = std::max(captionH, mh.h);
      if (ink.h > 0) {
        inkTop = inked ? std::min(inkTop, ink.y) : ink.y;
        inkBottom = inked ? std::max(inkBottom, ink.y + ink.h) : ink.y + ink.h;
        inked = true;
      }
      cells.push_back({a, h});
    }
    // The marks side by side share a baseline, and their names stand under
    // the deepest of them: a row as tall as its ink, not as its boxes.
    const double pad = inkPad(), inkH = inkBottom - inkTop;
    for (int i = 0; i < n; ++i) {
      double x = kMarginX + kContentW - (i + 1) * cw + 4;  // right to left
      std::string name;
      double at = x;
      Json sym = printedArabic(cells[i].first, b, static_cast<size_t>(i), items[i].at(1).get<std::string>(), name, at);
      main.push_back(place(name, sym, {at, y_ + pad - inkTop}));
      main.push_back(place("", text(cells[i].second), {x, y_ + pad + inkH + pad}));
    }
    advance(pad + inkH + pad + captionH);
  }

  /// A grid of printed Arabic words, read right to left.
  void words(const Json& b) {
    std::vector<std::string> list = b["words"].get<std::vector<std::string>>();
    int cols = b.contains("cols") ? b["cols"].get<int>() : 4;
    double gap = 12 * s_;
    double cw = (kContentW - gap * (cols - 1)) / cols;
    double size = arabicSize(b.contains("size") ? b["size"].get<double>() : kArabicSize);
    // The words share a baseline, and a row is as tall as their marks reach.
    std::vector<TextSpec> cells;
    double top = 0, bottom = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      TextSpec t = arabicText(list[i], size);
      Box m = gen_.measure(t), reach = marksOf(t);
      if (m.w > cw)
        throw std::runtime_error(where_ + ": \"" + list[i] + "\" is wider than its cell; use fewer \"cols\"");
      top = i == 0 ? reach.y : std::min(top, reach.y);
      bottom = i == 0 ? reach.y + reach.h : std::max(bottom, reach.y + reach.h);
      t.width = cw;
      t.height = m.h;
      cells.push_back(t);
    }
    double ch = std::round(bottom - top + 12 * s_);
    // As buttons, the words keep their marks clear of the frames, on one baseline.
    const Box shared{0, top, 0, bottom - top};
    if (reads()) ch = std::round(bottom - top + 2 * inkPad());
    for (size_t i = 0; i < cells.size(); ++i) {
      int r = static_cast<int>(i) / cols, c = static_cast<int>(i) % cols;
      double x = kMarginX + kContentW - (c + 1) * cw - c * gap;
      double y = y_ + r * (ch + gap);
      if (reads()) {
        const std::string name = readButton(cells[i].text, saidOf(b, i, cells[i].text));
        main.push_back(place(name, faceButton(gen_, wordLook(), cells[i], cw, ch, "", 0, &shared), {x, y}));
        named[name] = {x, y, cw, ch};
        continue;
      }
      std::string name;
      double at = x;
      Json sym = printedArabic(cells[i], b, i, "", name, at);
      main.push_back(place(name, sym, {at, y + (ch - (bottom - top)) / 2 - top}));
    }
    int rows = (static_cast<int>(list.size()) + cols - 1) / cols;
    advance(rows * ch + (rows - 1) * gap);
  }

  /// Printed rows of an Arabic text with its Hindi meaning beside it, a thin rule between rows.
  void pairs(const Json& b) {
    const double arW = kContentW * 0.46, hiW = kContentW - arW - 24;
    bool first = true;
    size_t row = 0;
    for (const auto& p : b["pairs"]) {
      std::string ar = p.at(0).get<std::string>(), hi = p.at(1).get<std::string>();
      requireHindi(hi, "pairs");
      TextSpec a = arabicLines(gen_, ar, arabicSize(44));
      TextSpec h = hindiText(hi, body(25), kInkSoft);
      h.multiline = true;
      Box ma = gen_.measure(a, arW), mh = gen_.measure(h, hiW), reach = marksOf(a, arW);
      // The rules between rows keep clear of the marks over and under the Arabic.
      double rowH = std::max(reach.h, mh.h) + 2 * inkPad();
      if (!first) main.push_back(place("", shape({rectItem(0, 0, kContentW, 2, kPaperEdge)}), {kMarginX, y_}));
      first = false;
      if (reads()) {
        // The Arabic on a word button, its marks clear of the frame, the frame clear of the rules.
        const Box inside = marksOf(a, labelRoom(arW, 0));
        const double bh = std::round(inside.h + 2 * inkPad()), edge = 8 * s_;
        rowH = std::max(bh, mh.h) + 2 * edge;
        const std::string said = p.size() > 2 && p.at(2).is_string() ? p.at(2).get<std::string>() : ar;
        const std::string name = readButton(ar, said);
        const double x = kMarginX + kContentW - arW, y = y_ + (rowH - bh) / 2;
        main.push_back(place(name, faceButton(gen_, wordLook(), a, arW, bh), {x, y}));
        named[name] = {x, y, arW, bh};
        h.width = hiW;
        h.height = mh.h;
        main.push_back(place("", text(h), {kMarginX, y_ + (rowH - mh.h) / 2}));
        y_ += rowH;
        continue;
      }
      a.width = arW;
      a.height = ma.h;
      h.width = hiW;
      h.height = mh.h;
      std::string name;
      double x = kMarginX + kContentW - arW;
      Json sym = printedArabic(a, b, row++, "", name, x);
      main.push_back(place(name, sym, {x, y_ + (rowH - reach.h) / 2 - reach.y}));
      main.push_back(place("", text(h), {kMarginX, y_ + (rowH - mh.h) / 2}));
      y_ += rowH;
    }
    y_ += kGap * s_;
  }

  /// How a segment of a container is drawn: a word in the grid, a full-width
  /// word line, a Hindi recording (a sound button, in the grid or on its own
  /// row) or a section's spoken title (a heading).
  enum class SegmentLook { Word, WordLine, Sound, SoundLine, Heading };

  SegmentLook lookOf(const StripClass* cls, int k, const SegmentRow& seg, bool inlineHindi, SegmentLook before,
                     bool last) {
    if (seg.arabicFace)
      return gen_.measure(arabicText(seg.shown, arabicSize())).w > kContentW * 0.62 ? SegmentLook::WordLine
                                                                                    : SegmentLook::Word;
    // A Hindi segment that ends in a stop end opens a section with its title;
    // one right under a title is its instruction, and one at the very end a
    // closing word: both sound lines.
    if (cls && segmentEndsInStop(*cls, k) && !last)
      return before == SegmentLook::Heading ? SegmentLook::SoundLine : SegmentLook::Heading;
    if (inlineHindi && gen_.measure(hindiText(seg.shown, body(), kWhite)).w + iconSize() + 60 <= kContentW * 0.45)
      return SegmentLook::Sound;
    return SegmentLook::SoundLine;
  }

  /// One grid cell's face: an Arabic word, or a short Hindi recording with its speaker.
  Json cellButton(const SegmentRow& seg, double cw, double ch, const Box& reach) {
    if (seg.arabicFace) return faceButton(gen_, wordLook(), arabicText(seg.shown, arabicSize()), cw, ch, "", 0, &reach);
    return faceButton(gen_, soundLook(), hindiText(seg.shown, body(), kWhite), cw, ch, "images/speaker.png",
                      iconSize());
  }

  /// Lays the pending grid items in right-to-left rows of equal cells.
  void flushGrid(std::vector<const SegmentRow*>& pending, int maxCols, double top, std::vector<Json>& buttons,
                 std::map<std::string, Box>& rects) {
    if (pending.empty()) return;
    // The words keep clear of their frames: at least 24 units each side, however small the page is set.
    const double gap = 12 * s_, pad = std::max(24.0, 28 * s_);
    double widest = 0;
    for (const SegmentRow* seg : pending) {
      double w = seg->arabicFace ? gen_.measure(arabicText(seg->shown, arabicSize())).w
                                 : gen_.measure(hindiText(seg->shown, body(), kWhite)).w + iconSize() + 28;
      widest = std::max(widest, w);
    }
    double cell = std::max(110 * s_, widest + 2 * pad);
    int cols = std::clamp(static_cast<int>((kContentW + gap) / (cell + gap)), 1, maxCols);
    double cw = (kContentW - gap * (cols - 1)) / cols;
    // Tall enough for the marks over and under every word, inside its frame,
    // and the words on one baseline.
    Box reach;
    bool anyArabic = false;
    for (const SegmentRow* seg : pending) {
      if (!seg->arabicFace) continue;
      Box m = marksOf(arabicText(seg->shown, arabicSize()));
      double inkTop = anyArabic ? std::min(reach.y, m.y) : m.y;
      double inkBottom = anyArabic ? std::max(reach.y + reach.h, m.y + m.h) : m.y + m.h;
      reach = {0, inkTop, 0, inkBottom - inkTop};
      anyArabic = true;
    }
    double ch = std::round(std::max({arabicSize() * 1.5 + 26 * s_, arabicSize() * 1.9, reach.h + 2 * inkPad()}));
    for (size_t i = 0; i < pending.size(); ++i) {
      int r = static_cast<int>(i) / cols, c = static_cast<int>(i) % cols;
      double x = kMarginX + kContentW - (c + 1) * cw - c * gap;
      double y = y_ + r * (ch + gap);
      const SegmentRow& seg = *pending[i];
      buttons.push_back(place("btn" + seg.label.substr(1), cellButton(seg, cw, ch, reach), {x, y - top}));
      rects[seg.label] = {x, y, cw, ch};
    }
    int rowsN = (static_cast<int>(pending.size()) + cols - 1) / cols;
    y_ += rowsN * ch + rowsN * gap;
    pending.clear();
  }

  /// A segment across the whole column: a long word line, a Hindi recording or a section heading.
  void lineButton(const SegmentRow& seg, SegmentLook look, double top, std::vector<Json>& buttons,
                  std::map<std::string, Box>& rects) {
    const double gap = 12 * s_;
    std::string bname = "btn" + seg.label.substr(1);
    Box size;
    Json face;
    if (look == SegmentLook::Heading) {
      requireOwnWords(seg.shown);
      face = headingButton(seg.shown, kContentW, 64, size);
    } else if (look == SegmentLook::WordLine) {
      TextSpec t = arabicLines(gen_, seg.shown, arabicSize(kArabicLineSize));
      Box reach = marksOf(t, labelRoom(kContentW, 0));
      size = {0, 0, kContentW, std::round(reach.h + 2 * inkPad())};
      face = faceButton(gen_, wordLook(), t, kContentW, size.h);
    } else {
      TextSpec t = hindiText(seg.shown, body(), kWhite);
      t.multiline = true;
      Box m = gen_.measure(t, labelRoom(kContentW, iconSize()));
      size = {0, 0, kContentW, std::round(std::max(64.0, m.h + 28 * s_))};
      face = faceButton(gen_, soundLook(), t, kContentW, size.h, "images/speaker.png", iconSize());
    }
    buttons.push_back(place(bname, face, {kMarginX, y_ - top}));
    rects[seg.label] = {kMarginX, y_, kContentW, size.h};
    y_ += size.h + gap;
  }

  /// The segments a container shows: those with a button label, not a whole
  /// recitation's, not a translation that a button of its own starts.
  bool showsSegment(const SegmentRow& seg, const std::set<std::string>& only) const {
    if (seg.label.size() < 2 || seg.label[0] != '_' || !seg.silentLike.empty()) return false;
    if (!only.empty() && !only.count(seg.label)) return false;
    if ((seg.label == "_14" || seg.label == "_15") && layout_ && findButton(layout_, "btnTarguma")) return false;
    return true;
  }

  void container(const Json& b) {
    std::string name = b["container"].get<std::string>();
    std::string slot = need(b, "strip", where_);
    auto cls = page_.strips.find(slot);
    if (cls == page_.strips.end())
      throw std::runtime_error(where_ + ": container " + name + " plays the page's " + slot +
                               ", which \"strips\" lacks");
    const StripRow& row = gen_.stripRow(cls->second, where_);
    const StripClass* stripClass = findStripClass(cls->second);
    containerStrips_[name] = slot;
    std::set<std::string> only;
    if (b.contains("labels")) only = b["labels"].get<std::set<std::string>>();
    for (size_t k = 0; k < row.segments.size(); ++k) {
      const SegmentRow& seg = row.segments[k];
      if (!showsSegment(seg, only)) continue;
      const std::string tile = name + "/btn" + seg.label.substr(1);
      noteTile(Generator::segmentKey(cls->second, static_cast<int>(k) + 1),
               tilePaths(seg.voice, seg.said, seg.shown, seg.arabicFace, tile));
    }
    int maxCols = b.contains("cols") ? b["cols"].get<int>() : 4;
    // With "inline", short Hindi items sit in the grid beside the words they
    // introduce (a rule's name next to its example) instead of taking a row.
    const bool inlineHindi = b.contains("inline") && b["inline"].get<bool>();
    double top = y_;
    std::vector<Json> buttons;
    auto& rects = containers[name];
    std::vector<const SegmentRow*> pending;
    SegmentLook before = SegmentLook::Word;
    size_t lastShown = 0;
    for (size_t k = 0; k < row.segments.size(); ++k)
      if (showsSegment(row.segments[k], only)) lastShown = k;
    for (size_t k = 0; k < row.segments.size(); ++k) {
      const SegmentRow& seg = row.segments[k];
      if (!showsSegment(seg, only)) continue;
      SegmentLook look = before = lookOf(stripClass, static_cast<int>(k) + 1, seg, inlineHindi, before, k == lastShown);
      if (look == SegmentLook::Word || look == SegmentLook::Sound) {
        // A rule's name opens its own row, so it always sits beside its example.
        if (look == SegmentLook::Sound) flushGrid(pending, maxCols, top, buttons, rects);
        pending.push_back(&seg);
        continue;
      }
      flushGrid(pending, maxCols, top, buttons, rects);
      lineButton(seg, look, top, buttons, rects);
    }
    flushGrid(pending, maxCols, top, buttons, rects);
    if (buttons.empty())
      throw std::runtime_error(where_ + ": container " + name + " shows no segment of " + cls->second);
    main.push_back(place(name, clip(buttons), {0, top}));
    y_ += kGap * s_ - 12 * s_;
  }

  /// The translation panel: one shared class, so its art is the same on
  /// every layout that shows it; the words themselves are heard from the strip.
  void panel(const Json& b) {
    std::string name = b["panel"].get<std::string>();
    if (!gen_.hasSymbol(std::string(kPanelClass))) {
      const Json& texts = gen_.tables().screens.at("translationPanel");
      TextSpec title = hindiText(texts.at("title").get<std::string>(), 34, kHeader);
      title.bold = true;
      title.align = "center";
      TextSpec body = hindiText(texts.at("body").get<std::string>(), 27, kInk);
      body.multiline = true;
      body.align = "center";
      TextSpec hint = hindiText(texts.at("hint").get<std::string>(), kMinBodySize, kInkSoft);
      hint.align = "center";
      hint.multiline = true;
      double w = kContentW - 40, inner = w - 60;
      Box mt = gen_.measure(title), mb = gen_.measure(body, inner), mh = gen_.measure(hint, inner);
      double h = mt.h + mb.h + mh.h + 200;
      double top = (kStageH - h) / 2 - 60;
      title.width = body.width = hint.width = inner;
      title.height = mt.h;
      body.height = mb.h;
      hint.height = mh.h;
      double x = kMarginX + 20;
      gen_.addSymbol(
          std::string(kPanelClass),
          clip({place("", shape({rectItem(0, 0, kStageW, 3000, "#1b2b3aa6")})), place("", card(w, h), {x, top}),
                place("", bitmap("images/speaker_dark.png", 64, 64), {x + w / 2 - 32, top + 24}),
                place("", text(title), {x + 30, top + 100}), place("", text(body), {x + 30, top + 120 + mt.h}),
                place("", text(hint), {x + 30, top + h - mh.h - 28})}),
          where_);
    }
    At at;
    at.visible = false;
    over.push_back(place(name, std::string(kPanelClass), at));
  }

  /// A question and its answer: two sound buttons, each with its speaker.
  void qa(const Json& b) {
    if (!qa_) throw std::runtime_error(where_ + ": \"qa\" blocks belong on a question-and-answer page");
    int k = b["qa"].get<int>();
    if (k < 1 || k > static_cast<int>(qa_->pairs.size()))
      throw std::runtime_error(where_ + ": " + page_.layout + " has no question " + std::to_string(k));
    std::string q = need(b, "q", where_), a = need(b, "a", where_);
    requireHindi(q, "q");
    requireHindi(a, "a");
    const QaPair& pair = qa_->pairs[k - 1];
    gen_.requireAsset(std::string(pair.question), {Voice::Hindi, opt(b, "sayQ", q), 1, "", where_});
    gen_.requireAsset(std::string(pair.answer), {Voice::Hindi, opt(b, "sayA", a), 1, "", where_});
    noteTile(std::string(pair.question), tilePaths(Voice::Hindi, opt(b, "sayQ", q), q, false, qaQuestionButton(k)));
    noteTile(std::string(pair.answer), tilePaths(Voice::Hindi, opt(b, "sayA", a), a, false, qaAnswerButton(k)));
    auto one = [&](const std::string& name, const std::string& words, bool bold) {
      TextSpec t = hindiText(words, body(), kWhite);
      t.multiline = true;
      t.bold = bold;
      Box m = gen_.measure(t, labelRoom(kContentW, iconSize()));
      double h = std::round(std::max(64.0, m.h + 28 * s_));
      main.push_back(place(name, faceButton(gen_, soundLook(), t, kContentW, h, "images/speaker.png", iconSize()),
                           {kMarginX, y_}));
      named[name] = {kMarginX, y_, kContentW, h};
      y_ += h + 10 * s_;
    };
    one(qaQuestionButton(k), "सवाल " + std::to_string(k) + ":  " + q, true);
    one(qaAnswerButton(k), "जवाब:  " + a, false);
    y_ += kGap * s_;
  }

  Generator& gen_;
  const PageRow& page_;
  const LayoutClass* layout_ = nullptr;
  const QaClass* qa_ = nullptr;
  double s_;
  double y_;
  std::string where_;
};

Json headHighlightSymbol() {
  // Idle on frame 1; from frame 2 a soft glow pulses around the heading while
  // its recording plays, and the clip stops on its last frame. The stops are
  // the code's: both frames are listed as script frames.
  std::vector<Json> children;
  const int n = Generator::kHeadHighlightFrames;
  for (int f = 2; f <= n; f += 12) {
    At at;
    at.first = f;
    at.last = std::min(n, f + 11);
    bool bright = ((f - 2) / 12) % 2 == 0;
    children.push_back(
        place("", shape({rectItem(0, 0, kContentW + 20, 116, kHighlight + (bright ? "ff" : "b3"), 30)}), at));
  }
  Json j = clip(children, n);
  // Both ends carry a stop: the idle frame 1, and the last frame where the glow ends.
  j["scriptFrames"] = Json::array({1, n});
  return j;
}

/// What the pages add to the book as they are built, gathered into its children at the end.
struct BookParts {
  std::vector<Json> pageArt, header, strips;
  Json labels = Json::object();
  std::set<std::string> layoutsSeen;
};

void requireEveryPage(const std::vector<PageRow>& pages) {
  std::map<int, const PageRow*> byPage;
  for (const PageRow& p : pages) byPage[p.page] = &p;
  for (int page = 1; page <= kBookPageCount; ++page)
    if (!byPage.count(page)) throw std::runtime_error("pages/*.json: page " + std::to_string(page) + " is missing");
}

/// The page's title in the header band, set smaller when it would not fit between the band's buttons.
Json pageTitle(Generator& gen, const PageRow& row) {
  TextSpec title = hindiText(row.title, 32, kWhite);
  title.bold = true;
  title.align = "center";
  Box tm = gen.measure(title);
  double titleW = kStageW - 2 * 150;
  if (tm.w > titleW) {
    title.size = 32 * titleW / tm.w;
    tm = gen.measure(title);
  }
  if (title.size < kMinBodySize)
    throw std::runtime_error(row.file + ": page " + std::to_string(row.page) + ": the title \"" + row.title +
                             "\" is too long for the header band; shorten it");
  title.width = titleW;
  title.height = tm.h;
  return place("", text(title), At{150, (kHeaderH - 6 - tm.h) / 2, row.page, row.page});
}

/// The window of a scrolled page, its mask. Where the content runs on, the
/// window stops short of the navigation bar, so its edge cuts the last row
/// and the strip below it holds the cue; nothing lies over the content, which
/// must take every press to drag.
Json scrollWindow(bool runsOn) {
  double bottom = runsOn ? kNavTop - kScrollCueH : kStageH;
  return shape({rectItem(0, kHeaderH, kStageW, bottom - kHeaderH, kPaper)});
}

/// The cue under a cut window: a soft shadow along the cut and a chevron that says more follows.
void scrollCue(std::vector<Json>& pageArt, int page) {
  const double top = kNavTop - kScrollCueH, inset = 16;
  pageArt.push_back(place("", bitmap("images/cut.png", kStageW - 2 * inset, 12), At{inset, top, page, page}));
  pageArt.push_back(place("", bitmap("images/more.png", 48, 30), At{kStageW / 2 - 24, top + 8, page, page}));
}

/// Lays the page's blocks out, set smaller step by step until a page that does not scroll fits.
std::unique_ptr<Flow> fitBlocks(Generator& gen, const PageRow& row, bool scrolls, const std::string& where) {
  double scale = 1;
  std::unique_ptr<Flow> flow;
  for (;;) {
    flow = std::make_unique<Flow>(gen, row, scale);
    flow->run();
    if (scrolls || flow->bottom() <= kContentBottom || scale < 0.56) break;
    scale *= 0.97;
  }
  if (!scrolls && flow->bottom() > kContentBottom)
    throw std::runtime_error(where + ": its blocks reach y " + std::to_string(int(flow->bottom())) +
                             ", below the navigation bar, even set small; move some to another page");
  return flow;
}

/// Own heading highlights and indicators lie under the buttons they light up.
void placeUnderlays(Generator& gen, Flow& flow, const PageRow& row, const LayoutClass* lc) {
  for (const auto& h : flow.highlights) {
    auto b = flow.named.find(h.over);
    if (b == flow.named.end()) throw std::runtime_error(h.where + ": no button \"" + h.over + "\" to highlight");
    flow.under.push_back(place(h.name, Generator::kHeadHighlightClass, {b->second.x - 10, b->second.y - 10}));
  }
  for (const auto& ind : flow.indicators) {
    const OwnIndicator* own = nullptr;
    if (lc)
      for (const auto& o : lc->ownIndicators)
        if (o.name == ind.name) own = &o;
    if (!own) throw std::runtime_error(ind.where + ": layout " + row.layout + " has no own indicator " + ind.name);
    auto strip = row.strips.find(std::string(own->pairedStrip));
    if (strip == row.strips.end())
      throw std::runtime_error(ind.where + ": " + ind.name + " follows the page's " + std::string(own->pairedStrip) +
                               ", which \"strips\" lacks");
    const StripClass* sc = findStripClass(strip->second);
    if (!sc || sc->twin.empty())
      throw std::runtime_error(ind.where + ": " + strip->second + " has no indicator twin for " + ind.name);
    gen.useIndicator(row.layout, IndicatorUse{std::string(sc->twin), ind.where, flow.containers[ind.container]});
    flow.under.push_back(place(ind.name, std::string(sc->twin)));
  }
}

/// The children of the page's content clip, bottom to top.
std::vector<Json> contentChildren(Flow& flow, bool scrolls) {
  std::vector<Json> children;
  // A scrolled layout needs a body as tall as its content, so a press between
  // two buttons still drags it; the body is clear, the page shows through.
  if (scrolls) {
    double height = std::max(flow.bottom() + 170 + kScrollCueH, kStageH + 1);
    children.push_back(place("", shape({rectItem(0, 0, kStageW, height, "#ffffff00")})));
  }
  for (auto* list : {&flow.under, &flow.main, &flow.over})
    for (auto& c : *list) children.push_back(std::move(c));
  return children;
}

/// A page laid out from its blocks: its layout (or plain art), the strips it
/// carries, and its heading highlight.
void blockPage(Generator& gen, const PageRow& row, BookParts& parts) {
  const std::string where = row.file + ": page " + std::to_string(row.page);
  const int p = row.page;
  At on;
  on.first = p;
  on.last = p;
  const bool scrolls = isScrollablePage(p);
  const LayoutClass* lc = findLayoutClass(row.layout);
  const QaClass* qc = findQaClass(row.layout);
  if (!row.layout.empty() && !lc && !qc)
    throw std::runtime_error(where + ": \"" + row.layout + "\" is not a layout class of the catalogue");
  if (((lc && lc->guarded) || (qc && qc->guarded)) && !scrolls)
    throw std::runtime_error(where + ": layout " + row.layout + " guards its taps, so it needs a scrolling page");

  std::unique_ptr<Flow> flow = fitBlocks(gen, row, scrolls, where);
  flow->registerWords();
  placeUnderlays(gen, *flow, row, lc);
  std::vector<Json> children = contentChildren(*flow, scrolls);

  for (const auto& [instance, cls] : row.strips) {
    if (!findStripClass(cls))
      throw std::runtime_error(where + ": strips." + instance + " \"" + cls + "\" is no strip class");
    parts.strips.push_back(place(instance, cls, on));
  }
  if (!row.headHighlight.empty()) {
    auto b = flow->named.find(row.headHighlight);
    if (b == flow->named.end())
      throw std::runtime_error(where + ": headHighlight names \"" + row.headHighlight + "\", no button of the page");
    parts.pageArt.push_back(place(std::string(kHeadHighlight), Generator::kHeadHighlightClass,
                                  At{b->second.x - 10, b->second.y - 10, p, p}));
  }

  Json content = clip(children);
  if (!row.layout.empty()) {
    if (parts.layoutsSeen.count(row.layout))
      throw std::runtime_error(where + ": layout " + row.layout + " already stands on another page");
    parts.layoutsSeen.insert(row.layout);
    gen.addSymbol(row.layout, content, where);
  }
  Json symbol = row.layout.empty() ? content : Json(row.layout);
  if (scrolls) {
    // The window lies below the header band, under which the content slides.
    const bool runsOn = flow->bottom() > kContentBottom;
    parts.pageArt.push_back(place(std::string(kScrollMask), scrollWindow(runsOn), on));
    At at = on;
    at.mask = std::string(kScrollMask);
    parts.pageArt.push_back(place(std::string(kScrollContent), symbol, at));
    if (runsOn) scrollCue(parts.pageArt, p);
  } else {
    parts.pageArt.push_back(place(row.layout.empty() ? "" : std::string(kLayoutInstance), symbol, on));
  }
}

/// Every layout of the catalogues stands on a page, and every chapter starts on one.
void requireEveryLayoutAndChapter(const BookParts& parts) {
  for (const auto& cls : layoutCatalogue())
    if (!parts.layoutsSeen.count(std::string(cls.name)))
      throw std::runtime_error("pages/*.json: layout " + std::string(cls.name) + " stands on no page");
  for (const auto& cls : qaCatalogue())
    if (!parts.layoutsSeen.count(std::string(cls.name)))
      throw std::runtime_error("pages/*.json: question-and-answer layout " + std::string(cls.name) +
                               " stands on no page");
  for (const auto& ch : chapterButtons())
    if (!parts.labels.contains(ch.label))
      throw std::runtime_error("pages/*.json: no page starts chapter " + ch.label + " (button " +
                               std::string(ch.button) + ")");
}

}  // namespace

void Generator::buildBook() {
  addSymbol(kHeadHighlightClass, headHighlightSymbol(), "heading highlight");
  requireEveryPage(tables_.pages);

  // Drawing order on a page, bottom to top: paper, the page's art and layout
  // (with the heading highlight under it), the header band and title, the
  // bookmark clip, then the strips (which draw nothing of their own).
  std::vector<Json> paper{place(
      "", shape({rectItem(0, 0, kStageW, kStageH, kPaper),
                 rectItem(14, kHeaderH + 6, kStageW - 28, kNavTop - kHeaderH - 4, "#fffdf8", 26, kPaperEdge, 2)}))};
  BookParts parts;
  parts.header.push_back(place(
      "", shape({rectItem(0, 0, kStageW, kHeaderH, kHeader), rectItem(0, kHeaderH - 6, kStageW, 6, kHeaderDark)})));

  for (const PageRow& row : tables_.pages) {
    if (row.page < 1 || row.page > kBookPageCount)
      throw std::runtime_error(row.file + ": page " + std::to_string(row.page) + " is outside 1.." +
                               std::to_string(kBookPageCount));
    if (!row.chapter.empty()) {
      if (parts.labels.contains(row.chapter))
        throw std::runtime_error(row.file + ": page " + std::to_string(row.page) + ": chapter " + row.chapter +
                                 " starts twice");
      parts.labels[row.chapter] = row.page;
    }
    parts.header.push_back(pageTitle(*this, row));
    if (row.page == 1)
      contentsPage(row, parts.pageArt);
    else if (row.page == kBookPageCount)
      donationPage(row, parts.pageArt);
    else
      blockPage(*this, row, parts);
  }
  requireEveryLayoutAndChapter(parts);

  std::vector<Json> children = paper;
  for (auto* list : {&parts.pageArt, &parts.header})
    for (auto& c : *list) children.push_back(std::move(c));
  children.push_back(place("mcBookMe", bookmarkClip(), At{0, 0, 2, kBookPageCount - 1}));
  for (auto& c : parts.strips) children.push_back(std::move(c));
  Json book = clip(children, kBookPageCount);
  book["labels"] = parts.labels;
  addSymbol("mcCon_18", book, "the book");
}

void Generator::contentsPage(const PageRow& row, std::vector<Json>& pageArt) {
  const std::string where = row.file + ": page 1";
  std::map<std::string, const PageRow*> chapterPage;
  for (const PageRow& p : tables_.pages)
    if (!p.chapter.empty()) chapterPage[p.chapter] = &p;
  // The list follows the book's order, so the page numbers climb down the page.
  std::vector<std::pair<int, const ChapterButton*>> order;
  for (const auto& ch : chapterButtons()) {
    auto it = chapterPage.find(ch.label);
    if (it == chapterPage.end()) throw std::runtime_error(where + ": chapter " + ch.label + " has no page");
    order.push_back({it->second->page, &ch});
  }
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  const double rowH = 86, gap = 12;
  double y = 0;
  std::vector<Json> buttons;
  for (const auto& [page, ch] : order) {
    const PageRow& target = *chapterPage[ch->label];
    auto state = [&, page = page](bool pressed) {
      double dy = pressed ? 3 : 0;
      TextSpec name = hindiText(target.contentsTitle, 27, kInk);
      Box m = measure(name);
      if (m.w > kContentW - 170) {
        name.size = std::max(kMinBodySize, 27 * (kContentW - 170) / m.w);
        name.multiline = true;
        m = measure(name, kContentW - 170);
      }
      name.width = kContentW - 170;
      name.height = m.h;
      TextSpec number = hindiText(std::to_string(page), 30, kWhite);
      number.font = kLatinFont;
      number.bold = true;
      number.align = "center";
      Box mn = measure(number);
      number.width = 84;
      number.height = mn.h;
      std::vector<Json> items;
      if (!pressed) items.push_back(rectItem(0, 4, kContentW, rowH, "#00000022", 20));
      items.push_back(rectItem(0, dy, kContentW, rowH, pressed ? kWordDown : kWordFace, 20, kWordEdge, 2));
      items.push_back(rectItem(kContentW - 104, 10 + dy, 92, rowH - 20, kHeader, 16));
      return clip({place("", shape(items)), place("", text(name), {24, (rowH - m.h) / 2 + dy}),
                   place("", text(number), {kContentW - 100, (rowH - mn.h) / 2 + dy})});
    };
    buttons.push_back(place(std::string(ch->button), button(state(false), state(true)), {0, y}));
    y += rowH + gap;
  }
  addSymbol("mcChaptersBtn_30", clip(buttons), where);

  // The page's title, in the header band, names the list; only the hint stands above it.
  TextSpec hint = hindiText(opt(tables_.screens, "contentsHint", ""), kMinBodySize, kInkSoft);
  hint.align = "center";
  hint.multiline = true;
  Box im = measure(hint, kContentW);
  hint.width = kContentW;
  hint.height = im.h;
  addSymbol("chapterstxt_21", clip({place("", text(hint), {0, 8})}), where);
  double listTop = kContentTop + im.h + 36;
  double height = listTop + y + 190 + kScrollCueH;
  addSymbol("soochi_mc_20",
            clip({place("", shape({rectItem(0, 0, kStageW, height, "#ffffff00")})),
                  place("", "chapterstxt_21", {kMarginX, kContentTop}),
                  place("mcChaptersBtn", "mcChaptersBtn_30", {kMarginX, listTop})}),
            where);
  requireAsset(std::string(kContentsAsset),
               {Voice::Hindi, opt(tables_.screens, "contentsSay", "फ़ेहरिस्त"), 1, "", where});
  pageArt.push_back(place(std::string(kScrollMask), scrollWindow(true), At{0, 0, 1, 1}));
  At at{0, 0, 1, 1};
  at.mask = std::string(kScrollMask);
  pageArt.push_back(place(std::string(kScrollContent), "soochi_mc_20", at));
  scrollCue(pageArt, 1);
}

}  // namespace vt::gen
