// The scan of the library text before it is read: the nesting bound named by
// the symbol or field that breaks it, and a large library's symbols cut
// apart, or not at all when the text between them is not JSON's.
#include <gtest/gtest.h>

#include <string>

#include "platform/content/Library.h"
#include "platform/content/LibraryPrescan.h"

namespace {

using rt::library_json::checkNesting;
using rt::library_json::sliceSymbols;

std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(LibraryPrescanTest, NestingPastTheBoundNamesWhatHoldsIt) {
  const int most = rt::Library::kMaxJsonDepth;
  struct Case {
    const char* what;
    std::string text;
    const char* symbol;  ///< expected in the error; null: the text passes
    const char* field;
  } cases[] = {
      {"as deep as the bound", nested(most), nullptr, nullptr},
      {"the bound counts the outermost value", R"({"comment": )" + nested(most - 1) + "}", nullptr, nullptr},
      {"one past it", R"({"comment": )" + nested(most) + "}", "", "comment"},
      {"a top-level value that is no object", nested(most + 1), "", ""},
      {"inside a symbol", R"({"symbols": {"a": {}, "deep": )" + nested(most) + "}}", "deep", ""},
      {"inside a symbol named with an escape", R"({"symbols": {"d\u0065ep": )" + nested(most) + "}}", "deep", ""},
      {"inside symbols written as an array", R"({"symbols": )" + nested(most) + "}", "", "symbols"},
      {"in a field after the symbols", R"({"symbols": {"a": {}}, "sounds": )" + nested(most) + "}", "", "sounds"},
      {"brackets inside text", R"({"symbols": {"t": {"text": ")" + nested(most + 1) + R"("}}})", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    try {
      checkNesting(c.text, "lib.json");
      if (c.symbol) ADD_FAILURE() << c.what << ": expected a content error";
    } catch (const rt::ContentError& e) {
      if (!c.symbol) {
        ADD_FAILURE() << c.what << ": " << e.what();
        continue;
      }
      EXPECT_EQ(e.file, "lib.json") << c.what;
      EXPECT_EQ(e.symbol, c.symbol) << c.what << ": " << e.what();
      EXPECT_EQ(e.field, c.field) << c.what << ": " << e.what();
      EXPECT_EQ(e.problem.rfind("values nested more than " + std::to_string(most) + " deep at line 1, column ", 0), 0u)
          << c.what << ": " << e.what();
    }
  }
  try {
    checkNesting("{\n  \"a\":\n    " + nested(most) + "}", "lib.json");
    FAIL() << "expected a content error";
  } catch (const rt::ContentError& e) {
    EXPECT_NE(e.problem.find("at line 3, column " + std::to_string(4 + most)), std::string::npos) << e.what();
  }
}

/// The symbols cut out, "name=text" with ";" between, or "unusable".
std::string slicesOf(const std::string& text) {
  const rt::library_json::Slices slices = sliceSymbols(text);
  if (!slices.usable()) return "unusable";
  std::string out;
  for (const auto& symbol : slices.symbols)
    out += (out.empty() ? "" : ";") + symbol.name + "=" + text.substr(symbol.begin, symbol.end - symbol.begin);
  // What is left once the object is taken out is read as it stands.
  return out + " | " + text.substr(0, slices.open + 1) + text.substr(slices.close);
}

TEST(LibraryPrescanTest, SymbolsAreCutApartOnlyWhereTheTextBetweenThemIsJson) {
  struct Case {
    const char* what;
    std::string text;
    std::string slices;
  } cases[] = {
      {"two symbols", R"({"format": 1, "symbols": {"a": {"kind": "clip"}, "b": 5}, "root": "a"})",
       R"(a={"kind": "clip"};b=5 | {"format": 1, "symbols": {}, "root": "a"})"},
      {"space around is left out", "{\"symbols\": { \"a\" :\n {} \t,\r\n \"b\":[1] }}",
       "a={};b=[1] | {\"symbols\": {}}"},
      {"no symbols", R"({"symbols": {}})", R"( | {"symbols": {}})"},
      {"names have their escapes read once", R"({"symbols": {"\u00e9": 1, "back\\u0041slash": 2}})",
       "\xc3\xa9=1;back\\u0041slash=2 | {\"symbols\": {}}"},
      {"a second symbols object replaces the first", R"({"symbols": {"ghost": 1}, "symbols": {"a": 2}})",
       R"(a=2 | {"symbols": {"ghost": 1}, "symbols": {}})"},
      {"a symbols object deeper down is not the library's", R"({"x": {"symbols": {"a": 1}}})", "unusable"},
      {"two values for a name stay one slice, for its reader to refuse", R"({"symbols": {"a": 1 "b": 2}})",
       R"(a=1 "b": 2 | {"symbols": {}})"},
      {"a name without its colon", R"({"symbols": {"a" 1}})", "unusable"},
      {"a name without its value", R"({"symbols": {"a": , "b": 1}})", "unusable"},
      {"a comma before the first symbol", R"({"symbols": {, "a": 1}})", "unusable"},
      {"a comma after the last symbol", R"({"symbols": {"a": 1, }})", "unusable"},
      {"a value where a name belongs", R"({"symbols": {"a": 1, 2}})", "unusable"},
      {"a name with an unknown escape", R"({"symbols": {"q\q": 1}})", "unusable"},
      {"a name with a tab in it", "{\"symbols\": {\"t\tb\": 1}}", "unusable"},
      {"a name that is not UTF-8", "{\"symbols\": {\"\xff\": 1}}", "unusable"},
      {"the object closed by a bracket of the other kind", R"({"symbols": {"a": 1]})", "unusable"},
      {"the object never closed", R"({"symbols": {"a": 1)", "unusable"},
  };
  for (const Case& c : cases) EXPECT_EQ(slicesOf(c.text), c.slices) << c.what;
}

}  // namespace
