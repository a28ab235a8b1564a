#include "platform/services/Services.h"

#include <algorithm>
#include <cctype>

namespace rt {

namespace {

std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

bool isOpenableAddress(const std::string& url) {
  if (url.empty()) return false;
  // Spaces and control characters have no place in an address and are how a
  // crafted one would smuggle a second argument or header to whatever opens it.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;

  const size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  const std::string scheme = lowered(url.substr(0, colon));
  const std::string rest = url.substr(colon + 1);
  // A web address needs a host after the "//".
  if (scheme == "http" || scheme == "https") return rest.size() > 2 && rest.compare(0, 2, "//") == 0 && rest[2] != '/';
  if (scheme == "mailto" || scheme == "market") return !rest.empty();
  return false;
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
