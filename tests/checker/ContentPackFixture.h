#pragma once
// A small but complete content pack, emitted from the catalogues: every symbol,
// instance name, label, end frame and sound asset the code relies on, with plain
// boxes for art and one tiny OGG copied for every recording. Tests change one
// thing in it and see what the content checker says.

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "catalogue/ChapterCatalogue.h"
#include "catalogue/LayoutCatalogue.h"
#include "catalogue/QaCatalogue.h"
#include "catalogue/SoundAssetList.h"
#include "catalogue/StripCatalogue.h"

namespace vt::testpack {

namespace fs = std::filesystem;
using json = nlohmann::json;

/// The strip every layout page uses for its page strips: long enough to carry
/// every named label at a segment start.
inline constexpr const char* kPageStripClass = "aabansnd_125";
/// The indicator used for a layout's own indicators.
inline constexpr const char* kOwnIndicatorClass = "NAMAZ_SND1indi_505";
/// The one segment button of every container, and the label it starts.
inline constexpr const char* kSegmentButton = "btn1";

inline json at(std::string name, std::string symbol, int first = 0, int last = 0) {
  json p{{"name", std::move(name)}, {"symbol", std::move(symbol)}};
  if (first > 0) p["frames"] = {first, last > 0 ? last : first};
  return p;
}

inline json hidden(json p) {
  p["visible"] = false;
  return p;
}

inline json clip(std::vector<json> children = {}, int frames = 1) {
  json c{{"kind", "clip"}, {"frames", frames}, {"children", json::array()}};
  for (auto& ch : children) c["children"].push_back(std::move(ch));
  return c;
}

/// Label of segment k in the fixture's strips: the named labels first, so any
/// strip of ten segments or more carries all of them.
inline std::string stripLabel(int k) {
  static const char* named[] = {"_1", "full", "_14", "_15", "lbl", "kamri", "shamsi", "ch1", "ch2", "ch3"};
  if (k <= 10) return named[k - 1];
  std::string label = "_";
  label += std::to_string(k);
  return label;
}

/// End frames of a strip class: the catalogue's fixed ones, the others spread
/// between them (10 frames a segment after the last fixed one); an indicator's
/// unfixed end frames are its twin's. Where the catalogue gives the range of
/// segment lengths, segment 2 takes the longest, so the range is met exactly.
inline std::vector<int> stripEnds(const StripClass& cls) {
  if (cls.kind == StripKind::Indicator && !cls.twin.empty()) {
    std::vector<int> ends = stripEnds(*findStripClass(cls.twin));
    for (const auto& f : cls.fixedEnds) ends[f.segment - 1] = f.frame;
    return ends;
  }
  std::vector<FixedEnd> fixed = cls.fixedEnds;
  if (cls.lengths && fixed.size() >= 2 && fixed[0].segment == 1 && fixed[1].segment > 2)
    fixed.insert(fixed.begin() + 1, FixedEnd{2, fixed[0].frame + cls.lengths->longest});
  std::vector<int> ends(cls.segments, 0);
  int prevSeg = 0, prevFrame = 1;
  for (int k = 1; k <= cls.segments; ++k) {
    auto next = std::find_if(fixed.begin(), fixed.end(), [&](const FixedEnd& f) { return f.segment >= k; });
    if (next != fixed.end() && next->segment == k) {
      ends[k - 1] = next->frame;
      prevSeg = k;
      prevFrame = next->frame;
      continue;
    }
    if (next == fixed.end())
      ends[k - 1] = prevFrame + 10 * (k - prevSeg);
    else
      ends[k - 1] = prevFrame + (next->frame - prevFrame) * (k - prevSeg) / (next->segment - prevSeg);
  }
  return ends;
}

inline json stripSymbol(const StripClass& cls) {
  std::vector<int> ends = stripEnds(cls);
  json s = clip({}, ends.back());
  s["labels"] = json::object();
  s["scriptFrames"] = json::array({1});
  int start = 2;
  for (int k = 1; k <= cls.segments; ++k) {
    s["labels"][stripLabel(k)] = start;
    s["scriptFrames"].push_back(ends[k - 1]);
    start = ends[k - 1] + 1;
  }
  if (cls.kind != StripKind::Indicator) s["recording"] = {{"sound", "rec_" + std::string(cls.name)}, {"firstFrame", 1}};
  return s;
}

inline json layoutSymbol(const LayoutClass& cls) {
  std::vector<json> kids;
  for (const auto& c : cls.containers) kids.push_back(at(std::string(c.name), "SegCon"));
  for (const auto& b : cls.buttons) kids.push_back(at(std::string(b.name), "Btn"));
  for (const auto& i : cls.ownIndicators) kids.push_back(at(std::string(i.name), kOwnIndicatorClass));
  for (const auto& name : layoutChildNames(cls)) {
    bool placed = std::any_of(kids.begin(), kids.end(), [&](const json& k) { return k["name"] == name; });
    if (placed) continue;
    if (name == kTranslationPanel)
      kids.push_back(hidden(at(name, std::string(kPanelClass))));
    else
      kids.push_back(at(name, "Clip2"));  // the layout's own highlight clips
  }
  return clip(kids);
}

inline json qaSymbol(const QaClass& cls) {
  std::vector<json> kids{at(std::string(kQaHeadingButton), "Btn")};
  for (int k = 1; k <= static_cast<int>(cls.pairs.size()); ++k) {
    kids.push_back(at(qaQuestionButton(k), "Btn"));
    kids.push_back(at(qaAnswerButton(k), "Btn"));
  }
  return clip(kids);
}

inline void addArt(json& sym) {
  sym["Box"] = {
      {"kind", "shape"},
      {"items", {{{"type", "rect"}, {"x", 0}, {"y", 0}, {"width", 40}, {"height", 40}, {"fill", "#336699"}}}}};
  sym["Btn"] = {{"kind", "button"}, {"up", "Box"}};
  sym["Txt"] = {{"kind", "text"}, {"width", 120}, {"height", 30}, {"text", "01"}, {"font", "Noto Sans"}};
  sym["TxtIn"] = {{"kind", "text"},      {"width", 120},  {"height", 30},     {"text", ""},
                  {"font", "Noto Sans"}, {"input", true}, {"restrict", "0-9"}};
  sym["Rb"] = {{"kind", "radio"}, {"label", "10"}, {"value", "10 USD"}, {"font", "Noto Sans"}};
  sym["Loader"] = {{"kind", "loader"}, {"width", 120}, {"height", 120}};
  sym["Clip1"] = clip({at("", "Box")});
  sym["Clip2"] = clip({at("", "Box")}, 2);
  sym["SegCon"] = clip({at(kSegmentButton, "Btn")});
}

inline void addScreens(json& sym) {
  sym["VelmiTorvel"] = clip(
      {at("mcPlay", "mcPlay_10", 1, 3), at("btnClose", "CloseClip_12", 1, 3), at("mcHelp", "mcHelp_558", 1, 3),
       at("mcMoreApps", "mcAppWithMask_6", 1, 3), at("mcMoreAppsHead", "hamaregames_5", 1, 3),
       at("mcCon", "mcCon_18", 12), at("btnBack", "Btn", 12), at("btnPrev", "Btn", 12), at("btnNext", "Btn", 12),
       at("btnPage", "Btn", 12), at("txtPage", "Txt", 12), at("btnPause", "Clip1", 12), at("mcLoop", "mcLoop_563", 12),
       hidden(at("mcPageDialog", "mcPageDialog_568", 12)), at("mcAlifBaTaSnd", "mcAlifSnd_16", 1, 12)},
      12);
  sym["VelmiTorvel"]["labels"] = {{"start", 1}, {"main", 12}};
  sym["mcPlay_10"] = clip({at("", "Box")});
  sym["CloseClip_12"] = clip({at("", "Box")});
  sym["mcHelp_558"] = clip({at("btnHelp", "Btn")});
  sym["mcAppWithMask_6"] = clip({at("mcApps", "mcApps_8"), at("mcMask", "Box")});
  sym["mcApps_8"] = clip({at("mcBg", "Box"), at("app_container", "Clip1")});
  sym["hamaregames_5"] = clip({at("", "Box")});
  sym["mcLoop_563"] = clip({at("", "Box")}, 2);
  sym["mcPageDialog_568"] = clip({at("mcPopBg", "Clip1"), at("txtPage", "TxtIn"), at("txtMax", "Txt"),
                                  at("txtMessage", "Txt"), at("btnGo", "Btn")});
  sym["CreditsScreen"] = clip({at("mcBg", "Box"), at("mcHead", "Clip1"), at("pic1", "Clip1"), at("pic2", "Clip1"),
                               at("btnShareToFriends", "Btn"), at("btnRateUs", "Btn"), at("btnSendFeedback", "Btn"),
                               at("btnOurWork", "Btn"), at("txtDebug", "Txt")});
  sym["BarBgBookRow"] = clip({at("txtPageNumber", "Txt"), at("btnOpen", "Btn"), at("btnDeleteBook", "Btn")});
  sym["AppIcon"] = clip({at("mcBg", "Box"), at("mcIcons", "mcIcon_607"), at("txtLabel", "Txt")});
  sym["mcIcon_607"] = clip({at("pic", "Loader")});
  sym["BookMark"] = clip({at("", "Box")}, 2);
  sym["BookMark"]["labels"] = {{"gray", 1}, {"red", 2}};
  sym["WinBookList"] = clip({at("mcListShade", "Clip1"), at("btnAddBookMark", "Btn"), at("btnRemoveBookmark", "Btn"),
                             at("btnCloseBookMarkWin", "Btn"), at("mcCon", "Clip1")});
  sym["mcBookMe_38"] =
      clip({at("mcBookMark", "BookMark"), at("btnBookmarks", "Btn"), at("mcWinBookList", "WinBookList")});
  for (const char* caption : {"bookmarkTopBorder_46", "lblBookmarkThisPage_43"}) {
    sym[caption] = clip({at("", "Txt")}, 2);
    sym[caption]["labels"] = {{"en", 1}, {"hi", 2}};
  }
  sym["mcKesrin_514"] = clip({at("btnDownload", "Btn")});
  sym["mcDownlo2_58"] = clip({at("btnDownload", "Btn")});
  sym["mcPaypal_541"] = clip({at("rb1", "Rb"), at("rb2", "Rb"), at("rb3", "Rb"), at("rb4", "Rb"), at("rb5", "Rb"),
                              at("rb6", "Rb"), at("submit", "Btn"), at("btnClose", "Btn")});
  sym["mcBankDetails_556"] = clip({at("", "Txt")});
  sym[std::string(kPanelClass)] = clip({at("", "Box")});
  std::vector<json> chapters;
  for (const auto& c : chapterButtons()) chapters.push_back(at(std::string(c.button), "Btn"));
  sym["mcChaptersBtn_30"] = clip(chapters);
  sym["soochi_mc_20"] = clip({at("mcChaptersBtn", "mcChaptersBtn_30")});
}

/// The book: chapter labels on pages 2 to 29, each layout on a page of its own
/// (guarded ones on scrollable pages), the strips its page needs beside it, and
/// every other strip class on the last page.
inline void addBook(json& sym) {
  json book = clip({}, kBookPageCount);
  book["labels"] = json::object();
  int page = 2;
  for (const auto& c : chapterButtons()) book["labels"][c.label] = page++;
  auto& kids = book["children"];

  std::set<int> used{1, kBookPageCount};
  auto freePage = [&](bool scrollable) {
    for (int p = 2; p < kBookPageCount; ++p)
      if (!used.count(p) && isScrollablePage(p) == scrollable) {
        used.insert(p);
        return p;
      }
    return 0;
  };
  std::set<std::string> stripsPlaced{kPageStripClass, kOwnIndicatorClass, "mcAlifSnd_16"};
  auto placeLayout = [&](std::string_view name, bool guarded, const std::vector<std::string>& pageClips) {
    int p = freePage(guarded);
    if (p == 0) p = freePage(!guarded);
    kids.push_back(at(isScrollablePage(p) ? "clip" : "layout", std::string(name), p));
    for (const auto& strip : pageClips)
      kids.push_back(at(strip, strip == kHeadHighlight ? "Clip2" : kPageStripClass, p));
  };
  for (const auto& cls : qaCatalogue()) placeLayout(cls.name, cls.guarded, {});
  for (const auto& cls : layoutCatalogue())
    if (cls.guarded) placeLayout(cls.name, true, layoutPageClips(cls));
  for (const auto& cls : layoutCatalogue())
    if (!cls.guarded) placeLayout(cls.name, false, layoutPageClips(cls));

  for (int p : scrollablePages()) {
    bool hasClip = std::any_of(kids.begin(), kids.end(),
                               [&](const json& k) { return k["name"] == "clip" && k["frames"][0] == p; });
    if (p == 1)
      kids.push_back(at("clip", "soochi_mc_20", 1));
    else if (!hasClip)
      kids.push_back(at("clip", "Clip1", p));
    kids.push_back(at("mcMask", "Box", p));
  }
  const int last = kBookPageCount;
  kids.push_back(at("btnPaypal", "Btn", last));
  kids.push_back(at("btnBankTransfer", "Btn", last));
  kids.push_back(hidden(at("mcPopup", "mcPaypal_541", last)));
  kids.push_back(hidden(at("mcPopup2", "mcBankDetails_556", last)));
  int n = 0;
  for (const auto& cls : stripCatalogue())
    if (!stripsPlaced.count(std::string(cls.name)))
      kids.push_back(at("strip" + std::to_string(++n), std::string(cls.name), last));
  kids.push_back(at("mcBookMe", "mcBookMe_38"));
  sym["mcCon_18"] = book;
}

/// The library file of the minimal complete pack.
inline json minimalLibrary() {
  json lib{{"format", 1},           {"frameRate", 24},          {"stage", {{"width", 750}, {"height", 1334}}},
           {"root", "VelmiTorvel"}, {"sounds", json::object()}, {"symbols", json::object()}};
  json& sym = lib["symbols"];
  addArt(sym);
  addScreens(sym);
  addBook(sym);
  for (const auto& cls : stripCatalogue()) {
    sym[std::string(cls.name)] = stripSymbol(cls);
    if (cls.kind != StripKind::Indicator) {
      std::string name = "rec_" + std::string(cls.name);
      lib["sounds"][name] = {{"file", "sounds/strips/" + std::string(cls.name) + ".ogg"}, {"stream", true}};
    }
  }
  for (const auto& cls : layoutCatalogue()) sym[std::string(cls.name)] = layoutSymbol(cls);
  for (const auto& cls : qaCatalogue()) sym[std::string(cls.name)] = qaSymbol(cls);
  for (const auto& name : namedSoundAssets()) lib["sounds"][name] = {{"file", "sounds/" + name + ".ogg"}};
  return lib;
}

inline const char* kAppListXml =
    "\xEF\xBB\xBF<root>\n"
    "  <app title=\"one\" type=\"free\" logo=\"self_advert/logo/one.png\">"
    "<app_url><![CDATA[https://example.org/one]]></app_url></app>\n"
    "</root>\n";

/// Writes a short mono OGG Vorbis file with libsndfile.
inline bool writeTone(const fs::path& file) {
  SF_INFO info{};
  info.samplerate = 22050;
  info.channels = 1;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  SNDFILE* sf = sf_open(file.c_str(), SFM_WRITE, &info);
  if (!sf) return false;
  std::vector<float> samples(2205);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.2f * std::sin(i * 0.05f);
  sf_writef_float(sf, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(sf);
  return true;
}

inline void writeText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

/// Writes the pack `lib` into `dir`: the library file, one OGG for each sound
/// (copies of `tone`), the more-apps file and its logo.
inline void writePack(const fs::path& dir, const json& lib, const fs::path& tone) {
  fs::create_directories(dir);
  writeText(dir / "library.json", lib.dump(1));
  for (const auto& [name, s] : lib["sounds"].items()) {
    fs::path file = dir / s["file"].get<std::string>();
    fs::create_directories(file.parent_path());
    fs::copy_file(tone, file, fs::copy_options::overwrite_existing);
  }
  writeText(dir / "self_advert" / "app_list.xml", kAppListXml);
  writeText(dir / "self_advert" / "logo" / "one.png", "\x89PNG\r\n\x1a\n");
}

}  // namespace vt::testpack
