// The optional word timings of a sound: read strictly from the library file,
// looked up by the voice's time, and resolved to the words they name.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/content/Library.h"
#include "platform/content/WordTimings.h"
#include "platform/display/TextField.h"

namespace {

using Json = nlohmann::ordered_json;

// A layout of one button whose face prints two words, and a recording that
// says them; a second recording, as older packs write every sound, has none.
const char* kLibrary = R"({
  "format": 1,
  "root": "layout",
  "sounds": {
    "said": { "file": "sounds/said.ogg",
              "words": { "layout": [[120, 480, "box/btn1/w1"], [480, 900, "box/btn1/w2"], [1400, 1700, "title"]] } },
    "quiet": { "file": "sounds/quiet.ogg" }
  },
  "symbols": {
    "layout": { "kind": "clip", "children": [ { "name": "box", "symbol": "box" }, { "name": "title", "symbol": "word" } ] },
    "box": { "kind": "clip", "children": [ { "name": "btn1", "symbol": "tile" } ] },
    "tile": { "kind": "button", "up": { "kind": "clip", "children": [
      { "name": "w1", "symbol": "word" }, { "name": "w2", "symbol": "word", "x": 60 } ] } },
    "word": { "kind": "text", "text": "كَلِمَةٌ", "font": "Amiri" }
  }
})";

TEST(WordTimings, ASoundCarriesItsWordsByTheSymbolThatPrintsThemAndOlderSoundsNone) {
  rt::Library lib;
  lib.loadFromString(kLibrary);
  EXPECT_TRUE(lib.soundDef("quiet")->words.empty());
  const rt::WordTimings& words = lib.soundDef("said")->words;
  ASSERT_EQ(words.size(), 1u);
  const std::vector<rt::WordTiming>& t = words.at("layout");
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[1].startMs, 480);
  EXPECT_EQ(t[1].endMs, 900);
  EXPECT_EQ(t[1].path, "box/btn1/w2");
}

TEST(WordTimings, BrokenTimingsNameTheirField) {
  struct Case {
    const char* what;
    const char* words;  ///< the value of sounds.said.words
    const char* field;
    const char* problem;
  };
  const Case cases[] = {
      {"not an object", R"([[0, 10, "a"]])", "sounds.said.words", "expected an object"},
      {"timings not a list", R"({"layout": {"a": 1}})", "sounds.said.words.layout", "expected an array"},
      {"a pair", R"({"layout": [[0, 10]]})", "sounds.said.words.layout[0]", "[start, end, path]"},
      {"start as text", R"({"layout": [["0", 10, "a"]]})", "sounds.said.words.layout[0][0]", "whole milliseconds"},
      {"start as a fraction", R"({"layout": [[0.5, 10, "a"]]})", "sounds.said.words.layout[0][0]",
       "whole milliseconds"},
      {"negative start", R"({"layout": [[-5, 10, "a"]]})", "sounds.said.words.layout[0][0]", "outside 0.."},
      {"ends at its start", R"({"layout": [[10, 10, "a"]]})", "sounds.said.words.layout[0][1]", "not after its start"},
      {"overlaps the word before", R"({"layout": [[0, 300, "a"], [250, 400, "b"]]})", "sounds.said.words.layout[1][0]",
       "one at a time"},
      {"path as a number", R"({"layout": [[0, 10, 3]]})", "sounds.said.words.layout[0][2]", "instance path"},
      {"empty path", R"({"layout": [[0, 10, ""]]})", "sounds.said.words.layout[0][2]", "not an instance path"},
      {"empty name inside", R"({"layout": [[0, 10, "box//w1"]]})", "sounds.said.words.layout[0][2]",
       "not an instance path"},
      {"no symbol name", R"({"": [[0, 10, "a"]]})", "sounds.said.words", "symbol name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Json doc = Json::parse(kLibrary);
    doc["sounds"]["said"]["words"] = Json::parse(c.words);
    rt::Library lib;
    try {
      lib.loadFromString(doc.dump());
      ADD_FAILURE() << "expected a content error, the library loaded";
    } catch (const rt::ContentError& e) {
      EXPECT_EQ(e.field, c.field) << e.what();
      EXPECT_NE(e.problem.find(c.problem), std::string::npos) << e.what();
    }
  }
}

TEST(WordTimings, TheWordSaidAtATimeIsTheOneWhoseSpanHoldsIt) {
  const std::vector<rt::WordTiming> t{{100, 400, "a"}, {400, 700, "b"}, {900, 1000, "c"}};
  const struct {
    int ms;
    const char* expected;  ///< nullptr between words
  } cases[] = {{0, nullptr},   {99, nullptr},  {100, "a"}, {399, "a"},      {400, "b"},     {699, "b"},
               {700, nullptr}, {850, nullptr}, {999, "c"}, {1000, nullptr}, {5000, nullptr}};
  for (const auto& c : cases) {
    const rt::WordTiming* w = rt::wordAt(t, c.ms);
    if (c.expected) {
      ASSERT_NE(w, nullptr) << c.ms << " ms";
      EXPECT_EQ(w->path, c.expected) << c.ms << " ms";
    } else {
      EXPECT_EQ(w, nullptr) << c.ms << " ms";
    }
  }
  EXPECT_EQ(rt::wordAt({}, 0), nullptr);
}

TEST(WordTimings, APathGoesThroughAButtonIntoTheArtItShows) {
  rt::Library lib;
  lib.loadFromString(kLibrary);
  auto layout = lib.instantiate("layout");
  ASSERT_NE(layout, nullptr);
  auto* w2 = dynamic_cast<rt::TextField*>(rt::objectAtPath(*layout, "box/btn1/w2"));
  ASSERT_NE(w2, nullptr);
  EXPECT_EQ(w2->name, "w2");
  EXPECT_NE(rt::objectAtPath(*layout, "title"), nullptr);
  for (const char* nothing : {"box/btn1/w3", "box/btn2", "title/w1", "box/", ""})
    EXPECT_EQ(rt::objectAtPath(*layout, nothing), nullptr) << nothing;
}

}  // namespace
