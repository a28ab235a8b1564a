#include "platform/content/LibraryPrescan.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/content/Library.h"
#include "platform/storage/JsonDepth.h"

namespace rt::library_json {

namespace {

bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

/// One walk over the library text that passes over strings with their
/// escapes, reads no value, and knows at every point which top-level field and
/// which symbol it stands in. Given slices, it also cuts the "symbols" object
/// into its members as it goes, and checks the keys, colons and commas
/// between them.
class TopLevelWalk {
 public:
  TopLevelWalk(const std::string& source, Slices* slices) : source_(source), slices_(slices) {}

  /// Walks the text before `end`.
  void run(size_t end) {
    for (size_t i = 0; i < end; ++i) {
      const char c = source_[i];
      if (slices_ && inSymbols()) member(c, i);
      switch (c) {
        case '"': i = passString(i, end); break;
        case '{':
        case '[':
          if (slices_ && c == '{' && open_.size() == 1 && topKey_ == "symbols") startSymbols(i);
          open_.push_back(c);
          last_ = c;
          break;
        case '}':
        case ']':
          if (!open_.empty()) open_.pop_back();
          if (open_.size() < 2) symbolKey_.clear();
          last_ = c;
          break;
        case ',':
        case ':': last_ = c; break;
        default: break;
      }
    }
  }

  /// The last key of the top-level object, and of the "symbols" object while
  /// inside it (known only in a walk without slices).
  const std::string& topKey() const { return topKey_; }
  const std::string& symbolKey() const { return symbolKey_; }

 private:
  /// Passes over the string whose quote is at `quote`; returns where it ends.
  size_t passString(size_t quote, size_t end) {
    const bool isKey = !open_.empty() && open_.back() == '{' && (last_ == '{' || last_ == ',');
    const size_t i = jsonStringEnd(source_, quote);
    if (i >= end) return end;
    const std::string_view raw(source_.data() + quote + 1, i - quote - 1);
    if (isKey && open_.size() == 1) topKey_ = keyText(raw).value_or(std::string(raw));
    if (slices_ && inSymbols() && state_ == Member::InKey) {
      std::optional<std::string> name = keyText(raw);
      if (!name) slices_->membersWellFormed = false;
      name_ = name.value_or("");
      state_ = Member::BeforeColon;
    } else if (!slices_ && isKey && open_.size() == 2 && topKey_ == "symbols") {
      symbolKey_ = keyText(raw).value_or(std::string(raw));
    }
    return i;
  }

  bool inSymbols() const { return open_.size() == 2 && open_.back() == '{' && topKey_ == "symbols"; }

  /// A "symbols" object opens; a later one replaces an earlier, as it does for
  /// the reader.
  void startSymbols(size_t at) {
    *slices_ = Slices{};
    slices_->open = at;
    state_ = Member::BeforeKey;
    afterComma_ = false;
  }

  /// Follows the members of the "symbols" object through `c`, a character
  /// standing directly inside it.
  void member(char c, size_t at) {
    if (c == ']') {
      slices_->membersWellFormed = false;
      return;
    }
    switch (state_) {
      case Member::BeforeKey:
        if (c == '"') {
          state_ = Member::InKey;
        } else if (c == '}' && !afterComma_) {
          slices_->close = at;
        } else if (!isJsonSpace(c)) {
          slices_->membersWellFormed = false;
        }
        break;
      case Member::InKey: break;
      case Member::BeforeColon:
        if (c == ':') {
          state_ = Member::BeforeValue;
        } else if (!isJsonSpace(c)) {
          slices_->membersWellFormed = false;
        }
        break;
      case Member::BeforeValue:
        if (c == ',' || c == '}') {
          slices_->membersWellFormed = false;
        } else if (!isJsonSpace(c)) {
          valueStart_ = at;
          state_ = Member::InValue;
        }
        break;
      case Member::InValue:
        if (c == ',' || c == '}') {
          size_t end = at;
          while (end > valueStart_ && isJsonSpace(source_[end - 1])) --end;
          slices_->symbols.push_back({std::move(name_), valueStart_, end});
          name_.clear();
          state_ = Member::BeforeKey;
          afterComma_ = c == ',';
          if (c == '}') slices_->close = at;
        }
        break;
    }
  }

  const std::string& source_;
  Slices* slices_;
  std::vector<char> open_;  // the brackets not closed yet
  char last_ = 0;           // the last bracket or separator outside strings
  std::string topKey_, symbolKey_;

  // Where the walk stands among the members of the "symbols" object.
  enum class Member { BeforeKey, InKey, BeforeColon, BeforeValue, InValue };
  Member state_ = Member::BeforeKey;
  bool afterComma_ = false;
  std::string name_;
  size_t valueStart_ = 0;
};

}  // namespace

void checkNesting(const std::string& source, const std::string& file) {
  const std::optional<JsonTooDeep> deep = findJsonTooDeep(source, Library::kMaxJsonDepth);
  if (!deep) return;
  // Only text refused needs to know where it stands.
  TopLevelWalk walk(source, nullptr);
  walk.run(deep->offset);
  const bool inSymbol = walk.topKey() == "symbols" && !walk.symbolKey().empty();
  throw ContentError(file, inSymbol ? walk.symbolKey() : "", inSymbol ? "" : walk.topKey(),
                     "values nested more than " + std::to_string(Library::kMaxJsonDepth) + " deep at line " +
                         std::to_string(deep->line) + ", column " + std::to_string(deep->column) +
                         " (no pack needs that many)");
}

Slices sliceSymbols(const std::string& source) {
  Slices slices;
  TopLevelWalk walk(source, &slices);
  walk.run(source.size());
  return slices;
}

std::optional<std::string> keyText(std::string_view raw) {
  // Nearly every key is plain ASCII without escapes, and is its own text.
  if (std::all_of(raw.begin(), raw.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 && byte < 0x80 && c != '\\';
      }))
    return std::string(raw);
  std::string quoted;
  quoted.reserve(raw.size() + 2);
  quoted += '"';
  quoted += raw;
  quoted += '"';
  nlohmann::json value = nlohmann::json::parse(quoted, nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value.get<std::string>();
}

}  // namespace rt::library_json
