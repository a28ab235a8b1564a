/*
 * Edits a text without a movable caret: typing adds at the end and a selection covers the whole
 * text. Typing filters each character and applies the length limit, and input edits end in
 * changedByInput, which dispatches kChange. setText and appendText skip the filter, the limit and
 * the event.
 */
#include "platform/display/TextField.h"

#include <vector>

#include "platform/base/AppContext.h"
#include "platform/base/Utf8.h"

namespace rt {

void TextField::setText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  selected_ = false;
  markChanged();
}

void TextField::appendText(const std::string& more) {
  if (!text_.empty()) text_ += '\n';
  text_ += more;
  markChanged();
}

bool TextField::accepts(char32_t cp) const {
  // Control characters and the replacement character are refused before the set is read; a line
  // break in a multiline field passes even if the set does not list it.
  if (cp == 0xFFFD || cp < 0x20 || cp == 0x7F) return cp == '\n' && style.multiline;
  if (restrict_.empty()) return true;
  // The set reads left to right: characters and ranges ("a-z") are allowed,
  // a "^" switches to excluding what follows (and back), "\" takes the next
  // character literally. A set that starts with "^" allows everything else.
  std::u32string spec = decodeUtf8(restrict_);
  // With "^0-9" this starts true, then the loop meets the "^" and excludes, so "5" is refused and
  // "a" passes.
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
    // A hyphen with nothing after it makes no range, so the last one in "0-9.-" is an ordinary
    // character.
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
    // The last match wins: "a-z^m" first allows "m", then refuses it.
    if (cp >= lo && cp <= hi) allowed = including;
  }
  return allowed;
}

bool TextField::typeText(const std::string& utf8) {
  // Counts code points, not bytes, and starts at 0 when the selected text will be replaced. With
  // maxChars 3 and "ab" unselected, typing "xyz" keeps only "x".
  size_t count = selected_ ? 0 : decodeUtf8(text_).size();
  std::string added;
  for (char32_t cp : decodeUtf8(utf8)) {
    if (maxChars > 0 && count >= static_cast<size_t>(maxChars)) break;
    if (!accepts(cp)) continue;
    appendUtf8(added, cp);
    ++count;
  }
  if (added.empty()) return false;
  if (selected_) text_.clear();
  text_ += added;
  changedByInput();
  return true;
}

void TextField::deleteBackward() {
  if (text_.empty()) return;
  if (selected_) {
    text_.clear();
  } else {
    // Steps back over UTF-8 continuation bytes to the lead byte, so "é" (C3 A9) goes whole.
    size_t end = text_.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80) --end;
    text_.erase(end);
  }
  changedByInput();
}

void TextField::deleteForward() {
  if (!selected_ || text_.empty()) return;
  text_.clear();
  changedByInput();
}

void TextField::changedByInput() {
  // State is settled before the dispatch, so listeners see the new text unselected; a setText from
  // a listener sends no further kChange.
  selected_ = false;
  markChanged();
  Event change(EventType::kChange, true);
  dispatchEvent(change);
}

void TextField::enter() {
  Event enter(EventType::kEnter, true);
  dispatchEvent(enter);
}

void TextField::selectAll() {
  bool select = !text_.empty();
  if (select == selected_) return;
  selected_ = select;
  markChanged();
}

void TextField::clearSelection() {
  if (!selected_) return;
  selected_ = false;
  markChanged();
}

double TextField::textWidth() const {
  if (!AppContext::exists()) return 0;
  TextEngine* engine = appContext().textEngine();
  if (!engine) return 0;
  return engine->measure(style, text_, style.multiline ? boxWidth : 0).width;
}

double TextField::textHeight() const {
  if (!AppContext::exists()) return 0;
  TextEngine* engine = appContext().textEngine();
  if (!engine) return 0;
  return engine->measure(style, text_, style.multiline ? boxWidth : 0).height;
}

}  // namespace rt
