// The shipped pack read by the library against a plain walk of the same file
// with a JSON reader that keeps every object's order: the same symbols (inline
// ones named as the format says), kinds, frames, labels in the order written,
// children, recordings, script frames and button states.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/content/Library.h"

namespace {

using Json = nlohmann::ordered_json;

// The walk looks kinds up with `at()`, so a kind string with no entry here throws and fails the
// test. A new kind in the pack needs its row here.
const std::map<std::string, rt::SymbolDef::Kind> kKinds = {
    {"clip", rt::SymbolDef::Kind::Clip},     {"button", rt::SymbolDef::Kind::Button},
    {"text", rt::SymbolDef::Kind::Text},     {"shape", rt::SymbolDef::Kind::Shape},
    {"bitmap", rt::SymbolDef::Kind::Bitmap}, {"radio", rt::SymbolDef::Kind::Radio},
    {"loader", rt::SymbolDef::Kind::Loader},
};

// Checks symbols depth first: `symbol()` hands clips to `clip()`, clips and buttons hand what they
// refer to to `reference()`, and that comes back to `symbol()` for a definition written inline.
// Each call returns how many symbols it found, so the sum can be held against the library's own
// count.
class Walk {
 public:
  explicit Walk(const rt::Library& library) : library_(library) {}

  // Checks symbol `name` written as `v`; returns how many symbols it covered.
  int symbol(const std::string& name, const Json& v) {
    const rt::SymbolDef* def = library_.symbol(name);
    // Returning 0 also skips the inline symbols beneath, so the final count falls short as well.
    if (!def) {
      ADD_FAILURE() << name << ": not in the library";
      return 0;
    }
    int covered = 1;
    EXPECT_EQ(def->kind, kKinds.at(v.at("kind").get<std::string>())) << name;
    if (def->kind == rt::SymbolDef::Kind::Clip) covered += clip(name, *def, v);
    if (def->kind == rt::SymbolDef::Kind::Button) {
      for (auto [field, state] : {std::pair{"up", &def->upState}, {"down", &def->downState}, {"hit", &def->hitState}}) {
        if (!v.contains(field)) continue;
        // An inline "up" state of a button "ok" must be the symbol "ok#up"; "ok.up" is only the
        // place named in a failure.
        covered += reference(name + "#" + field, v[field], *state, name + "." + field);
      }
    }
    if (def->kind == rt::SymbolDef::Kind::Text && v.contains("text")) {
      EXPECT_EQ(def->text, v["text"].get<std::string>()) << name;
    }
    return covered;
  }

 private:
  int clip(const std::string& name, const rt::SymbolDef& def, const Json& v) {
    int covered = 0;
    EXPECT_EQ(def.frames, v.value("frames", 1)) << name;
    std::vector<std::pair<std::string, int>> labels;
    if (v.contains("labels"))
      for (const auto& [label, frame] : v["labels"].items()) labels.push_back({label, frame.get<int>()});
    // The vector keeps file order because `Json` is the ordered kind; plain `nlohmann::json` would
    // hand the labels over sorted by name. With no labels written it stays empty, and the library
    // must hold none either.
    EXPECT_EQ(def.labels, labels) << name << ": labels, in the order written";
    if (v.contains("recording")) {
      EXPECT_EQ(def.recording, v["recording"].at("sound").get<std::string>()) << name;
      EXPECT_EQ(def.recordingFirstFrame, v["recording"].value("firstFrame", 1)) << name;
    }
    EXPECT_EQ(def.scriptFrames, v.value("scriptFrames", std::vector<int>{})) << name;
    const Json children = v.value("children", Json::array());
    EXPECT_EQ(def.placements.size(), children.size()) << name;
    // The size check above doesn't stop the test, so the loop stays within the shorter list.
    for (size_t i = 0; i < children.size() && i < def.placements.size(); ++i) {
      const Json& child = children[i];
      const rt::Placement& p = def.placements[i];
      const std::string where = name + ".children[" + std::to_string(i) + "]";
      EXPECT_EQ(p.name, child.value("name", std::string())) << where;
      // Inline children are named by index from 0, and names nest: the third child of "page" is
      // "page#2", and its own first inline child "page#2#0".
      covered += reference(name + "#" + std::to_string(i), child.at("symbol"), p.symbol, where);
      if (child.contains("frames")) {
        EXPECT_EQ(p.firstFrame, child["frames"][0].get<int>()) << where;
        EXPECT_EQ(p.lastFrame, child["frames"][1].get<int>()) << where;
      }
      EXPECT_EQ(p.visible, child.value("visible", true)) << where;
      EXPECT_EQ(p.mask, child.value("mask", std::string())) << where;
    }
    return covered;
  }

  // A symbol named by text, or written inline (then named `inlineName`).
  int reference(const std::string& inlineName, const Json& v, const std::string& got, const std::string& where) {
    // A symbol referred to by name adds nothing, since its own entry under "symbols" counts it;
    // counting it here too would spoil the total.
    if (v.is_string()) {
      EXPECT_EQ(got, v.get<std::string>()) << where;
      return 0;
    }
    EXPECT_EQ(got, inlineName) << where;
    return symbol(inlineName, v);
  }

  const rt::Library& library_;
};

TEST(LibraryShippedPack, ReadsWhatTheFileSaysWithLabelsInTheOrderWritten) {
  const std::filesystem::path pack = std::filesystem::path(VT_SOURCE_DIR) / "content";
  rt::Library library;
  library.load(pack);
  std::ifstream in(pack / "library.json");
  std::stringstream text;
  text << in.rdbuf();
  const Json doc = Json::parse(text.str());

  Walk walk(library);
  int covered = 0;
  for (const auto& [name, value] : doc.at("symbols").items()) covered += walk.symbol(name, value);
  // The walk only proves that the file's symbols are in the library; equal counts prove the
  // library holds no extra ones.
  EXPECT_EQ(covered, static_cast<int>(library.symbols().size())) << "every symbol the library holds is in the file";
  EXPECT_EQ(library.rootSymbol(), doc.at("root").get<std::string>());
  EXPECT_EQ(library.frameRate(), doc.value("frameRate", 24));
  EXPECT_EQ(library.sounds().size(), doc.at("sounds").size());
  for (const auto& [name, value] : doc.at("sounds").items()) {
    const rt::SoundDef* sound = library.soundDef(name);
    // Stops here on null, as the next line dereferences it.
    ASSERT_TRUE(sound) << name;
    // A sound is written either as a bare file name or as an object with a "file".
    EXPECT_EQ(sound->file, value.is_string() ? value.get<std::string>() : value.at("file").get<std::string>()) << name;
  }
  // Label order is only proved by a symbol whose labels are not in name order.
  bool unordered = false;
  // Pairs compare by label text first, so "_2" before "_10" already counts as out of order.
  for (const auto& [name, def] : library.symbols())
    unordered = unordered || !std::is_sorted(def.labels.begin(), def.labels.end());
  EXPECT_TRUE(unordered) << "the pack should hold a clip whose labels are written out of name order";
}

}  // namespace
