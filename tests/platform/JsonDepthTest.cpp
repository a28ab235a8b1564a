// The nesting bound every JSON reader of ours holds text to before parsing
// it (kept files and the content library alike), and the passing over
// strings that every scan of JSON text shares with it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/storage/JsonDepth.h"

namespace {

TEST(JsonDepthTest, FindsTheFirstBracketPastTheBoundOutsideStrings) {
  struct Case {
    const char* what;
    std::string text;
    int maxDepth;
    std::optional<size_t> offset;  ///< of the bracket refused; nothing: the text passes
    size_t line = 0, column = 0;
  } cases[] = {
      {"nothing at all", "", 0, std::nullopt},
      {"a plain value is no nesting", "5", 0, std::nullopt},
      {"the outermost value is level 1", "[]", 1, std::nullopt},
      {"one level past a bound of 0", "[]", 0, 0, 1, 1},
      {"as deep as the bound", "[[[]]]", 3, std::nullopt},
      {"one past the bound", "[[[]]]", 2, 2, 1, 3},
      {"objects and arrays count alike", R"({"a": {"b": [1]}})", 2, 12, 1, 13},
      {"levels closed again are free", "[[], [], [[]]]", 3, std::nullopt},
      {"brackets inside strings", R"(["[[[[", "]]{{"])", 1, std::nullopt},
      {"an escaped quote does not end a string", R"(["\"[[[", 1])", 1, std::nullopt},
      {"an escaped backslash does end one", R"(["\\", [[1]]])", 2, 8, 1, 9},
      {"three backslashes before a quote escape it", R"(["\\\"[[", [1]])", 2, std::nullopt},
      {"lines and columns", "{\n  \"a\": [\n    [1]\n  ]\n}", 2, 15, 3, 5},
      {"a break inside a string is no line", "[\"a\nb\", [[1]]]", 2, 9, 1, 10},
      {"closers beyond the openers bank nothing", "]]]][[", 1, 5, 1, 6},
      {"a string never closed hides the rest", R"(["[[[[)", 1, std::nullopt},
      {"text that is not JSON is scanned all the same", "x [[[", 2, 4, 1, 5},
      {"deep text is refused at its first step too far", std::string(100000, '[') + std::string(100000, ']'), 64, 64, 1,
       65},
  };
  for (const Case& c : cases) {
    const std::optional<rt::JsonTooDeep> found = rt::findJsonTooDeep(c.text, c.maxDepth);
    ASSERT_EQ(found.has_value(), c.offset.has_value()) << c.what;
    if (!found) continue;
    EXPECT_EQ(found->offset, *c.offset) << c.what;
    EXPECT_EQ(found->line, c.line) << c.what;
    EXPECT_EQ(found->column, c.column) << c.what;
  }
}

TEST(JsonDepthTest, AStringEndsAtItsFirstQuoteNotEscaped) {
  struct Case {
    const char* what;
    std::string text;
    size_t quote;
    size_t end;
  } cases[] = {
      {"plain", R"("abc")", 0, 4},
      {"empty", R"("")", 0, 1},
      {"an escaped quote", R"("a\"b")", 0, 5},
      {"an escaped backslash before the quote", R"("a\\"b)", 0, 4},
      {"three backslashes", R"("\\\"" )", 0, 5},
      {"never closed", R"("ab)", 0, 3},
      {"never closed, ending in a backslash", R"("ab\)", 0, 4},
  };
  for (const Case& c : cases) EXPECT_EQ(rt::jsonStringEnd(c.text, c.quote), c.end) << c.what;
}

}  // namespace
