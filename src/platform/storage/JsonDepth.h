#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

namespace rt {

/// Where JSON text first opens a value one level deeper than allowed.
struct JsonTooDeep {
  size_t offset;  ///< of the bracket that opens it
  size_t line;    ///< from 1
  size_t column;  ///< from 1, in bytes
};

/// The nesting bound each of our JSON readers holds text to before it parses:
/// the parser's tree and the walks that follow it recurse, so text nested
/// thousands deep is refused before anything descends into it. Each reader
/// names its own bound (a kept file needs a few levels, the content library
/// many more), but every one counts the same way: the outermost value is level
/// 1, and only brackets outside strings count. Nothing is read or built, and
/// text that is not JSON is scanned all the same (whether it parses is the
/// parser's to say). Returns the first bracket past `maxDepth`, or nothing.
std::optional<JsonTooDeep> findJsonTooDeep(std::string_view text, int maxDepth);

/// Where the string whose opening quote stands at `quote` ends: the offset of
/// its closing quote (the first not escaped), or text.size() when it has
/// none. Scans that pass over strings without reading them use this, so they
/// all agree with findJsonTooDeep on what is inside a string.
size_t jsonStringEnd(std::string_view text, size_t quote);

}  // namespace rt
