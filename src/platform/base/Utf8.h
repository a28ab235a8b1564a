#pragma once
#include <string>
#include <string_view>

namespace rt {

/// Decodes UTF-8. Each stray, cut-off or malformed byte, and each byte of an
/// overlong form, an encoded surrogate or a value past U+10FFFF, becomes one
/// U+FFFD, so bad input is visible and can be refused rather than silently
/// dropped.
std::u32string decodeUtf8(std::string_view text);
/// Appends the UTF-8 encoding of `codepoint`.
void appendUtf8(std::string& out, char32_t codepoint);

}  // namespace rt
