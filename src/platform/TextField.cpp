/*
 * Edits and measures a text field whose content is held as UTF-8 bytes but filtered and limited by
 * code point. Typed input is decoded, passed through accepts() one character at a time, encoded
 * again and appended. typeText() and deleteBackward() dispatch a change event after the text is
 * updated, while setText() and appendText() only mark the field changed. Measuring needs a runtime
 * with a text engine and gives 0 without one.
 */
#include "TextField.h"

#include <vector>

#include "Runtime.h"

namespace rt {

namespace {

// Decodes UTF-8; malformed bytes come out as U+FFFD so they can be refused.
std::vector<char32_t> decodeUtf8(const std::string& s) {
  std::vector<char32_t> out;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    // The last continuation byte sits at i + extra, so that index must be inside the string before
    // the loop below reads it.
    if (extra < 0 || (extra > 0 && i + extra >= s.size())) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) { ok = false; break; }
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      // Only the lead byte is consumed, so the byte that broke the sequence is read afresh: C3 41
      // gives U+FFFD and then "A".
      ++i;
      continue;
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

void TextField::setText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  markChanged();
}

void TextField::appendText(const std::string& more) {
  if (!text_.empty()) text_ += '\n';
  text_ += more;
  markChanged();
}

bool TextField::accepts(char32_t cp) const {
  // Control characters never reach the restrict set: a newline depends on multiline alone, and
  // U+FFFD is refused even when no set is given.
  if (cp == 0xFFFD || cp < 0x20 || cp == 0x7F) return cp == '\n' && style.multiline;
  if (restrict_.empty()) return true;
  // The set reads left to right: characters and ranges ("a-z") are allowed,
  // a "^" switches to excluding what follows (and back), "\" takes the next
  // character literally. A set that starts with "^" allows everything else.
  std::vector<char32_t> spec = decodeUtf8(restrict_);
  // The last entry that matches decides. With "a-z^m", "n" matches only the range and is allowed,
  // while "m" matches the range, then the excluded "m", and is refused.
  bool allowed = !spec.empty() && spec[0] == U'^';
  bool including = true;
  for (size_t i = 0; i < spec.size(); ++i) {
    char32_t c = spec[i];
    if (c == U'^') {
      including = !including;
      continue;
    }
    if (c == U'\\' && i + 1 < spec.size()) c = spec[++i];
    char32_t lo = c, hi = c;
    // A range needs a character after the dash, so in "a-" the dash stands for itself.
    if (i + 2 < spec.size() && spec[i + 1] == U'-') {
      char32_t end = spec[i + 2];
      size_t skip = 2;
      if (end == U'\\' && i + 3 < spec.size()) {
        end = spec[i + 3];
        skip = 3;
      }
      hi = end;
      i += skip;
      if (hi < lo) std::swap(lo, hi);
    }
    if (cp >= lo && cp <= hi) allowed = including;
  }
  return allowed;
}

bool TextField::typeText(const std::string& utf8) {
  std::vector<char32_t> have = decodeUtf8(text_);
  size_t count = have.size();
  std::string added;
  for (char32_t cp : decodeUtf8(utf8)) {
    // The limit counts code points, including those already in the field, and zero or less means
    // no limit. Refused characters are skipped without using up any of it.
    if (maxChars > 0 && count >= static_cast<size_t>(maxChars)) break;
    if (!accepts(cp)) continue;
    appendUtf8(added, cp);
    ++count;
  }
  if (added.empty()) return false;
  text_ += added;
  markChanged();
  Event change(EventType::kChange, true);
  dispatchEvent(change);
  return true;
}

void TextField::deleteBackward() {
  if (text_.empty()) return;
  // Steps back over continuation bytes to the lead byte, so a whole code point goes at once: for
  // C3 A9, end moves from 1 to 0 and both bytes are erased.
  size_t end = text_.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80) --end;
  text_.erase(end);
  markChanged();
  Event change(EventType::kChange, true);
  dispatchEvent(change);
}

double TextField::textWidth() const {
  if (!Runtime::exists()) return 0;
  TextEngine* engine = runtime().textEngine();
  if (!engine) return 0;
  // Only a multiline field passes its box width to the engine; a single-line one passes 0.
  // textHeight() must use the same rule for the two sizes to agree.
  return engine->measure(style, text_, style.multiline ? boxWidth : 0).width;
}

double TextField::textHeight() const {
  if (!Runtime::exists()) return 0;
  TextEngine* engine = runtime().textEngine();
  if (!engine) return 0;
  return engine->measure(style, text_, style.multiline ? boxWidth : 0).height;
}

}  // namespace rt
