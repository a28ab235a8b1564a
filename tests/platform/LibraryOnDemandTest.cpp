// Starting from a library read on demand: the root's first frame is read
// before the app starts, everything else when asked for or by the reading of
// the rest, and every mistake of the pack is still reported as a whole load
// reports it, naming file, symbol and field.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/content/Library.h"
#include "platform/headless/HeadlessServices.h"
#include "platform/runtime/AppHost.h"
#include "platform/runtime/Runtime.h"
#include "platform/sound/Mixer.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

/// A start screen of a clip holding a button and a picture on its first frame
/// and a page on its second, beside `unused` symbols nothing builds at start.
/// `extra` is written among the symbols.
std::string packWith(int unused, const std::string& extra = "") {
  std::string json = R"({"format": 1, "root": "start", "symbols": {
    "start": {"kind": "clip", "frames": 2, "children": [
      {"name": "go", "symbol": "goButton", "frames": [1, 1]},
      {"name": "logo", "symbol": "logo", "frames": [1, 1]},
      {"name": "page", "symbol": "page", "frames": [2, 2]}]},
    "goButton": {"kind": "button", "up": "goArt", "hit": {"kind": "shape", "items": []}},
    "goArt": {"kind": "shape", "items": []},
    "logo": {"kind": "bitmap", "file": "logo.png", "width": 10, "height": 10},
    "page": {"kind": "clip", "children": [{"name": "t", "symbol": "unused0"}]})";
  for (int i = 0; i < unused; ++i)
    json += ",\n    \"unused" + std::to_string(i) +
            "\": {\"kind\": \"clip\", \"children\": [{\"name\": \"a\", \"symbol\": \"goArt\"}]}";
  json += extra;
  json += "}}";
  return json;
}

// The start screen's own symbols: start, goButton, its inline hit shape, goArt, logo.
constexpr size_t kStartScreenSymbols = 5;

TEST(LibraryOnDemand, StartsByReadingOnlyWhatTheFirstFrameBuilds) {
  rt::Library lib;
  lib.loadStartingWithString(packWith(500));
  EXPECT_TRUE(lib.readingOnDemand());
  EXPECT_EQ(lib.symbolsRead(), kStartScreenSymbols);
  EXPECT_TRUE(lib.instantiate("start"));
  EXPECT_EQ(lib.symbolsRead(), kStartScreenSymbols);
  EXPECT_EQ(lib.firstFramePictures(), std::vector<std::string>{"logo.png"});

  // A symbol asked for later is read then, with what its first frame builds.
  ASSERT_TRUE(lib.symbol("page"));
  EXPECT_EQ(lib.symbolsRead(), kStartScreenSymbols + 2);
  EXPECT_FALSE(lib.symbol("nothing"));

  // The rest is read and checked whole; what was handed out stays where it was.
  const rt::SymbolDef* page = lib.symbol("page");
  EXPECT_EQ(lib.finishReading(), "");
  EXPECT_FALSE(lib.readingOnDemand());
  EXPECT_EQ(lib.symbol("page"), page);
  EXPECT_EQ(lib.symbols().size(), kStartScreenSymbols + 2 + 499);
}

TEST(LibraryOnDemand, ALibraryThatCannotBeCutIsReadWhole) {
  // Not JSON after the symbols: the whole reading gives the message.
  rt::Library lib;
  EXPECT_THROW(lib.loadStartingWithString(packWith(3) + "x"), rt::ContentError);
  rt::Library small;
  small.loadStartingWithString(R"({"format": 1, "root": "r", "symbols": {"r": {"kind": "clip"}}})");
  EXPECT_TRUE(small.symbol("r"));
}

std::string errorOfWholeLoad(const std::string& json, const fs::path& dir = {}) {
  try {
    rt::Library lib;
    lib.loadFromString(json, dir);
  } catch (const rt::ContentError& error) {
    return error.what();
  }
  return "";
}

TEST(LibraryOnDemand, AMistakeTheStartScreenBuildsStopsTheStartAsAWholeLoadDoes) {
  const std::string base = packWith(2);
  struct Case {
    const char* what;
    std::string json;
  } cases[] = {
      {"a wrong field", std::string(base).replace(base.find("\"width\": 10"), 11, "\"width\": \"ten\"")},
      {"a missing symbol", std::string(base).replace(base.find("\"up\": \"goArt\""), 13, "\"up\": \"noArt\"")},
      {"a symbol inside itself",
       std::string(base).replace(base.find("\"goArt\": {\"kind\": \"shape\", \"items\": []}"), 38,
                                 R"("goArt": {"kind": "clip", "children": [{"name": "again", "symbol": "goArt"}]})")},
      {"an unknown root", std::string(base).replace(base.find("\"root\": \"start\""), 15, "\"root\": \"begin\"")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string expected = errorOfWholeLoad(c.json);
    ASSERT_NE(expected, "");
    rt::Library lib;
    try {
      lib.loadStartingWithString(c.json);
      ADD_FAILURE() << "loaded";
    } catch (const rt::ContentError& error) {
      EXPECT_EQ(std::string(error.what()), expected);
    }
  }
}

TEST(LibraryOnDemand, AMistakeInASymbolReadLateIsReportedWithFileSymbolAndField) {
  struct Case {
    const char* what;
    std::string extra;
    const char* named;  // what the message must hold
  } cases[] = {
      {"a wrong field", R"(, "late": {"kind": "clip", "frames": "two"})", "symbol \"late\", field \"frames\""},
      {"a missing symbol", R"(, "late": {"kind": "clip", "children": [{"name": "x", "symbol": "gone"}]})",
       "unknown symbol \"gone\""},
      {"a symbol inside itself", R"(, "late": {"kind": "clip", "children": [{"name": "x", "symbol": "late"}]})",
       "\"late\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string json = packWith(2, c.extra);
    const std::string expected = errorOfWholeLoad(json, "pack");
    ASSERT_NE(expected.find(c.named), std::string::npos) << expected;
    rt::Library lib;
    lib.loadStartingWithString(json, "pack");
    ASSERT_TRUE(lib.instantiate("start"));
    // Asked for before the rest is read, it is not built: the reading names the mistake.
    EXPECT_FALSE(lib.symbol("late"));
    const std::string error = lib.finishReading();
    EXPECT_EQ(error, expected);
    EXPECT_NE(error.find("pack/library.json"), std::string::npos) << error;
  }
}

TEST(LibraryOnDemand, TheRestIsReadOnItsOwnThreadAndCanBeLetGo) {
  rt::Library lib;
  lib.loadStartingWithString(packWith(2000));
  std::atomic<bool> finished{false};
  lib.readRest([&] { finished = true; });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!finished && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(finished);
  EXPECT_EQ(lib.finishReading(), "");
  EXPECT_TRUE(lib.symbol("unused1999"));

  // A library let go while reading stops its reading.
  auto reading = std::make_unique<rt::Library>();
  reading->loadStartingWithString(packWith(2000));
  reading->readRest(nullptr);
  reading.reset();
}

/// The app on a pack folder, on the headless services, its clock moved by hand.
struct PackApp {
  explicit PackApp(const std::string& json) {
    std::ofstream(pack.path() / "library.json") << json;
    rt::LaunchOptions options;
    options.contentDir = pack.path();
    options.dataDir = data.path();
    host = std::make_unique<rt::AppHost>(options, services, mixer, nullptr);
    host->setRuntimeSetup([this](rt::Runtime& runtime) {
      runtime.setEffectSink([this](const std::string& line) { effects.push_back(line); });
    });
  }
  /// Moves the clock past the start until the reading of the rest has been taken in.
  void settle() {
    rt::Runtime& runtime = host->runtime();
    runtime.advanceTo(runtime.now() + 100);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (runtime.pendingLoads() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      runtime.runPosted();
    }
    EXPECT_FALSE(runtime.pendingLoads());
  }
  testing_support::TempDir pack{"ondemand-pack"}, data{"ondemand-data"};
  rt::HeadlessServices services;
  rt::Mixer mixer{48000};
  std::unique_ptr<rt::AppHost> host;
  std::vector<std::string> effects;
};

TEST(LibraryOnDemand, TheAppStartsOnTheFirstFrameAndReadsTheRestAfterIt) {
  PackApp app(packWith(300));
  ASSERT_TRUE(app.host->launch());
  const rt::Library* lib = app.host->runtime().library();
  EXPECT_EQ(lib->symbolsRead(), kStartScreenSymbols);
  app.settle();
  EXPECT_FALSE(lib->readingOnDemand());
  EXPECT_FALSE(app.services.exitRequested());
}

TEST(LibraryOnDemand, TheAppStopsOnAMistakeFoundAfterTheFirstFrame) {
  PackApp app(packWith(300, R"(, "late": {"kind": "clip", "frames": "two"})"));
  ASSERT_TRUE(app.host->launch());
  app.settle();
  EXPECT_TRUE(app.services.exitRequested());
  bool named = false;
  for (const std::string& line : app.effects)
    named = named || (line.find("library.json") != std::string::npos &&
                      line.find("symbol \"late\", field \"frames\"") != std::string::npos);
  EXPECT_TRUE(named);
}

}  // namespace
