#include "platform/storage/JsonFile.h"

#include <string_view>

#include "platform/storage/JsonDepth.h"

namespace rt {

using Json = nlohmann::json;

namespace {

void describe(std::string* problem, std::string text) {
  if (problem) *problem = std::move(text);
}

bool isNumberCharacter(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

/// Whether `token` is one JSON number, by the grammar alone.
bool isNumberToken(std::string_view token) {
  size_t i = 0;
  auto digits = [&] {
    const size_t from = i;
    while (i < token.size() && token[i] >= '0' && token[i] <= '9') ++i;
    return i > from;
  };
  if (i < token.size() && token[i] == '-') ++i;
  if (i < token.size() && token[i] == '0')
    ++i;
  else if (!digits())
    return false;
  if (i < token.size() && token[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == token.size();
}

/// Writes to `out` the text with null in place of every number whose value
/// lies beyond a double's range, which makes the parser refuse the whole
/// document, and adds their text to `found`. Returns false, leaving `out`
/// alone, when there are none. Only a number that stands as a value (after
/// '[', ',' or ':' and before ',', ']' or '}', outside strings) is replaced,
/// and by another value, so text that is not JSON stays so, and JSON keeps
/// its shape.
bool nullOutOfRangeNumbers(const std::string& text, std::string& out, std::vector<std::string>& found) {
  const size_t foundBefore = found.size();
  std::string replaced;
  size_t copied = 0;
  char before = '\0';  // the last character outside strings and whitespace
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
      ++i;
      before = '"';
      continue;
    }
    if (isSpace(text[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && isNumberCharacter(text[end])) ++end;
    if (end == i) {
      before = text[i++];
      continue;
    }
    size_t next = end;
    while (next < text.size() && isSpace(text[next])) ++next;
    const char after = next < text.size() ? text[next] : '\0';
    const std::string_view token(text.data() + i, end - i);
    // Only an exponent or more than 308 digits reach past a double's range.
    const bool mayOverflow = token.find_first_of("eE") != std::string_view::npos || token.size() > 308;
    if ((before == '[' || before == ',' || before == ':') && (after == ',' || after == ']' || after == '}') &&
        mayOverflow && isNumberToken(token) && Json::parse(token.begin(), token.end(), nullptr, false).is_discarded()) {
      replaced.append(text, copied, i - copied);
      replaced += "null";
      copied = end;
      found.emplace_back(token);
    }
    before = text[end - 1];
    i = end;
  }
  if (found.size() == foundBefore) return false;
  replaced.append(text, copied);
  out = std::move(replaced);
  return true;
}

}  // namespace

std::optional<Json> JsonFile::parse(const std::string& text, std::string* problem) {
  if (findJsonTooDeep(text, kMaxDepth)) {
    describe(problem, "nests deeper than " + std::to_string(kMaxDepth) + " levels");
    return std::nullopt;
  }
  Json document = Json::parse(text, nullptr, false);
  if (document.is_discarded()) {
    describe(problem, "is not valid JSON");
    return std::nullopt;
  }
  return document;
}

Json JsonFile::read(std::string* problem, std::vector<std::string>* outOfRange) const {
  AtomicFile::Contents contents = file_.read();
  if (contents.status == AtomicFile::Contents::Status::Missing) return Json::object();

  std::string what = contents.problem;
  if (contents.status == AtomicFile::Contents::Status::Read) {
    std::string tolerated;
    std::vector<std::string> found;
    const bool numbersReplaced = outOfRange && nullOutOfRangeNumbers(contents.bytes, tolerated, found);
    std::optional<Json> document = parse(numbersReplaced ? tolerated : contents.bytes, &what);
    if (document && document->is_object()) {
      if (outOfRange) outOfRange->insert(outOfRange->end(), found.begin(), found.end());
      return std::move(*document);
    }
    if (document) what = "does not hold an object of keyed values";
  }
  // Unreadable now may be readable later, and a damaged file may still tell
  // what went wrong: keep it under another name rather than write over it.
  std::string failure;
  std::optional<std::filesystem::path> aside = file_.setAside(&failure);
  describe(problem, file().string() + " " + what + "; " +
                        (aside ? "moved it to " + aside->string() : "could not move it aside (" + failure + ")") +
                        " and started afresh");
  return Json::object();
}

bool JsonFile::write(const Json& document, std::string* problem) const {
  return file_.write(document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n", problem);
}

}  // namespace rt
