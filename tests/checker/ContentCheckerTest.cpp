#include "checker/ContentChecker.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <sstream>

#include <unistd.h>

#include "checker/ContentPackFixture.h"
#include "platform/display/TextField.h"
#include "support/TempDir.h"

namespace vt {
namespace {

namespace fs = std::filesystem;
using testpack::json;

/// Knows a fixed set of font families.
class FakeFonts : public rt::TextEngine {
 public:
  explicit FakeFonts(std::set<std::string> families) : families_(std::move(families)) {}
  // Gives repeatable sizes without a real font: 10 units for each byte of text and a fixed height
  // of 20, so "abcd" measures 40 by 20. Style and the last argument are ignored.
  rt::Rect measure(const rt::TextStyle&, const std::string& text, double) override {
    return {0, 0, 10.0 * text.size(), 20};
  }
  bool hasFont(const std::string& family) override { return families_.count(family) > 0; }

 private:
  std::set<std::string> families_;
};

/// Fails unless every one of `fragments` stands in what the checker printed,
/// listing the ones that do not and the whole output.
void expectNamed(const std::string& problems, const std::vector<std::string>& fragments) {
  std::string missing;
  for (const auto& fragment : fragments)
    if (problems.find(fragment) == std::string::npos) missing += "\n  " + fragment;
  if (!missing.empty()) ADD_FAILURE() << "not named:" << missing << "\nprinted:\n" << problems;
}

/// Fails on a line that does not begin with a file's name, or that holds an
/// empty name or a bare "-" where a symbol or field belongs.
void expectLinesNameTheirFile(const std::string& printed) {
  std::istringstream lines(printed);
  for (std::string line; std::getline(lines, line);) {
    bool stray = line.rfind(": ", 0) == 0 || line.rfind("-: ", 0) == 0 || line.find(": -: ") != std::string::npos ||
                 line.find(": : ") != std::string::npos;
    if (stray) ADD_FAILURE() << "a line that names no file or field: " << line << "\nprinted:\n" << printed;
  }
}

class ContentCheckerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = std::make_unique<testing_support::TempDir>("checker");
    base_ = scratch_->path();
    tone_ = base_ / "tone.ogg";
    ASSERT_TRUE(testpack::writeTone(tone_));
    library_ = testpack::minimalLibrary();
  }
  static void TearDownTestSuite() { scratch_.reset(); }

  /// Writes the minimal pack, changed by `change`, into a folder of its own.
  fs::path pack(const std::string& name, const std::function<void(json&)>& change = {}) {
    // The change is made to a copy, so one test's fault can't leak into the next pack.
    json lib = library_;
    if (change) change(lib);
    fs::path dir = base_ / name;
    // Clears what an earlier pack of the same name left behind; otherwise an old file could hide
    // the fact that the new pack lacks it.
    fs::remove_all(dir);
    testpack::writePack(dir, lib, tone_);
    return dir;
  }

  struct Result {
    int status;
    std::string output;
  };
  Result check(const fs::path& dir, rt::TextEngine* fonts = nullptr) {
    std::ostringstream out;
    int status = checkContent(dir, out, fonts);
    expectLinesNameTheirFile(out.str());
    return {status, out.str()};
  }

  // One fault planted in an otherwise complete pack, and what the checker must say.
  struct Fault {
    const char* name;
    std::function<void(json&)> change;                // to the library
    std::vector<std::string> expected;                // each a part of a problem line
    std::function<void(const fs::path&)> files = {};  // to the written pack
  };

  /// Plants each fault in a pack of its own and expects the check to fail naming it.
  void expectEachNamed(const std::vector<Fault>& faults) {
    for (const auto& fault : faults) {
      SCOPED_TRACE(fault.name);
      fs::path dir = pack(fault.name, fault.change);
      if (fault.files) fault.files(dir);
      auto result = check(dir);
      EXPECT_EQ(result.status, 1) << result.output;
      expectNamed(result.output, fault.expected);
    }
  }

  // Indexing a mutable JSON object adds a null entry for an unknown key. A misspelt symbol name
  // therefore raises no error here and has to be caught by the callers.
  static json& symbol(json& lib, const std::string& name) { return lib["symbols"][name]; }
  // Returns a reference into lib, so assigning to the result edits the pack. Frame 0 takes the
  // first child of that name. Any other frame needs a placement whose range covers it: frames 30
  // to 40 match 36, while a child without a range does not match.
  static json& childOf(json& lib, const std::string& symbolName, const std::string& child, int frame = 0) {
    for (auto& p : symbol(lib, symbolName)["children"])
      if (p["name"] == child &&
          (frame == 0 || (p.contains("frames") && p["frames"][0] <= frame && frame <= p["frames"][1])))
        return p;
    // Throwing shows that the fixture no longer holds what the test relies on. Otherwise the fault
    // would not be planted, and the failure would seem to lie with the checker.
    throw std::runtime_error("fixture has no " + child + " in " + symbolName);
  }
  // Stricter than childOf() about the frame: a placement matches only if its range begins on that
  // frame, so one on frames 30 to 40 is found by 30 and not by 36.
  static void removeChild(json& lib, const std::string& symbolName, const std::string& child, int frame = 0) {
    auto& kids = symbol(lib, symbolName)["children"];
    for (size_t i = 0; i < kids.size(); ++i)
      if (kids[i]["name"] == child && (frame == 0 || kids[i]["frames"][0] == frame)) {
        // Erasing shifts the later children down by one index, so the loop ends here. Only the
        // first match is removed.
        kids.erase(i);
        return;
      }
    throw std::runtime_error("fixture has no " + child + " in " + symbolName);
  }
  /// The book page on which the fixture placed layout `cls`.
  static int pageOf(json& lib, const std::string& cls) {
    // Takes the first frame of the first placement, so a layout placed more than once yields just
    // one page.
    for (auto& p : symbol(lib, "mcCon_18")["children"])
      if (p["symbol"] == cls) return p["frames"][0].get<int>();
    throw std::runtime_error("fixture has no page for " + cls);
  }

  static std::unique_ptr<testing_support::TempDir> scratch_;
  static fs::path base_;
  static fs::path tone_;
  static json library_;
};

std::unique_ptr<testing_support::TempDir> ContentCheckerTest::scratch_;
fs::path ContentCheckerTest::base_;
fs::path ContentCheckerTest::tone_;
json ContentCheckerTest::library_;

// The fault tests depend on this one: if the unchanged pack failed, status 1 would prove nothing
// about a planted fault. The fonts are passed in so that the font check runs as well.
TEST_F(ContentCheckerTest, MinimalCompletePackPasses) {
  FakeFonts fonts({"Noto Sans"});
  auto result = check(pack("valid"), &fonts);
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_NE(result.output.find("content check passed"), std::string::npos) << result.output;
  // Counting line breaks also rules out stray warnings, which a search for the summary text would
  // let through.
  EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << "one summary line";
}

TEST_F(ContentCheckerTest, TheBookMayHaveMorePagesThanTheShippedOne) {
  // The pages are the book clip's frames; what the last page holds moves with it.
  auto lengthen = [](int pages, bool moveLastPage) {
    return [=](json& lib) {
      json& book = symbol(lib, "mcCon_18");
      const int last = book["frames"].get<int>();
      book["frames"] = pages;
      if (!moveLastPage) return;
      json kept = json::array();
      for (json kid : book["children"]) {
        if (kid.contains("frames") && kid["frames"][0] == last && kid["frames"][1] == last)
          kid["frames"] = {pages, pages};
        if (kid.contains("frames") && kid["frames"][1] > pages) continue;  // a shorter book loses its later pages
        kept.push_back(std::move(kid));
      }
      book["children"] = std::move(kept);
    };
  };
  auto longer = check(pack("seventy-pages", lengthen(70, true)));
  EXPECT_EQ(longer.status, 0) << longer.output;

  expectEachNamed({
      {"seventy-pages-stale", lengthen(70, false), {"mcCon_18: page 70: child \"btnPaypal\" missing"}},
      {"too-few-pages", lengthen(30, true), {"mcCon_18: has 30 frames (expected at least"}},
  });
}

TEST_F(ContentCheckerTest, UnloadablePackIsOneProblemLine) {
  fs::path dir = pack("unloadable");
  // Replaces the good library with JSON that breaks off inside an array, so loading fails before
  // there is any content to judge.
  testpack::writeText(dir / "library.json", "{ \"format\": 1, \"symbols\": [ ");
  auto result = check(dir);
  EXPECT_EQ(result.status, 1);
  // Exactly one line is wanted: going on after a failed load would add a complaint for everything
  // the unread library seems to lack.
  EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << result.output;
  EXPECT_NE(result.output.find("library.json"), std::string::npos) << result.output;

  auto missing = check(base_ / "no-such-pack");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(std::count(missing.output.begin(), missing.output.end(), '\n'), 1) << missing.output;
}

TEST_F(ContentCheckerTest, EachPlantedFaultIsNamed) {
  // The fixture puts the strips no layout uses on the last page as strip1, strip2 ...
  std::string spare;
  for (auto& p : library_["symbols"]["mcCon_18"]["children"])
    if (p["name"] == "strip1") spare = p["symbol"];
  ASSERT_FALSE(spare.empty());

  const std::vector<Fault> faults{
      {"chapter-label",
       [](json& lib) { symbol(lib, "mcCon_18")["labels"].erase("_q2"); },
       {"mcCon_18: chapter label \"_q2\" missing"}},
      {"scroll-mask",
       [](json& lib) { removeChild(lib, "mcCon_18", "mcMask", 36); },
       {"mcCon_18: page 36: child \"mcMask\" missing (expected on every scrollable page)"}},
      {"mask-elsewhere",
       [](json& lib) { symbol(lib, "mcCon_18")["children"].push_back(testpack::at("mcMask", "Box", 2)); },
       {"mcCon_18: page 2: child \"mcMask\" present"}},
      {"guarded-flat",
       [](json& lib) {
         int page = pageOf(lib, "m27_116");
         // Page 59 does not scroll; its own reading layout makes room.
         auto& children = symbol(lib, "mcCon_18")["children"];
         for (size_t i = 0; i < children.size(); ++i)
           if (children[i].contains("frames") && children[i]["frames"][0] == 59 && children[i]["name"] == "layout")
             children.erase(children.begin() + static_cast<std::ptrdiff_t>(i--));
         for (auto& p : children)
           if (p.contains("frames") && p["frames"][0] == page && p["name"] != "mcMask") p["frames"] = {59, 59};
         childOf(lib, "mcCon_18", "clip", 59)["name"] = "layout";
       },
       {"m27_116: page 59: guarded layout on a page that does not scroll"}},
      {"layout-name",
       [](json& lib) { childOf(lib, "mcCon_18", "layout", pageOf(lib, "m25_57"))["name"] = "lesson"; },
       {"stands as \"lesson\" (expected \"layout\")"}},
      {"segment-count",
       [](json& lib) {
         auto& frames = symbol(lib, "tagree_111")["scriptFrames"];
         frames.erase(frames.size() - 1);
       },
       {"tagree_111: has 11 segments (expected 12"}},
      {"fixed-end",
       [](json& lib) {
         auto& frames = symbol(lib, "NAMAZ_SND1_507")["scriptFrames"];
         frames[3] = 422;  // frame 1, then segment ends 38, 93, 421
       },
       {"NAMAZ_SND1_507: segment 3 ends on frame 422 (expected 421)"}},
      {"twin-labels",
       [](json& lib) { symbol(lib, "NAMAZ_SND6Indi_526")["labels"]["extra"] = 3; },
       {"NAMAZ_SND6Indi_526: labels differ from its twin NAMAZ_SND6_528: +\"extra\""}},
      {"twin-end",
       [](json& lib) {
         auto& frames = symbol(lib, "NAMAZ_SND7indi_530")["scriptFrames"];
         frames[5] = frames[5].get<int>() + 1;
       },
       {"NAMAZ_SND7indi_530: segment 5 ends on frame"}},
      {"twin-count",
       [](json& lib) {
         auto& frames = symbol(lib, "sndDuaIndi_534")["scriptFrames"];
         frames.erase(frames.size() - 1);
       },
       {"sndDuaIndi_534: has 39 segments, its twin sndDua_536 40"}},
      {"strip-unplaced",
       [](json& lib) { removeChild(lib, "mcCon_18", "strip1"); },
       {spare + ": strip class not placed anywhere"}},
      {"strip-missing",
       [&](json& lib) {
         lib["symbols"].erase(spare);
         removeChild(lib, "mcCon_18", "strip1");
       },
       {spare + ": strip class missing"}},
      {"indicator-recording",
       [](json& lib) {
         symbol(lib, "NAMAZ_SND2Indi_510")["recording"] = {{"sound", "rec_NAMAZ_SND2_512"}, {"firstFrame", 1}};
       },
       {"NAMAZ_SND2Indi_510: indicator strip carries the recording"}},
      {"sound-missing", [](json& lib) { lib["sounds"].erase("zabar"); }, {"zabar: sound asset missing"}},
      {"loop-frames",
       [](json& lib) { symbol(lib, "mcLoop_563")["frames"] = 3; },
       {"mcLoop_563: has 3 frames (expected exactly 2)"}},
      {"container-label",
       [](json& lib) {
         lib["symbols"]["SegConB"] = testpack::clip({testpack::at("btn1", "Btn"), testpack::at("btnzz", "Btn")});
         for (auto& p : symbol(lib, "m31_308")["children"])
           if (p["name"] == "mcBtnCon") p["symbol"] = "SegConB";
       },
       {"aabansnd_125: label \"_zz\" missing (expected by m31_308 container mcBtnCon button btnzz on page"}},
      {"own-indicator-label",
       [](json& lib) {
         lib["symbols"]["SegConB"] = testpack::clip({testpack::at("btn1", "Btn"), testpack::at("btn20", "Btn")});
         for (auto& p : symbol(lib, "DUA1_533")["children"])
           if (p["name"] == "mcBtnCon") p["symbol"] = "SegConB";
       },
       {"NAMAZ_SND1indi_505: label \"_20\" missing (expected by DUA1_533 container mcBtnCon button btn20"}},
      {"label-mid-segment",
       [](json& lib) { symbol(lib, "aabansnd_125")["labels"]["lbl"] = 4; },
       {"aabansnd_125: label \"lbl\" on frame 4 does not begin a segment"}},
      {"named-label",
       [](json& lib) { symbol(lib, "aabansnd_125")["labels"].erase("kamri"); },
       {"aabansnd_125: label \"kamri\" missing (expected by m29c21_266"}},
      {"page-strip",
       [](json& lib) { removeChild(lib, "mcCon_18", "mcSound2", pageOf(lib, "m40_2_455")); },
       {"child \"mcSound2\" missing (expected by layout m40_2_455)"}},
      {"layout-button",
       [](json& lib) { removeChild(lib, "m352_389", "btnLower"); },
       {"m352_389: child \"btnLower\" missing"}},
      {"layout-unplaced",
       [](json& lib) { removeChild(lib, "mcCon_18", "layout", pageOf(lib, "m43_483")); },
       {"m43_483: lesson layout not placed on any page"}},
      {"panel-visible",
       [](json& lib) {
         for (auto& p : symbol(lib, "m432_487")["children"])
           if (p["name"] == "mcTarjuma6") p.erase("visible");
       },
       {"m432_487: child \"mcTarjuma6\" is visible (expected hidden)"}},
      {"qa-button", [](json& lib) { removeChild(lib, "q13_468", "btnAns6"); }, {"q13_468: child \"btnAns6\" missing"}},
      {"root-child",
       [](json& lib) { removeChild(lib, "VelmiTorvel", "btnPause"); },
       {"VelmiTorvel: child \"btnPause\" missing (expected on frame 12)"}},
      {"root-label",
       [](json& lib) {
         symbol(lib, "VelmiTorvel")["labels"] = {{"start", 5}, {"main", 12}};
       },
       {"VelmiTorvel: label \"start\" on frame 5 (expected on one of frames 1 to 3)"}},
      {"alphabet-everywhere",
       [](json& lib) {
         childOf(lib, "VelmiTorvel", "mcAlifBaTaSnd")["frames"] = {1, 11};
       },
       {"child \"mcAlifBaTaSnd\" missing on frame 12"}},
      {"dialog-visible",
       [](json& lib) { childOf(lib, "VelmiTorvel", "mcPageDialog").erase("visible"); },
       {"VelmiTorvel: child \"mcPageDialog\" is visible (expected hidden)"}},
      {"dialog-digits",
       [](json& lib) { symbol(lib, "TxtIn")["restrict"] = "0-9A-Z"; },
       {"mcPageDialog_568: child \"txtPage\" is not an input field restricted to digits"}},
      {"dialog-entry-length",
       [](json& lib) { symbol(lib, "TxtIn")["maxChars"] = 2; },
       {"mcPageDialog_568: child \"txtPage\" holds at most 2 characters (expected room for at least 3"}},
      {"nested-class",
       [](json& lib) { childOf(lib, "mcAppWithMask_6", "mcApps")["symbol"] = "Clip1"; },
       {"mcAppWithMask_6: child \"mcApps\" is Clip1 (expected of class mcApps_8)"}},
      {"chapter-extra",
       [](json& lib) { symbol(lib, "mcChaptersBtn_30")["children"].push_back(testpack::at("", "Box")); },
       {"mcChaptersBtn_30: child \"\" is not a chapter button"}},
      {"chapter-missing",
       [](json& lib) { removeChild(lib, "mcChaptersBtn_30", "btnwakf"); },
       {"mcChaptersBtn_30: chapter button \"btnwakf\" missing"}},
      {"contents-clip",
       [](json& lib) { childOf(lib, "mcCon_18", "clip", 1)["symbol"] = "Clip1"; },
       {"mcCon_18: page 1: child \"clip\" is Clip1 (expected of class soochi_mc_20)"}},
      {"donation-popup",
       [](json& lib) { childOf(lib, "mcCon_18", "mcPopup", 64).erase("visible"); },
       {"mcCon_18: page 64: child \"mcPopup\" is visible (expected hidden)"}},
      {"radio-value",
       [](json& lib) { symbol(lib, "Rb")["value"] = "ten dollars"; },
       {"mcPaypal_541: radio button \"rb1\" has the value \"ten dollars\""}},
      {"bookmark-label",
       [](json& lib) {
         symbol(lib, "BookMark")["labels"] = {{"gray", 1}};
       },
       {"BookMark: label \"red\" missing"}},
      {"caption-language",
       [](json& lib) {
         symbol(lib, "lblBookmarkThisPage_43")["labels"] = {{"en", 1}};
       },
       {"lblBookmarkThisPage_43: label \"hi\" missing"}},
      {"credits-class", [](json& lib) { lib["symbols"].erase("CreditsScreen"); }, {"CreditsScreen: symbol missing"}},
      {"highlight-frames",
       [](json& lib) { symbol(lib, "Clip2")["frames"] = 1; },
       {"highlight \"mcHeadSnd\" (Clip2) has 1 frame(s)"}},
  };
  expectEachNamed(faults);
}

// The alphabet strip's figures are exact: its first and last end frames, and
// the shortest and longest segment. A strip within loose bounds still fails.
TEST_F(ContentCheckerTest, AlphabetStripMustMatchItsFigures) {
  auto alphabet = [](std::function<int(int)> endOf) {
    return [endOf](json& lib) {
      json frames = json::array({1}), labels = json::object();
      for (int k = 1; k <= 31; ++k) {
        labels[testpack::stripLabel(k)] = frames.back().get<int>() + 1;
        frames.push_back(endOf(k));
      }
      json& alif = symbol(lib, "mcAlifSnd_16");
      alif["scriptFrames"] = frames;
      alif["labels"] = labels;
      alif["frames"] = frames.back();
    };
  };
  const std::vector<Fault> faults{
      // Every segment 35 frames long: within 35 to 65, but ending at frame 1086.
      {"alphabet-short",
       alphabet([](int k) { return 1 + 35 * k; }),
       {"mcAlifSnd_16: segment 31 ends on frame 1086 (expected 1602)"}},
      {"alphabet-first",
       alphabet([](int k) { return k == 31 ? 1602 : 30 + 50 * k; }),
       {"mcAlifSnd_16: segment 1 ends on frame 80 (expected 36)"}},
      // First and last right, every inner segment 52 or 53 frames: none reaches 65.
      {"alphabet-no-longest",
       alphabet([](int k) { return k == 1 ? 36 : 36 + (1602 - 36) * (k - 1) / 30; }),
       {"mcAlifSnd_16: longest segment is 53 frames long (expected segments 35 to 65 frames long)"}},
      {"alphabet-too-long",
       alphabet([](int k) { return k == 1   ? 36
                                   : k == 2 ? 106
                                            : 106 + (1602 - 106) * (k - 2) / 29; }),
       {"mcAlifSnd_16: segment 2 ends on frame 106, 70 frames long (expected segments 35 to 65 frames long)"}},
  };
  expectEachNamed(faults);
}

// Art the code listens to for taps, built so that hit-testing can never find it.
TEST_F(ContentCheckerTest, ListenedInstancesMustTakeTaps) {
  auto setSymbol = [](const std::string& parent, const std::string& child, json sym) {
    return [=](json& lib) { childOf(lib, parent, child)["symbol"] = sym; };
  };
  json maskedShade = testpack::clip({testpack::at("shade", "Box"), testpack::at("", "Clip1")});
  maskedShade["children"][1]["symbol"] = testpack::clip();
  maskedShade["children"][1]["mask"] = "shade";
  const std::string panel(kPanelClass);
  const std::vector<Fault> faults{
      {"shade-shape",
       setSymbol("mcPageDialog_568", "mcPopBg", "Box"),
       {"mcPageDialog_568: child \"mcPopBg\" is a shape, which takes no taps (expected a button, an input field or "
        "a clip holding art that can be hit, as the code listens to it for taps)"}},
      {"shade-hidden-art",
       setSymbol("mcPageDialog_568", "mcPopBg", testpack::clip({testpack::hidden(testpack::at("", "Box"))})),
       {"mcPageDialog_568: child \"mcPopBg\" is a clip with no art to hit ("}},
      {"shade-only-a-mask",
       setSymbol("mcPageDialog_568", "mcPopBg", maskedShade),
       {"mcPageDialog_568: child \"mcPopBg\" is a clip with no art to hit ("}},
      {"go-hit-state",
       setSymbol("mcPageDialog_568", "btnGo", json{{"kind", "button"}, {"up", "Box"}, {"hit", testpack::clip()}}),
       {"mcPageDialog_568: child \"btnGo\" is a button whose hit state"}},
      {"page-button-text",
       setSymbol("VelmiTorvel", "btnPage", "Txt"),
       {"VelmiTorvel: child \"btnPage\" is a text field that is not an input, which takes no taps"}},
      {"loop-second-frame",
       [](json& lib) { symbol(lib, "mcLoop_563")["children"] = json::array({testpack::at("", "Box", 1, 1)}); },
       {"VelmiTorvel: child \"mcLoop\" is a clip with no art to hit on frame 2"}},
      {"panel-itself",
       [&](json& lib) { symbol(lib, panel)["children"] = json::array(); },
       {panel + ": is a clip with no art to hit"}},
      {"layout-button", setSymbol("m352_389", "btnLower", "Box"), {"m352_389: child \"btnLower\" is a shape"}},
      {"chapter-button",
       setSymbol("mcChaptersBtn_30", "btnwakf", "Txt"),
       {"mcChaptersBtn_30: child \"btnwakf\" is a text field that is not an input"}},
  };
  expectEachNamed(faults);
}

// Each line begins with the file the problem lies in, then the symbol or the
// field it lies in where there is one; a problem of the file as a whole
// follows the file's name directly.
TEST_F(ContentCheckerTest, ProblemLinesNameTheirFileAndField) {
  auto remove = [](std::string file) { return [file](const fs::path& dir) { fs::remove(dir / file); }; };
  struct Case {
    const char* name;
    std::function<void(json&)> change;
    std::function<void(const fs::path&)> files;
    std::string file;   // in the pack
    std::string start;  // of the first line, after the file's name
  } cases[] = {
      {"line-symbol",
       [](json& lib) { symbol(lib, "mcLoop_563")["frames"] = 3; },
       {},
       "library.json",
       "mcLoop_563: has 3 frames"},
      {"line-field", [](json& lib) { lib["frameRate"] = "fast"; }, {}, "library.json", "field \"frameRate\": "},
      {"line-symbol-field",
       [](json& lib) { symbol(lib, "Txt")["width"] = "wide"; },
       {},
       "library.json",
       "Txt: field \"width\": "},
      {"line-root",
       [](json& lib) { lib["root"] = "Clip1"; },
       {},
       "library.json",
       "field \"root\": names \"Clip1\" (expected \"VelmiTorvel\")"},
      {"line-no-library", {}, remove("library.json"), "library.json", "cannot open the library file"},
      {"line-no-app-list", {}, remove("self_advert/app_list.xml"), "self_advert/app_list.xml", "file missing"},
      {"line-app-list-bom",
       {},
       [](const fs::path& dir) { testpack::writeText(dir / "self_advert" / "app_list.xml", "<root/>"); },
       "self_advert/app_list.xml",
       "does not begin with a UTF-8 byte-order mark"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path dir = pack(c.name, c.change);
    if (c.files) c.files(dir);
    auto result = check(dir);
    ASSERT_EQ(result.status, 1) << result.output;
    std::string first = result.output.substr(0, result.output.find('\n'));
    std::string expected = (dir / c.file).string() + ": " + c.start;
    EXPECT_EQ(first.rfind(expected, 0), 0u) << "expected a line beginning: " << expected << "\ngot:\n" << result.output;
  }
}

// Given no folder, the checker reads the working directory, and its summary says so.
TEST_F(ContentCheckerTest, SummaryNamesTheWorkingDirectory) {
  fs::path dir = pack("working-directory");
  fs::path before = fs::current_path();
  fs::current_path(dir);
  auto result = check(fs::path());
  fs::current_path(before);
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(result.output.rfind(".: content check passed: ", 0), 0u) << result.output;
}

TEST_F(ContentCheckerTest, RecordingsMustBeThereAndDecode) {
  expectEachNamed({
      {"bad-ogg",
       {},
       {"fifthkalima.ogg: fifthkalima: cannot be decoded"},
       [](const fs::path& dir) {
         testpack::writeText(dir / "sounds" / "fifthkalima.ogg", "OggS but not really a vorbis stream");
       }},
      {"missing-ogg",
       {},
       {"nota9_353.ogg: rec_nota9_353: file missing"},
       [](const fs::path& dir) { fs::remove(dir / "sounds" / "strips" / "nota9_353.ogg"); }},
  });
}

// A sound's word timings name objects its symbol prints and end within the recording (the fixture's are 100 ms).
TEST_F(ContentCheckerTest, WordTimingsNameWhatTheyLightWithinTheirRecording) {
  auto timings = [](json words) { return [words](json& lib) { lib["sounds"]["_takhti_no_11"]["words"] = words; }; };
  auto fine = check(pack("timings-fine", timings({{"m25_57", {{0, 40, "btn_takhtino11"}, {40, 90, "btnMufradaat"}}}})));
  EXPECT_EQ(fine.status, 0) << fine.output;

  const std::string field = "field \"sounds._takhti_no_11.words.";
  expectEachNamed({
      {"timings-unknown-symbol",
       timings({{"m99_1", {{0, 40, "btn_takhtino11"}}}}),
       {field + "m99_1\": timings for symbol \"m99_1\", which the pack does not have"}},
      {"timings-name-nothing",
       timings({{"m25_57", {{0, 40, "btn_takhtino11"}, {40, 90, "btnNothing"}}}}),
       {field + "m25_57[1][2]\": \"btnNothing\" points at nothing: no \"btnNothing\" in m25_57"}},
      {"timings-inside-a-button",
       timings({{"m25_57", {{0, 40, "btnMufradaat/w1"}}}}),
       {field + "m25_57[0][2]\": \"btnMufradaat/w1\" points at nothing: no \"w1\" in m25_57/btnMufradaat (up)"}},
      {"timings-past-the-end",
       timings({{"m25_57", {{0, 40, "btn_takhtino11"}, {60, 5000, "btnMufradaat"}}}}),
       {field + "m25_57[1][1]\": ends at 5000 ms, past the end of sounds/_takhti_no_11.ogg (100 ms)"}},
  });
}

TEST_F(ContentCheckerTest, MoreAppsFile) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::string app =
      "<app title=\"one\" type=\"free\" logo=\"self_advert/logo/one.png\"><app_url><![CDATA[https://example.org/one]]>"
      "</app_url></app>";
  auto appList = [](std::string xml) {
    return [xml](const fs::path& dir) { testpack::writeText(dir / "self_advert" / "app_list.xml", xml); };
  };
  struct Case {
    const char* name;
    std::string xml;
    std::string expected;
  } cases[] = {
      {"apps-no-bom", "<root>" + app + "</root>", "does not begin with a UTF-8 byte-order mark"},
      {"apps-declaration", bom + "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>" + app + "</root>",
       "carries an XML declaration"},
      {"apps-malformed", bom + "<root>" + app + "<app>", "is not well-formed XML"},
      {"apps-root-name", bom + "<apps>" + app + "</apps>", "root element is \"apps\""},
      {"apps-plain-url",
       bom + "<root><app title=\"one\" type=\"free\" "
             "logo=\"self_advert/logo/one.png\"><app_url>https://x</app_url></app></root>",
       "app 1: app_url is not a CDATA section"},
      {"apps-no-url", bom + "<root><app title=\"one\" type=\"free\" logo=\"self_advert/logo/one.png\"/></root>",
       "app 1: element \"app_url\" missing"},
      {"apps-no-type",
       bom + "<root>" + app +
           "<app title=\"two\" logo=\"self_advert/logo/one.png\"><app_url><![CDATA[https://x]]></app_url></app></root>",
       "app 2: attribute \"type\" missing or empty"},
      {"apps-no-logo-file",
       bom + "<root><app title=\"one\" type=\"free\" "
             "logo=\"self_advert/logo/two.png\"><app_url><![CDATA[https://x]]></app_url></app></root>",
       "app 1: logo \"self_advert/logo/two.png\" missing"},
  };
  std::vector<Fault> faults;
  for (const auto& c : cases) faults.push_back({c.name, {}, {"app_list.xml: ", c.expected}, appList(c.xml)});
  faults.push_back({"apps-missing", {}, {"app_list.xml: file missing"}, [](const fs::path& dir) {
                      fs::remove(dir / "self_advert" / "app_list.xml");
                    }});
  expectEachNamed(faults);

  // An empty list is allowed: the strip is simply empty.
  fs::path empty = pack("apps-empty");
  appList(bom + "<root/>")(empty);
  EXPECT_EQ(check(empty).status, 0);
}

TEST_F(ContentCheckerTest, FontFamiliesMustBeAvailable) {
  fs::path dir = pack("fonts", [](json& lib) { symbol(lib, "Txt")["font"] = "Amiri"; });
  FakeFonts latinOnly({"Noto Sans"});
  auto result = check(dir, &latinOnly);
  EXPECT_EQ(result.status, 1);
  expectNamed(result.output, {"Txt: font family \"Amiri\" not available"});

  FakeFonts both({"Noto Sans", "Amiri"});
  EXPECT_EQ(check(dir, &both).status, 0);
  EXPECT_EQ(check(dir, nullptr).status, 0) << "without a text engine fonts are not checked";
}

}  // namespace
}  // namespace vt
