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
#include "catalogue/LayoutCatalogue.h"
#include "catalogue/QaCatalogue.h"
#include "catalogue/ChapterCatalogue.h"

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

/// Lays a page's blocks out top to bottom in the content column and records
/// where the named buttons landed, for highlights and indicators.
class Flow {
 public:
  Flow(Generator& gen, const PageRow& page, double scale)
      : gen_(gen), page_(page), s_(scale), y_(kContentTop) {
    layout_ = findLayoutClass(page.layout);
    qa_ = findQaClass(page.layout);
  }

  void run() {
    for (size_t i = 0; i < page_.blocks.size(); ++i) {
      where_ = page_.file + ": page " + std::to_string(page_.page) + " blocks[" + std::to_string(i) + "]";
      block(page_.blocks[i]);
    }
  }

  double bottom() const { return y_ - kGap * s_; }

  std::vector<Json> under, main, over;
  std::map<std::string, Box> named;                                 ///< single buttons
  std::map<std::string, std::map<std::string, Box>> containers;    ///< container -> label -> box
  struct PendingIndicator {
    std::string name, container, where;
  };
  std::vector<PendingIndicator> indicators;
  struct PendingHighlight {
    std::string name, over, where;
  };
  std::vector<PendingHighlight> highlights;

 private:
  void block(const Json& b) {
    if (!b.is_object()) throw std::runtime_error(where_ + ": a block must be an object");
    if (b.contains("heading")) return heading(b);
    if (b.contains("button")) return single(b, kMarginX, kContentW, true);
    if (b.contains("row")) return row(b);
    if (b.contains("para")) return para(b);
    if (b.contains("sub")) return sub(b);
    if (b.contains("arabic")) return arabic(b);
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

  /// The asset a single button of this layout plays, recorded with what it says.
  void noteAction(const std::string& name, const Json& b, const std::string& face, Voice voice) {
    if (qa_) {
      if (name == std::string(kQaHeadingButton))
        gen_.requireAsset(std::string(kQaHeadingAsset), {Voice::Hindi, opt(b, "say", face), 1, "", where_});
      return;
    }
    const SingleButton* sb = findButton(layout_, name);
    if (!sb) throw std::runtime_error(where_ + ": layout " + page_.layout + " has no button \"" + name + "\"");
    switch (sb->action) {
      case ButtonAction::SoundTap:
      case ButtonAction::VowelMark:
        gen_.requireAsset(std::string(sb->asset), {voice, opt(b, "say", face), 1, "", where_});
        break;
      case ButtonAction::FullRecitation: {
        auto strip = page_.strips.find(std::string(sb->strip));
        if (strip == page_.strips.end())
          throw std::runtime_error(where_ + ": the full recitation needs the page's " + std::string(sb->strip));
        gen_.requireAsset(std::string(sb->asset), {Voice::Arabic, "", 1, strip->second, where_});
        break;
      }
      case ButtonAction::LabelTap:
      case ButtonAction::TranslationReveal: {
        auto strip = page_.strips.find(std::string(sb->strip));
        if (strip == page_.strips.end())
          throw std::runtime_error(where_ + ": button " + name + " starts the page's " + std::string(sb->strip) +
                                   ", which the page lacks");
        const StripRow& row = gen_.stripRow(strip->second, where_);
        bool has = std::any_of(row.segments.begin(), row.segments.end(),
                               [&](const SegmentRow& s) { return s.label == sb->label; });
        if (!has)
          throw std::runtime_error(where_ + ": strip " + strip->second + " has no segment labelled \"" +
                                   std::string(sb->label) + "\" for button " + name);
        break;
      }
      case ButtonAction::NoHandler: break;
    }
  }

  void heading(const Json& b) {
    std::string name = b["heading"].get<std::string>();
    std::string face = need(b, "hi", where_);
    double h = std::round(96 * s_);
    TextSpec t = hindiText(face, kHeadingSize * s_, kWhite);
    t.bold = true;
    Json sym = faceButton(gen_, headingLook(), t, kContentW, h, "images/speaker.png", 48 * s_);
    named[name] = {kMarginX, y_, kContentW, h};
    main.push_back(place(name, sym, {kMarginX, y_}));
    noteAction(name, b, face, Voice::Hindi);
    advance(h);
  }

  Box singleSize(const Json& b) {
    bool arabicFace = b.contains("ar");
    std::string face = arabicFace ? b["ar"].get<std::string>() : need(b, "hi", where_);
    TextSpec t = arabicFace ? arabicText(face, kArabicSize * s_) : hindiText(face, kHindiSize * s_, kWhite);
    if (arabicFace) t.color = kWhite;
    Box m = gen_.measure(t);
    double icon = opt(b, "icon").empty() ? 0 : 56 * s_;
    return {0, 0, std::max(220.0 * s_, m.w + 64 * s_ + icon), std::round((arabicFace ? 92 : 76) * s_)};
  }

  void single(const Json& b, double x, double w, bool ownRow) {
    std::string name = b["button"].get<std::string>();
    bool arabicFace = b.contains("ar");
    std::string face = arabicFace ? b["ar"].get<std::string>() : need(b, "hi", where_);
    TextSpec t = arabicFace ? arabicText(face, kArabicSize * s_) : hindiText(face, kHindiSize * s_, kWhite);
    if (arabicFace) t.color = kWhite;
    Box size = singleSize(b);
    double bw = std::min(w, size.w);
    double bx = ownRow ? x + (w - bw) / 2 : x;
    Look look = pillLook();
    if (opt(b, "look") == "answer") look = answerLook();
    Json sym = faceButton(gen_, look, t, bw, size.h, opt(b, "icon").empty() ? "" : "images/" + opt(b, "icon") + ".png",
                          36 * s_);
    named[name] = {bx, y_, bw, size.h};
    main.push_back(place(name, sym, {bx, y_}));
    noteAction(name, b, face, arabicFace ? Voice::Arabic : Voice::Hindi);
    if (ownRow) advance(size.h);
  }

  void row(const Json& b) {
    const Json& items = b["row"];
    double total = 0, h = 0;
    std::vector<Box> sizes;
    for (const auto& item : items) {
      sizes.push_back(singleSize(item));
      total += sizes.back().w;
      h = std::max(h, sizes.back().h);
    }
    double gap = 20 * s_;
    total += gap * (items.size() - 1);
    double scale = total > kContentW ? kContentW / total : 1;
    double x = kMarginX + (kContentW - std::min(total, kContentW)) / 2;
    for (size_t i = 0; i < items.size(); ++i) {
      double w = sizes[i].w * scale;
      single(items[i], x, w, false);
      x += w + gap * scale;
    }
    advance(h);
  }

  void para(const Json& b) {
    TextSpec t = hindiText(b["para"].get<std::string>(), kHindiSize * s_, kInkSoft);
    t.multiline = true;
    if (opt(b, "align") == "center") t.align = "center";
    Box m = gen_.measure(t, kContentW);
    t.width = kContentW;
    t.height = m.h;
    main.push_back(place("", text(t), {kMarginX, y_}));
    advance(m.h);
  }

  void sub(const Json& b) {
    TextSpec t = hindiText(b["sub"].get<std::string>(), 30 * s_, kHeader);
    t.bold = true;
    t.multiline = true;
    Box m = gen_.measure(t, kContentW);
    t.width = kContentW;
    t.height = m.h;
    main.push_back(place("", shape({rectItem(0, m.h + 4, kContentW, 3, kHeader + "55", 1.5)}), {kMarginX, y_}));
    main.push_back(place("", text(t), {kMarginX, y_}));
    advance(m.h + 8);
  }

  void arabic(const Json& b) {
    double size = (b.contains("size") ? b["size"].get<double>() : 52) * s_;
    TextSpec t = arabicText(b["arabic"].get<std::string>(), size);
    t.multiline = true;
    Box m = gen_.measure(t, kContentW - 40);
    double h = m.h + 36 * s_;
    main.push_back(place("", card(kContentW, h), {kMarginX, y_}));
    t.width = kContentW - 40;
    t.height = m.h;
    main.push_back(place("", text(t), {kMarginX + 20, y_ + 18 * s_}));
    advance(h);
  }

  /// A grid of static Arabic words (pictures of the letters, not buttons).
  void words(const Json& b) {
    std::vector<std::string> list = b["words"].get<std::vector<std::string>>();
    int cols = b.contains("cols") ? b["cols"].get<int>() : 4;
    double gap = 12 * s_;
    double cw = (kContentW - gap * (cols - 1)) / cols;
    double size = (b.contains("size") ? b["size"].get<double>() : kArabicSize) * s_;
    double ch = std::round(size * 1.5 + 30 * s_);
    for (size_t i = 0; i < list.size(); ++i) {
      int r = static_cast<int>(i) / cols, c = static_cast<int>(i) % cols;
      double x = kMarginX + kContentW - (c + 1) * cw - c * gap;  // right to left
      double y = y_ + r * (ch + gap);
      TextSpec t = arabicText(list[i], size);
      Box m = gen_.measure(t);
      t.width = cw - 8;
      t.height = m.h;
      main.push_back(place("", shape({rectItem(0, 0, cw, ch, "#fffdf7", 16, kPaperEdge, 2)}), {x, y}));
      main.push_back(place("", text(t), {x + 4, y + (ch - m.h) / 2}));
    }
    int rows = (static_cast<int>(list.size()) + cols - 1) / cols;
    advance(rows * ch + (rows - 1) * gap);
  }

  /// Rows of an Arabic text with its Hindi meaning beside it.
  void pairs(const Json& b) {
    for (const auto& p : b["pairs"]) {
      std::string ar = p.at(0).get<std::string>(), hi = p.at(1).get<std::string>();
      double arW = kContentW * 0.46, hiW = kContentW - arW - 40;
      TextSpec a = arabicText(ar, 44 * s_);
      a.multiline = true;
      TextSpec h = hindiText(hi, 25 * s_, kInkSoft);
      h.multiline = true;
      Box ma = gen_.measure(a, arW), mh = gen_.measure(h, hiW);
      double rowH = std::max(ma.h, mh.h) + 28 * s_;
      main.push_back(place("", shape({rectItem(0, 0, kContentW, rowH, "#fffdf7", 14, kPaperEdge, 2)}), {kMarginX, y_}));
      a.width = arW;
      a.height = ma.h;
      h.width = hiW;
      h.height = mh.h;
      main.push_back(place("", text(a), {kMarginX + kContentW - arW - 14, y_ + (rowH - ma.h) / 2}));
      main.push_back(place("", text(h), {kMarginX + 16, y_ + (rowH - mh.h) / 2}));
      y_ += rowH + 10 * s_;
    }
    y_ += kGap * s_ - 10 * s_;
  }

  void container(const Json& b) {
    std::string name = b["container"].get<std::string>();
    std::string slot = need(b, "strip", where_);
    auto cls = page_.strips.find(slot);
    if (cls == page_.strips.end())
      throw std::runtime_error(where_ + ": container " + name + " plays the page's " + slot + ", which \"strips\" lacks");
    const StripRow& row = gen_.stripRow(cls->second, where_);
    std::set<std::string> only;
    if (b.contains("labels")) only = b["labels"].get<std::set<std::string>>();
    int maxCols = b.contains("cols") ? b["cols"].get<int>() : 4;
    // With "inline", short Hindi items sit in the grid beside the words they
    // introduce (a rule's name next to its example) instead of taking a row.
    const bool inlineHindi = b.contains("inline") && b["inline"].get<bool>();
    double top = y_;
    std::vector<Json> buttons;
    auto& rects = containers[name];

    // Words flow in right-to-left rows; Hindi rows and long lines take the full width.
    std::vector<const SegmentRow*> pending;
    double gap = 12 * s_;
    auto flushWords = [&]() {
      if (pending.empty()) return;
      double size = kArabicSize * s_;
      double widest = 0;
      auto faceOf = [&](const SegmentRow& seg) {
        return seg.arabicFace ? arabicText(seg.shown, size) : hindiText(seg.shown, kHindiSize * s_, kInk);
      };
      for (const SegmentRow* seg : pending) widest = std::max(widest, gen_.measure(faceOf(*seg)).w);
      double cell = std::max(110 * s_, widest + 44 * s_);
      int cols = std::clamp(static_cast<int>((kContentW + gap) / (cell + gap)), 1, maxCols);
      double cw = (kContentW - gap * (cols - 1)) / cols;
      double ch = std::round(size * 1.5 + 26 * s_);
      for (size_t i = 0; i < pending.size(); ++i) {
        int r = static_cast<int>(i) / cols, c = static_cast<int>(i) % cols;
        double x = kMarginX + kContentW - (c + 1) * cw - c * gap;
        double y = y_ + r * (ch + gap);
        const SegmentRow& seg = *pending[i];
        std::string bname = "btn" + seg.label.substr(1);
        buttons.push_back(place(bname, faceButton(gen_, seg.arabicFace ? wordLook() : hindiLook(), faceOf(seg), cw, ch),
                                {x, y - top}));
        rects[seg.label] = {x, y, cw, ch};
      }
      int rowsN = (static_cast<int>(pending.size()) + cols - 1) / cols;
      y_ += rowsN * ch + rowsN * gap;
      pending.clear();
    };
    for (const SegmentRow& seg : row.segments) {
      if (seg.label.size() < 2 || seg.label[0] != '_' || !seg.silentLike.empty()) continue;
      if (!only.empty() && !only.count(seg.label)) continue;
      if (seg.label == "_14" || seg.label == "_15") {
        // Translation segments of the recitation layouts are started by their own button.
        if (layout_ && findButton(layout_, "btnTarguma")) continue;
      }
      bool line = !seg.arabicFace;
      if (line && inlineHindi) line = gen_.measure(hindiText(seg.shown, kHindiSize * s_, kInk)).w > kContentW * 0.45;
      if (!line) line = seg.arabicFace && gen_.measure(arabicText(seg.shown, kArabicSize * s_)).w > kContentW * 0.62;
      if (!line) {
        // A rule's name opens its own row, so it always sits beside its example.
        if (!seg.arabicFace) flushWords();
        pending.push_back(&seg);
        continue;
      }
      flushWords();
      bool hi = !seg.arabicFace;
      TextSpec t = hi ? hindiText(seg.shown, kHindiSize * s_, kInk) : arabicText(seg.shown, kArabicLineSize * s_);
      t.multiline = true;
      Box m = gen_.measure(t, kContentW - 44);
      double h = std::round(m.h + (hi ? 28 : 30) * s_);
      std::string bname = "btn" + seg.label.substr(1);
      buttons.push_back(place(bname, faceButton(gen_, hi ? hindiLook() : wordLook(), t, kContentW, h), {kMarginX, y_ - top}));
      rects[seg.label] = {kMarginX, y_, kContentW, h};
      y_ += h + gap;
    }
    flushWords();
    if (buttons.empty()) throw std::runtime_error(where_ + ": container " + name + " shows no segment of " + cls->second);
    main.push_back(place(name, clip(buttons), {0, top}));
    y_ += kGap * s_ - gap;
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
      TextSpec hint = hindiText(texts.at("hint").get<std::string>(), 22, kInkSoft);
      hint.align = "center";
      double w = kContentW - 40, inner = w - 60;
      Box mt = gen_.measure(title), mb = gen_.measure(body, inner), mh = gen_.measure(hint);
      double h = mt.h + mb.h + mh.h + 200;
      double top = (kStageH - h) / 2 - 60;
      title.width = body.width = hint.width = inner;
      title.height = mt.h;
      body.height = mb.h;
      hint.height = mh.h;
      double x = kMarginX + 20;
      gen_.addSymbol(std::string(kPanelClass),
                     clip({place("", shape({rectItem(0, 0, kStageW, 3000, "#1b2b3aa6")})), place("", card(w, h), {x, top}),
                           place("", bitmap("images/speaker_dark.png", 64, 64), {x + w / 2 - 32, top + 24}),
                           place("", text(title), {x + 30, top + 100}),
                           place("", text(body), {x + 30, top + 120 + mt.h}),
                           place("", text(hint), {x + 30, top + h - mh.h - 28})}),
                     where_);
    }
    At at;
    at.visible = false;
    over.push_back(place(name, std::string(kPanelClass), at));
  }

  void qa(const Json& b) {
    if (!qa_) throw std::runtime_error(where_ + ": \"qa\" blocks belong on a question-and-answer page");
    int k = b["qa"].get<int>();
    if (k < 1 || k > static_cast<int>(qa_->pairs.size()))
      throw std::runtime_error(where_ + ": " + page_.layout + " has no question " + std::to_string(k));
    std::string q = need(b, "q", where_), a = need(b, "a", where_);
    const QaPair& pair = qa_->pairs[k - 1];
    gen_.requireAsset(std::string(pair.question), {Voice::Hindi, opt(b, "sayQ", q), 1, "", where_});
    gen_.requireAsset(std::string(pair.answer), {Voice::Hindi, opt(b, "sayA", a), 1, "", where_});
    auto one = [&](const std::string& name, const std::string& label, const std::string& body, const Look& look,
                   const std::string& colour) {
      TextSpec t = hindiText(label + "  " + body, kHindiSize * s_, colour);
      t.multiline = true;
      Box m = gen_.measure(t, kContentW - 40);
      double h = std::round(m.h + 30 * s_);
      main.push_back(place(name, faceButton(gen_, look, t, kContentW, h), {kMarginX, y_}));
      named[name] = {kMarginX, y_, kContentW, h};
      y_ += h + 10 * s_;
    };
    one(qaQuestionButton(k), "सवाल " + std::to_string(k) + ":", q, hindiLook(), kInk);
    one(qaAnswerButton(k), "जवाब:", a, answerLook(), kInk);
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
    children.push_back(place("", shape({rectItem(0, 0, kContentW + 20, 116, kHighlight + (bright ? "ff" : "b3"), 30)}), at));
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
  title.width = titleW;
  title.height = tm.h;
  return place("", text(title), At{150, (kHeaderH - 6 - tm.h) / 2, row.page, row.page});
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
    double height = std::max(flow.bottom() + 170, kStageH + 1);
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
  placeUnderlays(gen, *flow, row, lc);
  std::vector<Json> children = contentChildren(*flow, scrolls);

  for (const auto& [instance, cls] : row.strips) {
    if (!findStripClass(cls)) throw std::runtime_error(where + ": strips." + instance + " \"" + cls + "\" is no strip class");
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
    parts.pageArt.push_back(
        place(std::string(kScrollMask), shape({rectItem(0, kHeaderH, kStageW, kStageH - kHeaderH, kPaper)}), on));
    At at = on;
    at.mask = std::string(kScrollMask);
    parts.pageArt.push_back(place(std::string(kScrollContent), symbol, at));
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
      throw std::runtime_error("pages/*.json: question-and-answer layout " + std::string(cls.name) + " stands on no page");
  for (const auto& ch : chapterButtons())
    if (!parts.labels.contains(ch.label))
      throw std::runtime_error("pages/*.json: no page starts chapter " + ch.label + " (button " + std::string(ch.button) + ")");
}

}  // namespace

void Generator::buildBook() {
  addSymbol(kHeadHighlightClass, headHighlightSymbol(), "heading highlight");
  requireEveryPage(tables_.pages);

  // Drawing order on a page, bottom to top: paper, the page's art and layout
  // (with the heading highlight under it), the header band and title, the
  // bookmark clip, then the strips (which draw nothing of their own).
  std::vector<Json> paper{place("", shape({rectItem(0, 0, kStageW, kStageH, kPaper),
                                           rectItem(14, kHeaderH + 6, kStageW - 28, kNavTop - kHeaderH - 4, "#fffdf8", 26,
                                                    kPaperEdge, 2)}))};
  BookParts parts;
  parts.header.push_back(
      place("", shape({rectItem(0, 0, kStageW, kHeaderH, kHeader), rectItem(0, kHeaderH - 6, kStageW, 6, kHeaderDark)})));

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
    if (row.page == 1) contentsPage(row, parts.pageArt);
    else if (row.page == kBookPageCount) donationPage(row, parts.pageArt);
    else blockPage(*this, row, parts);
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
        name.size = 27 * (kContentW - 170) / m.w;
        m = measure(name);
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

  TextSpec head = hindiText(opt(tables_.screens, "contentsHeading", "विषय सूची"), 40, kHeader);
  head.bold = true;
  head.align = "center";
  Box hm = measure(head);
  head.width = kContentW;
  head.height = hm.h;
  TextSpec hint = hindiText(opt(tables_.screens, "contentsHint", ""), 24, kInkSoft);
  hint.align = "center";
  hint.multiline = true;
  Box im = measure(hint, kContentW);
  hint.width = kContentW;
  hint.height = im.h;
  addSymbol("chapterstxt_21",
            clip({place("", text(head)), place("", shape({rectItem(kContentW / 2 - 120, hm.h + 6, 240, 4, kWordEdge, 2)})),
                  place("", text(hint), {0, hm.h + 20})}),
            where);
  double listTop = kContentTop + hm.h + im.h + 50;
  double height = listTop + y + 190;
  addSymbol("soochi_mc_20",
            clip({place("", shape({rectItem(0, 0, kStageW, height, "#ffffff00")})),
                  place("", "chapterstxt_21", {kMarginX, kContentTop}),
                  place("mcChaptersBtn", "mcChaptersBtn_30", {kMarginX, listTop})}),
            where);
  requireAsset(std::string(kContentsAsset),
               {Voice::Hindi, opt(tables_.screens, "contentsSay", "फ़ेहरिस्त"), 1, "", where});
  pageArt.push_back(place(std::string(kScrollMask), shape({rectItem(0, kHeaderH, kStageW, kStageH - kHeaderH, kPaper)}),
                          At{0, 0, 1, 1}));
  At at{0, 0, 1, 1};
  at.mask = std::string(kScrollMask);
  pageArt.push_back(place(std::string(kScrollContent), "soochi_mc_20", at));
}

}  // namespace vt::gen
