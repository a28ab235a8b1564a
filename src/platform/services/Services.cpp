#include "platform/services/Services.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/base/Utf8.h"

namespace rt {

namespace {

std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

/// C0 controls, DEL and the C1 controls.
bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

/// One character of a text: where it starts, how many bytes it takes, and
/// `stray` for a byte that is not UTF-8 (then one byte long).
struct Character {
  char32_t code;
  size_t at, length;
  bool stray;
};

/// The characters of `text`, in order.
std::vector<Character> charactersOf(const std::string& text) {
  std::vector<Character> out;
  size_t at = 0;
  for (char32_t c : decodeUtf8(text)) {
    // The decoder stands U+FFFD in for each byte it cannot read; only a real one is written EF BF BD.
    const bool stray = c == 0xFFFD && text.compare(at, 3, "\xEF\xBF\xBD") != 0;
    const size_t length = stray || c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    out.push_back({c, at, length, stray});
    at += length;
  }
  return out;
}

/// `text` with every character that could break a log line or pass for
/// another written as \\xNN, byte by byte: controls, backslashes, bytes that
/// are not UTF-8, and spaces when `spaces` says so.
std::string printable(const std::string& text, bool spaces) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const Character& c : charactersOf(text)) {
    if (!c.stray && !(spaces && c.code == ' ') && c.code != '\\' && !isControl(c.code)) {
      out.append(text, c.at, c.length);
      continue;
    }
    for (size_t k = c.at; k < c.at + c.length; ++k) {
      const auto byte = static_cast<unsigned char>(text[k]);
      out += "\\x";
      out += hex[byte >> 4];
      out += hex[byte & 15];
    }
  }
  return out;
}

}  // namespace

std::string addressProblem(const std::string& url) {
  if (url.empty()) return "is empty";
  // Spaces and control characters have no place in an address and are how a
  // crafted one would smuggle a second argument or header to whatever opens
  // it; bytes that are not UTF-8 reach each opener as something else. The C1
  // controls count too: they are as invisible as the C0 ones.
  for (const Character& c : charactersOf(url)) {
    const char* what = c.stray             ? "a byte that is not UTF-8"
                       : c.code == ' '     ? "a space"
                       : isControl(c.code) ? "a control character"
                                           : nullptr;
    if (what) return std::string("holds ") + what + " (byte " + std::to_string(c.at) + ")";
  }

  const size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return "has no scheme";
  const std::string scheme = lowered(url.substr(0, colon));
  const std::string rest = url.substr(colon + 1);
  if (scheme == "http" || scheme == "https") {
    // A web address needs a host after the "//".
    if (rest.size() > 2 && rest.compare(0, 2, "//") == 0 && rest[2] != '/') return "";
    return "names no host";
  }
  if (scheme == "mailto" || scheme == "market") return rest.empty() ? "names nothing after its scheme" : "";
  return "is not a web, mail or store address";
}

bool isOpenableAddress(const std::string& url) { return addressProblem(url).empty(); }

std::string printableText(const std::string& text) { return printable(text, false); }

std::string printableAddress(const std::string& url) { return printable(url, true); }

std::string refusedAddressLine(const std::string& url) {
  return "refused to open \"" + printableAddress(url) + "\": it " + addressProblem(url);
}

std::string percentEncode(const std::string& text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace rt
