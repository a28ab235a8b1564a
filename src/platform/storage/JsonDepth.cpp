#include "platform/storage/JsonDepth.h"

#include <cstring>

namespace rt {

std::optional<JsonTooDeep> findJsonTooDeep(std::string_view text, int maxDepth) {
  int depth = 0;
  size_t line = 1, lineStart = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    switch (text[i]) {
      case '"':
        // Nothing inside a string is nesting, and a line it breaks is no line
        // of the text (JSON forbids the break).
        i = jsonStringEnd(text, i);
        break;
      case '\n':
        ++line;
        lineStart = i + 1;
        break;
      case '{':
      case '[':
        if (++depth > maxDepth) return JsonTooDeep{i, line, i - lineStart + 1};
        break;
      case '}':
      case ']':
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  return std::nullopt;
}

size_t jsonStringEnd(std::string_view text, size_t quote) {
  // Most of a library is text: quotes are found with memchr, and one is
  // escaped when an odd run of backslashes stands before it.
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  for (const char* from = begin + quote + 1; from < end;) {
    const auto* found = static_cast<const char*>(std::memchr(from, '"', static_cast<size_t>(end - from)));
    if (!found) break;
    size_t backslashes = 0;
    for (const char* p = found; p > begin + quote + 1 && p[-1] == '\\'; --p) ++backslashes;
    if (backslashes % 2 == 0) return static_cast<size_t>(found - begin);
    from = found + 1;
  }
  return text.size();
}

}  // namespace rt
