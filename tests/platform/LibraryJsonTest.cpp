#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>

#include <nlohmann/json.hpp>

#include "platform/content/Library.h"
#include "support/TempDir.h"

namespace {

using Json = nlohmann::ordered_json;

// One pack using every kind and every field, small enough to read at a glance.
const char* kValidLibrary = R"({
  "format": 1,
  "frameRate": 30,
  "stage": { "width": 640, "height": 960 },
  "root": "main",
  "sounds": {
    "click": { "file": "sounds/click.ogg" },
    "long":  { "file": "sounds/strips/long.ogg", "stream": true }
  },
  "symbols": {
    "main": {
      "kind": "clip",
      "frames": 10,
      "labels": { "start": 2, "end": 9, "middle": 5 },
      "children": [
        { "name": "btnGo", "symbol": "goButton", "frames": [2, 4], "x": 10, "y": 20.5, "scaleX": 2, "scaleY": 0.5,
          "alpha": 0.25, "visible": false },
        { "name": "mcWindow", "symbol": "box" },
        { "symbol": { "kind": "shape", "items": [ { "type": "ellipse", "width": 4, "height": 4, "fill": "#00ff0080" } ] } },
        { "name": "mcContent", "symbol": "box", "frames": [3, 4], "mask": "mcWindow" }
      ],
      "recording": { "sound": "long", "firstFrame": 2 },
      "scriptFrames": [4, 9]
    },
    "goButton": { "kind": "button", "up": "box",
                  "down": { "kind": "shape", "items": [ { "type": "rect", "width": 1, "height": 1 } ] } },
    "box": { "kind": "shape", "items": [
      { "type": "rect", "x": -5, "y": 3, "width": 100, "height": 50, "radius": 8, "fill": "#FF8000",
        "stroke": "#000000cc", "strokeWidth": 3 },
      { "type": "rect", "width": 2, "height": 2, "stroke": "#ffffff" } ] },
    "caption": { "kind": "text", "width": 300, "height": 40, "text": "नमस्ते", "font": "Noto Sans Devanagari",
                 "size": 28, "color": "#102030", "align": "center", "direction": "rtl", "bold": true,
                 "multiline": true, "lineSpacing": 1.5, "input": true, "restrict": "0-9", "maxChars": 2 },
    "plainCaption": { "kind": "text" },
    "picture": { "kind": "bitmap", "file": "images/logo.png", "width": 120, "height": 80 },
    "choice": { "kind": "radio", "label": "₹ 100", "value": "100", "selected": true, "font": "Noto Sans",
                "size": 20, "color": "#333333", "diameter": 30 },
    "iconBox": { "kind": "loader", "width": 120, "height": 120 }
  }
})";

// Goes through loadFromString, so no file is involved. A ContentError passes straight through to
// the caller, which is what the tests for broken packs catch.
rt::Library parsed(const std::string& text) {
  rt::Library lib;
  lib.loadFromString(text);
  return lib;
}

TEST(LibraryJson, ReadsEveryKindAndField) {
  rt::Library lib = parsed(kValidLibrary);
  EXPECT_EQ(lib.frameRate(), 30);
  EXPECT_EQ(lib.stageWidth(), 640);
  EXPECT_EQ(lib.stageHeight(), 960);
  EXPECT_EQ(lib.rootSymbol(), "main");

  // The ASSERT ends the test on a missing entry, so the lines below can follow the pointer without
  // a check of their own.
  ASSERT_NE(lib.soundDef("long"), nullptr);
  EXPECT_EQ(lib.soundDef("long")->file, "sounds/strips/long.ogg");
  EXPECT_TRUE(lib.soundDef("long")->stream);
  EXPECT_FALSE(lib.soundDef("click")->stream);

  const rt::SymbolDef* main = lib.symbol("main");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->kind, rt::SymbolDef::Kind::Clip);
  EXPECT_EQ(main->frames, 10);
  // Labels keep the order they were written in, not alphabetical order.
  std::vector<std::pair<std::string, int>> labels = {{"start", 2}, {"end", 9}, {"middle", 5}};
  EXPECT_EQ(main->labels, labels);
  EXPECT_EQ(main->recording, "long");
  EXPECT_EQ(main->recordingFirstFrame, 2);
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(main->scriptFrames, (std::vector<int>{4, 9}));

  ASSERT_EQ(main->placements.size(), 4u);
  const rt::Placement& go = main->placements[0];
  EXPECT_EQ(go.name, "btnGo");
  EXPECT_EQ(go.symbol, "goButton");
  EXPECT_EQ(go.firstFrame, 2);
  EXPECT_EQ(go.lastFrame, 4);
  EXPECT_DOUBLE_EQ(go.transform.x, 10);
  EXPECT_DOUBLE_EQ(go.transform.y, 20.5);
  EXPECT_DOUBLE_EQ(go.transform.scaleX, 2);
  EXPECT_DOUBLE_EQ(go.transform.scaleY, 0.5);
  EXPECT_DOUBLE_EQ(go.alpha, 0.25);
  EXPECT_FALSE(go.visible);
  // Without a span a child stands on every frame, with the default transform.
  const rt::Placement& window = main->placements[1];
  EXPECT_EQ(window.firstFrame, 1);
  EXPECT_EQ(window.lastFrame, 10);
  EXPECT_DOUBLE_EQ(window.transform.scaleX, 1);
  EXPECT_DOUBLE_EQ(window.alpha, 1);
  EXPECT_TRUE(window.visible);
  // The mask is kept as the sibling's name. It is accepted because mcWindow stands on frames 1 to
  // 10 and so covers the masked child's frames 3 to 4.
  EXPECT_EQ(main->placements[3].mask, "mcWindow");

  // An inline symbol becomes a symbol of its own, named after its parent and index.
  const rt::Placement& art = main->placements[2];
  EXPECT_EQ(art.name, "");
  // The 2 is the position in the children array, counted from 0. Because '#' is refused in names
  // written in a pack, a generated name such as "main#2" cannot clash with a written one.
  EXPECT_EQ(art.symbol, "main#2");
  const rt::SymbolDef* inlineArt = lib.symbol("main#2");
  ASSERT_NE(inlineArt, nullptr);
  ASSERT_EQ(inlineArt->shapeItems.size(), 1u);
  EXPECT_EQ(inlineArt->shapeItems[0].kind, rt::ShapeItem::Kind::Ellipse);
  ASSERT_TRUE(inlineArt->shapeItems[0].fill);
  EXPECT_EQ(inlineArt->shapeItems[0].fill->rgb, 0x00ff00u);
  // The last two of eight hex digits are the opacity: 0x80 is 128, so the alpha is 128 / 255,
  // about 0.502.
  EXPECT_NEAR(inlineArt->shapeItems[0].fill->alpha, 128 / 255.0, 1e-9);

  const rt::SymbolDef* button = lib.symbol("goButton");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->upState, "box");
  // The down art was written inline, so it is stored as a symbol of its own and the button refers
  // to it by the generated name. A state given by name, such as the up art, keeps that name.
  EXPECT_EQ(button->downState, "goButton#down");
  EXPECT_NE(lib.symbol("goButton#down"), nullptr);
  EXPECT_EQ(button->hitState, "box") << "the hit area defaults to the up art";

  const rt::SymbolDef* box = lib.symbol("box");
  ASSERT_EQ(box->shapeItems.size(), 2u);
  const rt::ShapeItem& rect = box->shapeItems[0];
  EXPECT_EQ(rect.kind, rt::ShapeItem::Kind::Rect);
  EXPECT_DOUBLE_EQ(rect.bounds.x, -5);
  EXPECT_DOUBLE_EQ(rect.bounds.y, 3);
  EXPECT_DOUBLE_EQ(rect.bounds.width, 100);
  EXPECT_DOUBLE_EQ(rect.bounds.height, 50);
  EXPECT_DOUBLE_EQ(rect.cornerRadius, 8);
  EXPECT_EQ(rect.fill->rgb, 0xff8000u);
  // Six hex digits carry no opacity, so the colour is fully opaque.
  EXPECT_DOUBLE_EQ(rect.fill->alpha, 1);
  EXPECT_EQ(rect.stroke->rgb, 0u);
  EXPECT_NEAR(rect.stroke->alpha, 0xcc / 255.0, 1e-9);
  EXPECT_DOUBLE_EQ(rect.strokeWidth, 3);
  EXPECT_FALSE(box->shapeItems[1].fill);
  EXPECT_DOUBLE_EQ(box->shapeItems[1].strokeWidth, 1) << "a stroke without a width is a hairline";

  const rt::SymbolDef* caption = lib.symbol("caption");
  EXPECT_DOUBLE_EQ(caption->boxWidth, 300);
  EXPECT_DOUBLE_EQ(caption->boxHeight, 40);
  EXPECT_EQ(caption->text, "नमस्ते");
  EXPECT_EQ(caption->textStyle.font, "Noto Sans Devanagari");
  EXPECT_DOUBLE_EQ(caption->textStyle.size, 28);
  EXPECT_EQ(caption->textStyle.color.rgb, 0x102030u);
  EXPECT_EQ(caption->textStyle.align, rt::TextAlign::Center);
  EXPECT_EQ(caption->textStyle.direction, rt::TextDirection::RightToLeft);
  EXPECT_TRUE(caption->textStyle.bold);
  EXPECT_TRUE(caption->textStyle.multiline);
  EXPECT_DOUBLE_EQ(caption->textStyle.lineSpacing, 1.5);
  EXPECT_TRUE(caption->input);
  EXPECT_EQ(caption->restrict, "0-9");
  EXPECT_EQ(caption->maxChars, 2);
  // A text with nothing but its kind gets a usable box and the default style.
  const rt::SymbolDef* plain = lib.symbol("plainCaption");
  // Only a size above zero is required here, so the default box may change without touching this
  // test. The font and size are compared with a fresh TextStyle for the same reason.
  EXPECT_GT(plain->boxWidth, 0);
  EXPECT_GT(plain->boxHeight, 0);
  EXPECT_EQ(plain->textStyle.font, rt::TextStyle{}.font);
  EXPECT_EQ(plain->textStyle.size, rt::TextStyle{}.size);

  const rt::SymbolDef* picture = lib.symbol("picture");
  EXPECT_EQ(picture->kind, rt::SymbolDef::Kind::Bitmap);
  EXPECT_EQ(picture->file, "images/logo.png");
  EXPECT_DOUBLE_EQ(picture->boxWidth, 120);
  EXPECT_DOUBLE_EQ(picture->boxHeight, 80);

  const rt::SymbolDef* choice = lib.symbol("choice");
  EXPECT_EQ(choice->kind, rt::SymbolDef::Kind::Radio);
  EXPECT_EQ(choice->radioLabel, "₹ 100");
  EXPECT_EQ(choice->radioValue, "100");
  EXPECT_TRUE(choice->radioSelected);
  EXPECT_DOUBLE_EQ(choice->radioDiameter, 30);
  EXPECT_DOUBLE_EQ(choice->textStyle.size, 20);

  const rt::SymbolDef* loader = lib.symbol("iconBox");
  EXPECT_EQ(loader->kind, rt::SymbolDef::Kind::Loader);
  EXPECT_DOUBLE_EQ(loader->boxWidth, 120);
}

TEST(LibraryJson, DefaultsForAMinimalPack) {
  rt::Library lib = parsed(R"({"format": 1, "root": "r", "symbols": {"r": {"kind": "clip"}}})");
  // None of these four values is in the pack, so they pin the defaults: 24 frames a second, a 750
  // by 1334 stage and a clip of one frame. The "sounds" section may be left out altogether.
  EXPECT_EQ(lib.frameRate(), 24);
  EXPECT_EQ(lib.stageWidth(), 750);
  EXPECT_EQ(lib.stageHeight(), 1334);
  EXPECT_EQ(lib.symbol("r")->frames, 1);
  EXPECT_TRUE(lib.sounds().empty());
}

// One edit to the valid library and the error it must cause. An empty `symbol` means the error
// lies outside the symbols, as with sounds or the stage; an empty `field` means the symbol as a
// whole is at fault.
struct BrokenCase {
  const char* what;
  const char* pointer;  ///< where in the valid library the change is made
  const char* value;    ///< JSON to put there; null removes the field
  const char* symbol;   ///< expected in the error
  const char* field;
  const char* problem;  ///< a part of the expected problem text
};

// The reported place is not always the edited one. Cutting mcWindow to frames 1 to 3 leaves frame
// 4 of the masked child uncovered, so the error names children[3].mask; making "main" the up art
// of goButton closes a loop that is reported at main's children[0]. Renaming mcWindow to "btnGo"
// also leaves the mask without its sibling, yet the double name must be the error reported.
// "outer" is placed by nothing, so the loop check has to reach symbols the root does not use.
const BrokenCase kBrokenCases[] = {
    {"format too new", "/format", "2", "", "format", "not supported"},
    {"format missing", "/format", nullptr, "", "format", "missing"},
    {"format as text", "/format", R"("1")", "", "format", "expected an integer"},
    {"unknown top field", "/symbol", "{}", "", "symbol", "unknown field"},
    {"root missing", "/root", nullptr, "", "root", "missing"},
    {"root unknown", "/root", R"("nothing")", "", "root", R"(unknown symbol "nothing")"},
    {"frame rate zero", "/frameRate", "0", "", "frameRate", "outside"},
    {"stage width as text", "/stage/width", R"("wide")", "", "stage.width", "expected an integer"},
    {"unknown kind", "/symbols/box/kind", R"("movie")", "box", "kind", R"("movie" is not one of)"},
    {"kind missing", "/symbols/iconBox/kind", nullptr, "iconBox", "kind", "missing"},
    {"symbol not an object", "/symbols/box", "[]", "box", "", "must be an object"},
    {"reserved character in a name", "/symbols/a#b", R"({"kind": "loader", "width": 1, "height": 1})", "a#b", "",
     "reserved"},
    {"frame count as text", "/symbols/main/frames", R"("10")", "main", "frames", "expected an integer"},
    {"frame count zero", "/symbols/main/frames", "0", "main", "frames", "outside"},
    {"span starts at 0", "/symbols/main/children/0/frames", "[0, 2]", "main", "children[0].frames", "inside 1..10"},
    {"span past the last frame", "/symbols/main/children/0/frames", "[2, 11]", "main", "children[0].frames",
     "inside 1..10"},
    {"span backwards", "/symbols/main/children/0/frames", "[4, 3]", "main", "children[0].frames", "inside 1..10"},
    {"span of one number", "/symbols/main/children/0/frames", "[4]", "main", "children[0].frames", "[first, last]"},
    {"span with text", "/symbols/main/children/0/frames", R"([1, "2"])", "main", "children[0].frames[1]",
     "expected an integer"},
    {"label past the last frame", "/symbols/main/labels/end", "11", "main", "labels.end", "outside 1..10"},
    {"two labels on a frame", "/symbols/main/labels/again", "2", "main", "labels.again", R"(label "start")"},
    {"unknown child symbol", "/symbols/main/children/1/symbol", R"("m25_57x")", "main", "children[1].symbol",
     R"(unknown symbol "m25_57x")"},
    {"child without symbol", "/symbols/main/children/1/symbol", nullptr, "main", "children[1].symbol", "missing"},
    {"child symbol as number", "/symbols/main/children/1/symbol", "7", "main", "children[1].symbol",
     "symbol name or an inline symbol"},
    {"misspelt placement field", "/symbols/main/children/1/frame", "[1, 2]", "main", "children[1].frame",
     "unknown field"},
    {"x as text", "/symbols/main/children/0/x", R"("10")", "main", "children[0].x", "expected a number"},
    {"visible as text", "/symbols/main/children/0/visible", R"("yes")", "main", "children[0].visible",
     "expected true or false"},
    {"alpha above 1", "/symbols/main/children/0/alpha", "1.5", "main", "children[0].alpha", "0..1"},
    {"mask names nothing", "/symbols/main/children/3/mask", R"("mcNothing")", "main", "children[3].mask",
     R"(no sibling named "mcNothing")"},
    {"mask on fewer frames", "/symbols/main/children/1/frames", "[1, 3]", "main", "children[3].mask", "frames 3-4"},
    {"name twice on a frame", "/symbols/main/children/1/name", R"("btnGo")", "main", "children[1].name",
     R"("btnGo" already stands on frames 2-4)"},
    {"unknown recording sound", "/symbols/main/recording/sound", R"("quiet")", "main", "recording.sound",
     R"(unknown sound "quiet")"},
    {"recording past the end", "/symbols/main/recording/firstFrame", "11", "main", "recording.firstFrame", "outside"},
    {"script frames descending", "/symbols/main/scriptFrames", "[5, 3]", "main", "scriptFrames[1]", "ascending"},
    {"script frame repeated", "/symbols/main/scriptFrames", "[4, 4]", "main", "scriptFrames[1]", "ascending"},
    {"script frame out of range", "/symbols/main/scriptFrames", "[4, 11]", "main", "scriptFrames[1]", "outside 1..10"},
    {"unknown up state", "/symbols/goButton/up", R"("nope")", "goButton", "up", R"(unknown symbol "nope")"},
    {"unknown hit state", "/symbols/goButton/hit", R"("nope")", "goButton", "hit", R"(unknown symbol "nope")"},
    {"button without up", "/symbols/goButton/up", nullptr, "goButton", "up", "missing"},
    {"error inside an inline symbol", "/symbols/main/children/2/symbol/items/0/fill", R"("green")", "main",
     "children[2].symbol.items[0].fill", "not a colour"},
    {"colour too short", "/symbols/caption/color", R"("#12345")", "caption", "color", "not a colour"},
    {"colour not hex", "/symbols/box/items/0/fill", R"("#GG0000")", "box", "items[0].fill", "not a colour"},
    {"colour without hash", "/symbols/box/items/0/stroke", R"("000000")", "box", "items[0].stroke", "not a colour"},
    {"unknown align", "/symbols/caption/align", R"("middle")", "caption", "align", "is not one of"},
    {"negative max chars", "/symbols/caption/maxChars", "-1", "caption", "maxChars", "outside"},
    {"font size zero", "/symbols/caption/size", "0", "caption", "size", "above 0"},
    {"ellipse with corners", "/symbols/main/children/2/symbol/items/0/radius", "3", "main",
     "children[2].symbol.items[0].radius", "only a rect"},
    {"shape item without width", "/symbols/box/items/1/width", nullptr, "box", "items[1].width", "missing"},
    {"negative height", "/symbols/box/items/1/height", "-2", "box", "items[1].height", "at least 0"},
    {"sound leaving the pack", "/sounds/click/file", R"("../secret.ogg")", "", "sounds.click.file",
     "may not leave the pack"},
    {"sound hidden deeper out", "/sounds/click/file", R"("sounds/../../x.ogg")", "", "sounds.click.file",
     "may not leave the pack"},
    {"absolute sound file", "/sounds/click/file", R"("/etc/passwd")", "", "sounds.click.file", "relative"},
    {"absolute bitmap file", "/symbols/picture/file", R"("/tmp/logo.png")", "picture", "file", "relative"},
    {"bitmap without file", "/symbols/picture/file", nullptr, "picture", "file", "missing"},
    {"stream as text", "/sounds/long/stream", R"("yes")", "", "sounds.long.stream", "expected true or false"},
    {"loader without height", "/symbols/iconBox/height", nullptr, "iconBox", "height", "missing"},
    {"button whose art holds the button", "/symbols/goButton/up", R"("main")", "main", "children[0].symbol",
     R"("main" -> "goButton")"},
    {"clip containing itself", "/symbols/outer", R"({"kind": "clip", "children": [{"symbol": "outer"}]})", "outer",
     "children[0].symbol", "contain itself"},
};

// Each row starts from a fresh copy of the valid pack, so edits do not add up. Symbol and field
// are compared exactly and the problem only by a part of its text, which leaves the wording free
// to change. The checks are not fatal, so one run shows every failing row.
TEST(LibraryJson, BrokenLibrariesNameTheSymbolAndField) {
  const Json valid = Json::parse(kValidLibrary);
  for (const BrokenCase& c : kBrokenCases) {
    Json doc = valid;
    Json::json_pointer at(c.pointer);
    if (c.value) {
      // Indexing by pointer creates a member that is not there yet. Rows can therefore add
      // something, such as "/symbol" or a label called "again", as well as replace a value.
      doc[at] = Json::parse(c.value);
    } else {
      // A member is erased through the object that holds it. For a top-level pointer such as
      // "/format" the parent pointer is empty and stands for the whole document.
      doc[at.parent_pointer()].erase(at.back());
    }
    try {
      parsed(doc.dump());
      ADD_FAILURE() << c.what << ": expected a content error, the library loaded";
    } catch (const rt::ContentError& e) {
      EXPECT_EQ(e.symbol, c.symbol) << c.what << ": " << e.what();
      EXPECT_EQ(e.field, c.field) << c.what << ": " << e.what();
      EXPECT_NE(e.problem.find(c.problem), std::string::npos)
          << c.what << ": expected the problem to mention [" << c.problem << "], got: " << e.what();
    }
  }
}

// The pack is built from one template, loaded once whole, then with three faulty symbols, and last
// with a syntax error on top of those faults.
TEST(LibraryJson, ALargeLibraryReadsLikeASmallOneAndReportsItsFirstProblem) {
  // Large enough to be read on several threads: the symbols, their labels in
  // the order written, and of several broken symbols the first by name.
  Json lib = {{"format", 1}, {"root", "s000"}, {"symbols", Json::object()}};
  // Filler to push the text over the size asserted below: 300 times 2000 characters is 600,000,
  // more than 512 * 1024 = 524,288. It sits in a "comment" field, which the loader accepts in a
  // symbol.
  const std::string padding(2000, 'x');
  for (int i = 0; i < 300; ++i) {
    char name[8];
    // The zero padding makes the order by name the same as the order by number, so "s060" comes
    // before "s120" and "s250". Four characters and the terminator fit the buffer of 8.
    std::snprintf(name, sizeof name, "s%03d", i);
    Json clip = {{"kind", "clip"}, {"frames", 3}, {"comment", padding}};
    clip["labels"] = Json::object();
    // "z" is written before "a" on purpose: a loader that sorted the labels would give them back
    // the other way round.
    clip["labels"]["z"] = 1;
    clip["labels"]["a"] = 3;
    clip["children"] = {{{"name", "inner"}, {"symbol", {{"kind", "clip"}, {"labels", {{"q", 1}}}}}}};
    // s000 is left out because it would be placing itself, which is refused. In the other symbols
    // this child gives a reference across symbols and becomes children[1], which is changed below.
    if (i > 0) clip["children"].push_back({{"symbol", "s000"}});
    lib["symbols"][name] = clip;
  }
  const std::string text = lib.dump();
  ASSERT_GT(text.size(), 512u * 1024u);
  rt::Library library;
  library.loadFromString(text);
  ASSERT_EQ(library.symbols().size(), 600u) << "300 symbols and one inline symbol in each";
  for (const auto& [name, def] : library.symbols()) {
    // The inline clips, such as "s007#0", carry the single label "q" and would fail the
    // comparison.
    if (name.find('#') != std::string::npos) continue;
    EXPECT_EQ(def.labels, (std::vector<std::pair<std::string, int>>{{"z", 1}, {"a", 3}})) << name;
  }

  // The faults are of three kinds: a value of the wrong type, a reference to an unknown symbol and
  // an unknown kind inside an inline symbol. The last one still has to be reported under its
  // parent, s060.
  lib["symbols"]["s250"]["frames"] = "three";
  lib["symbols"]["s120"]["children"][1]["symbol"] = "nowhere";
  lib["symbols"]["s060"]["children"][0]["symbol"]["kind"] = "sprite";
  // Repeated because an answer that depended on which thread finished first could be right once by
  // luck.
  for (int round = 0; round < 3; ++round) {
    try {
      library.loadFromString(lib.dump());
      ADD_FAILURE() << "a broken library loaded";
    } catch (const rt::ContentError& error) {
      EXPECT_EQ(error.symbol, "s060") << "round " << round << ": " << error.what();
    }
  }

  // Text that is not JSON inside one symbol says where, as for a small library.
  std::string broken = lib.dump();
  // The first match is the key of the symbol, since the only symbol that others refer to by name
  // is s000.
  const size_t at = broken.find("\"s200\"");
  ASSERT_NE(at, std::string::npos);
  // The text goes in right after the symbol's opening brace and lacks the colon between key and
  // value. The three faults from above are still there, so the syntax error has to win over them.
  broken.insert(broken.find('{', at) + 1, "\"kind\" \"clip\", ");
  try {
    library.loadFromString(broken);
    ADD_FAILURE() << "text that is not JSON loaded";
  } catch (const rt::ContentError& error) {
    // rfind with position 0 tests for a prefix. The line is 1 because dump() without an indent
    // writes everything on one line; the column is left open.
    EXPECT_EQ(error.problem.rfind("not valid JSON: parse error at line 1, column ", 0), 0u) << error.what();
    EXPECT_EQ(error.symbol, "");
  }
}

// A library of `count` clips s000, s001, ... padded to `padding` bytes each:
// `before` goes among the top-level fields, `first` and `last` inside the
// "symbols" object before and after its members.
std::string clipsLibrary(int count, size_t padding, const std::string& before, const std::string& first,
                         const std::string& last) {
  std::string members;
  for (int i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "s%03d", i);
    members += std::string(i ? ", " : "") + "\"" + name + R"(": {"kind": "clip", "comment": ")" +
               std::string(padding, 'x') + "\"}";
  }
  return R"({"format": 1, "root": "s000", )" + before + R"("symbols": {)" + first + members + last + "}}";
}

/// What loading gave: the symbols' names, or where the error was and the
/// start of its problem (the part before any colon, as positions differ).
std::string outcome(const std::string& text) {
  try {
    const rt::Library library = parsed(text);
    std::string names = "loaded:";
    for (const auto& [name, def] : library.symbols()) names += " [" + name + "]";
    return names;
  } catch (const rt::ContentError& e) {
    return "refused: symbol [" + e.symbol + "] field [" + e.field + "] " + e.problem.substr(0, e.problem.find(':'));
  }
}

TEST(LibraryJson, ALargeLibraryAcceptsAndRefusesTheTextASmallOneDoes) {
  // A large library's symbols are cut apart by a scan of the text and read
  // each on its own; whatever the text around them, the outcome must be the
  // one reading it whole gives.
  struct Case {
    const char* what;
    const char* before;
    const char* first;
    const char* last;
  };
  const Case cases[] = {
      {"nothing changed", "", "", ""},
      {"a name with escapes", "", R"("\u00e9t\u00e9": {"kind": "clip"}, )", ""},
      {"a name with an escaped backslash", "", R"("back\\u0041slash": {"kind": "clip"}, )", ""},
      {"a name in UTF-8", "", "\"\xc3\xa9t\xc3\xa9\": {\"kind\": \"clip\"}, ", ""},
      {"a name that is not UTF-8", "", "\"\xff\": {\"kind\": \"clip\"}, ", ""},
      {"a name with a tab in it", "", "\"t\tab\": {\"kind\": \"clip\"}, ", ""},
      {"a name with an unknown escape", "", R"("q\q": {"kind": "clip"}, )", ""},
      {"a name without its colon", "", R"("b" {"kind": "clip"}, )", ""},
      {"a value missing", "", R"("v": , )", ""},
      {"two values for one name", "", R"("v": 1 2, )", ""},
      {"a symbol that is a number", "", R"("n": 5, )", ""},
      {"a comma before the first symbol", "", ", ", ""},
      {"a comma after the last symbol", "", "", ", "},
      {"symbols written twice, the first dropped", R"("symbols": {"ghost": {"kind": "clip"}}, )", "", ""},
  };
  for (const Case& c : cases) {
    const std::string small = clipsLibrary(2, 10, c.before, c.first, c.last);
    const std::string large = clipsLibrary(300, 2000, c.before, c.first, c.last);
    ASSERT_GT(large.size(), 512u * 1024u);
    const std::string expected = outcome(small);
    const std::string found = outcome(large);
    // The large library has more symbols; what matters is every name the small one has.
    if (expected.rfind("loaded:", 0) == 0) {
      EXPECT_EQ(found.rfind("loaded:", 0), 0u) << c.what << ": " << found;
      for (size_t at = 0; (at = expected.find(" [", at)) != std::string::npos; ++at) {
        const std::string name = expected.substr(at, expected.find(']', at) - at + 1);
        EXPECT_NE(found.find(name), std::string::npos) << c.what << ": " << name << " missing";
      }
      EXPECT_EQ(found.find("ghost"), std::string::npos) << c.what;
    } else {
      EXPECT_EQ(found.substr(0, 160), expected) << c.what;  // a short line either way
    }
  }
}

// The colon is missing on the third line of the text, and the message must say so. The two short
// inputs after it are an array, which is valid JSON but not an object, and an empty text.
TEST(LibraryJson, NotJsonAtAllSaysWhere) {
  try {
    parsed("{\n  \"format\": 1,\n  \"root\" \"main\"\n}");
    FAIL() << "expected a content error";
  } catch (const rt::ContentError& e) {
    EXPECT_NE(e.problem.find("not valid JSON"), std::string::npos) << e.what();
    EXPECT_NE(e.problem.find("line 3"), std::string::npos) << e.what();
  }
  EXPECT_THROW(parsed("[1, 2]"), rt::ContentError);
  EXPECT_THROW(parsed(""), rt::ContentError);
}

// Packs small on disk whose display trees are not: built in the test so the
// sizes stay readable.

// A pack whose root places `top`; `symbols` holds the rest of the definitions.
std::string packWith(const std::string& top, const std::string& symbols) {
  // `symbols` is pasted in right after the definition of "art", so it has to start with a comma or
  // be empty. "art" is a single shape and serves as the innermost piece of the named chains.
  return R"({"format": 1, "root": "root", "symbols": {"root": {"kind": "clip", "children": [{"symbol": ")" + top +
         R"("}]}, "art": {"kind": "shape", "items": [{"type": "rect", "width": 1, "height": 1}]})" + symbols + "}}";
}

// Buttons b1..bN, each with only an up state: the next one down. Their down
// and hit states repeat the up art, so each level builds its art three times.
std::string namedButtons(int depth) {
  std::string symbols;
  for (int i = 1; i <= depth; ++i) {
    const std::string below = i == 1 ? "art" : std::string("b").append(std::to_string(i - 1));
    symbols += R"(, "b)";
    symbols += std::to_string(i);
    symbols += R"(": {"kind": "button", "up": ")" + below + R"("})";
  }
  return packWith("b" + std::to_string(depth), symbols);
}

// The same buttons written inline inside one symbol "b".
std::string inlineButtons(int depth) {
  // Built from the inside out: the shape comes first and each round wraps one more button around
  // it. The outermost button is therefore the last one made, and each "up" in an error's field
  // path goes one level inwards.
  std::string nested = R"({"kind": "shape", "items": [{"type": "rect", "width": 1, "height": 1}]})";
  for (int i = 0; i < depth; ++i) nested = R"({"kind": "button", "up": )" + nested + "}";
  return packWith("b", R"(, "b": )" + nested);
}

// Clips c1..cN, each placing the next one down twice; `first` and `second` add JSON fields to the two placements.
std::string clipsPlacingTwice(int depth, const std::string& first, const std::string& second) {
  // `first` and `second` must begin with a comma, as they follow the "symbol" field. The clips
  // have two frames so that the placements can be given spans of their own, [1, 1] and [2, 2].
  // When both stand on the same frames a level costs twice the one below plus one: 65,535 objects
  // for c15 and 131,071 for c16.
  std::string symbols;
  for (int i = 1; i <= depth; ++i) {
    const std::string child = i == 1 ? "art" : "c" + std::to_string(i - 1);
    symbols += R"(, "c)" + std::to_string(i) + R"(": {"kind": "clip", "frames": 2, "children": [{"symbol": ")" + child +
               R"(")" + first + R"(}, {"symbol": ")" + child + R"(")" + second + "}]}";
  }
  return packWith("c" + std::to_string(depth), symbols);
}

// Clips written inline, each the only child of the one above, inside symbol "deep".
std::string inlineClips(int depth) {
  // The innermost clip is empty and comes on top of the `depth` wrappers, so the result holds
  // depth + 1 clips.
  std::string nested = R"({"kind": "clip"})";
  for (int i = 0; i < depth; ++i) nested = R"({"kind": "clip", "children": [{"symbol": )" + nested + "}]}";
  return packWith("deep", R"(, "deep": )" + nested);
}

// Named clips n1..nN, each placing the next one down.
std::string namedClips(int depth) {
  std::string symbols;
  for (int i = 1; i <= depth; ++i) {
    const std::string below = i == 1 ? "art" : std::string("n").append(std::to_string(i - 1));
    symbols += R"(, "n)";
    symbols += std::to_string(i);
    symbols += R"(": {"kind": "clip", "children": [{"symbol": ")" + below + R"("}]})";
  }
  return packWith("n" + std::to_string(depth), symbols);
}

// A generated pack and its expected outcome. When `symbol` is null the pack must load, and `field`
// and `problem` are not looked at.
struct OversizedCase {
  const char* what;
  std::string json;
  const char* symbol;  ///< expected in the error; null: the pack loads
  const char* field;
  const char* problem;  ///< a part of the expected problem text
};

TEST(LibraryJson, TreesTooLargeOrTooDeepToBuildAreRefusedAtLoad) {
  // The table keeps pointers into these two strings, so they have to be named variables that
  // outlive it. Taking the numbers from the Library constants keeps the expected text right if a
  // bound is changed.
  const std::string limit = std::to_string(rt::Library::kMaxNesting);
  const std::string most = std::to_string(rt::Library::kMaxInstances);
  const OversizedCase cases[] = {
      // 3^16 objects from under a kilobyte; b11 is the first to build more than the bound.
      {"named buttons with default states, 16 deep", namedButtons(16), "b11", "", most.c_str()},
      {"inline buttons with default states, 16 deep", inlineButtons(16), "b", "up.up.up.up.up", most.c_str()},
      {"a child placed twice on the same frames, 20 deep", clipsPlacingTwice(20, "", ""), "c16", "", most.c_str()},
      // Only one of the two stands on any frame, so nothing multiplies.
      {"a child placed twice on frames of its own, 20 deep",
       clipsPlacingTwice(20, R"(, "frames": [1, 1])", R"(, "frames": [2, 2])"), nullptr, nullptr, nullptr},
      {"named buttons as many as the bound allows", namedButtons(10), nullptr, nullptr, nullptr},
      {"inline clips 3000 deep", inlineClips(3000), "deep", "", "nested more than"},
      {"inline clips 3000 deep in a name written with an escape",
       std::regex_replace(inlineClips(3000), std::regex(R"("deep": )"), R"("d\u0065ep": )"), "deep", "",
       "nested more than"},
      {"inline clips past the nesting bound", inlineClips(rt::Library::kMaxNesting), "deep", "children[0].symbol",
       limit.c_str()},
      {"named clips 3000 deep", namedClips(3000), "n64", "children[0].symbol", limit.c_str()},
      {"named clips as deep as the bound allows", namedClips(rt::Library::kMaxNesting - 2), nullptr, nullptr, nullptr},
      {"brackets inside text are no nesting",
       packWith("t", R"(, "t": {"kind": "text", "text": "\"\\)" + std::string(1000, '[') + R"("})"), nullptr, nullptr,
       nullptr},
      {"a comment nested 100000 deep",
       R"({"format": 1, "comment": )" + std::string(100000, '[') + std::string(100000, ']') + "}", "", "comment",
       "nested more than"},
  };
  for (const OversizedCase& c : cases) {
    try {
      rt::Library lib = parsed(c.json);
      if (c.symbol) ADD_FAILURE() << c.what << ": expected a content error, the library loaded";
    } catch (const rt::ContentError& e) {
      // Leaves the row before the comparisons below, which would otherwise build strings from null
      // pointers.
      if (!c.symbol) {
        ADD_FAILURE() << c.what << ": expected the library to load, got: " << e.what();
        continue;
      }
      EXPECT_EQ(e.symbol, c.symbol) << c.what << ": " << e.what();
      EXPECT_EQ(e.field, c.field) << c.what << ": " << e.what();
      EXPECT_NE(e.problem.find(c.problem), std::string::npos)
          << c.what << ": expected the problem to mention [" << c.problem << "], got: " << e.what();
      // A path that repeated a step for each of thousands of levels would break this limit, so
      // deep packs have to be reported with a short field.
      EXPECT_LT(std::string(e.what()).size(), 400u) << c.what << ": one readable line, got: " << e.what();
    }
  }
}

class LibraryFileTest : public ::testing::Test {
 protected:
  void write(const std::string& text) { std::ofstream(dir_ / "library.json", std::ios::binary) << text; }
  testing_support::TempDir scratch_{"library"};
  std::filesystem::path dir_ = scratch_.path();
};

// load() takes the folder and adds "library.json" itself. The same Library object is loaded twice,
// first with the valid pack and then with a broken one, so the end of the test can show what the
// failure left behind.
TEST_F(LibraryFileTest, LoadsFromThePackFolderAndNamesTheFileInErrors) {
  write(kValidLibrary);
  rt::Library lib;
  lib.load(dir_);
  EXPECT_EQ(lib.directory(), dir_);
  EXPECT_NE(lib.symbol("main"), nullptr);

  Json doc = Json::parse(kValidLibrary);
  // children[3] is the masked child. Its mask stays valid, so the unknown symbol is the only fault
  // and the whole message can be compared.
  doc["symbols"]["main"]["children"][3]["symbol"] = "m25_57x";
  write(doc.dump());
  try {
    lib.load(dir_);
    FAIL() << "expected a content error";
  } catch (const rt::ContentError& e) {
    EXPECT_EQ(std::string(e.what()), (dir_ / "library.json").string() +
                                         R"(: symbol "main", field "children[3].symbol": unknown symbol "m25_57x")");
  }
  // A library that failed to load leaves the one loaded before untouched.
  EXPECT_NE(lib.symbol("main"), nullptr);
  EXPECT_EQ(lib.frameRate(), 30);
}

// The bounds are written out here as 100000 and 256 instead of being taken from the constants, so
// a change of either bound must be made in these texts too.
TEST_F(LibraryFileTest, TreesTooLargeOrTooDeepAreOneLineNamingTheFileAndSymbol) {
  const std::string file = (dir_ / "library.json").string();
  // Each text is only the start of the message. The second stops before the column number, which
  // depends on the layout of the generated JSON.
  const std::pair<std::string, std::string> cases[] = {
      {namedButtons(16), file + R"(: symbol "b11": an instance would build more than 100000 display objects)"},
      {inlineClips(3000), file + R"(: symbol "deep": values nested more than 256 deep at line 1, column )"},
  };
  for (const auto& [json, start] : cases) {
    write(json);
    rt::Library lib;
    try {
      lib.load(dir_);
      ADD_FAILURE() << "expected a content error for: " << start;
    } catch (const rt::ContentError& e) {
      const std::string line = e.what();
      // substr does not fail when the message is shorter than the expected start; the comparison
      // then simply reports the difference.
      EXPECT_EQ(line.substr(0, start.size()), start) << line;
      EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    }
  }
}

// Neither the folder nor the file exists. The failure has to arrive as a ContentError that carries
// the full path it tried, not as an exception from the file system library.
TEST_F(LibraryFileTest, MissingLibraryFileIsAContentError) {
  rt::Library lib;
  try {
    lib.load(dir_ / "nowhere");
    FAIL() << "expected a content error";
  } catch (const rt::ContentError& e) {
    EXPECT_EQ(e.file, (dir_ / "nowhere" / "library.json").string());
    EXPECT_NE(e.problem.find("cannot open"), std::string::npos) << e.what();
  }
}

}  // namespace

// Follows the tree from the root and keeps what stands on frame 1. "later" starts on frame 2,
// "hidden" is not visible and "goDown" is only the pressed state, so their files are left out.
// "logo" is found one level down, through "panel". "back" is reached three times, twice from the
// root and once from "panel".
TEST(LibraryJson, FirstFramePicturesAreWhatTheRootShowsOnItsFirstFrame) {
  // Pictures of later frames, hidden placements and a button's other states
  // are not on the first frame; a picture reached twice is named once.
  rt::Library lib = parsed(R"({"format": 1, "root": "main", "symbols": {
    "main": { "kind": "clip", "frames": 3, "children": [
      { "symbol": "back" }, { "symbol": "later", "frames": [2, 3] }, { "symbol": "hidden", "visible": false },
      { "symbol": "panel" }, { "symbol": "go" }, { "symbol": "back" } ] },
    "panel": { "kind": "clip", "children": [ { "symbol": "logo" }, { "symbol": "back" } ] },
    "go": { "kind": "button", "up": "goUp", "down": "goDown" },
    "goUp": { "kind": "bitmap", "file": "images/go.png", "width": 8, "height": 8 },
    "goDown": { "kind": "bitmap", "file": "images/go-pressed.png", "width": 8, "height": 8 },
    "back": { "kind": "bitmap", "file": "images/back.png", "width": 8, "height": 8 },
    "later": { "kind": "bitmap", "file": "images/later.png", "width": 8, "height": 8 },
    "hidden": { "kind": "bitmap", "file": "images/hidden.png", "width": 8, "height": 8 },
    "logo": { "kind": "bitmap", "file": "images/logo.png", "width": 8, "height": 8 } }})");
  std::vector<std::string> files = lib.firstFramePictures();
  // Sorting makes the comparison independent of the order in which the tree is walked. It does not
  // drop repeats, so a file listed twice would still fail the test.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"images/back.png", "images/go.png", "images/logo.png"}));
}
