// The optional word timings of a recording: read from the library file, looked
// up by the time the voice has reached, and resolved to the objects they name.
#include "platform/content/WordTimings.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/display/Button.h"
#include "platform/display/Container.h"

namespace rt {

namespace {

// A day: far longer than any recording, short enough that no sum overflows.
constexpr int64_t kLongestMs = 24LL * 60 * 60 * 1000;

std::string typeOf(const nlohmann::json& v) {
  if (v.is_object()) return "an object";
  if (v.is_array()) return "an array";
  if (v.is_string()) return "text";
  if (v.is_boolean()) return "a bool";
  if (v.is_number_integer()) return "an integer";
  if (v.is_number()) return "a number";
  return "null";
}

}  // namespace

WordTimings readWordTimings(const nlohmann::json& words,
                            const std::function<void(const std::string&, const std::string&)>& fail) {
  if (!words.is_object()) fail("", "expected an object of symbol name to timings, found " + typeOf(words));
  WordTimings out;
  for (const auto& [symbol, list] : words.items()) {
    if (symbol.empty()) fail("", "a symbol name is needed, found \"\"");
    if (!list.is_array()) fail(symbol, "expected an array of [start, end, path], found " + typeOf(list));
    std::vector<WordTiming>& timings = out[symbol];
    timings.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
      const nlohmann::json& entry = list[i];
      const std::string at = symbol + "[" + std::to_string(i) + "]";
      if (!entry.is_array() || entry.size() != 3)
        fail(at, "expected [start, end, path], found " +
                     (entry.is_array() ? "an array of " + std::to_string(entry.size()) : typeOf(entry)));
      auto ms = [&](size_t k) {
        const nlohmann::json& v = entry[k];
        const std::string field = at + "[" + std::to_string(k) + "]";
        if (!v.is_number_integer()) fail(field, "expected whole milliseconds, found " + typeOf(v));
        if (v.is_number_unsigned() ? v.get<uint64_t>() > static_cast<uint64_t>(kLongestMs)
                                   : (v.get<int64_t>() < 0 || v.get<int64_t>() > kLongestMs))
          fail(field, "milliseconds outside 0.." + std::to_string(kLongestMs));
        return static_cast<int>(v.get<int64_t>());
      };
      WordTiming t;
      t.startMs = ms(0);
      t.endMs = ms(1);
      if (t.endMs <= t.startMs)
        fail(at + "[1]",
             "ends at " + std::to_string(t.endMs) + " ms, not after its start at " + std::to_string(t.startMs) + " ms");
      if (!timings.empty() && t.startMs < timings.back().endMs)
        fail(at + "[0]", "starts at " + std::to_string(t.startMs) + " ms, before the word before it ends (" +
                             std::to_string(timings.back().endMs) + " ms): words are said one at a time");
      if (!entry[2].is_string()) fail(at + "[2]", "expected an instance path, found " + typeOf(entry[2]));
      t.path = entry[2].get<std::string>();
      if (t.path.empty() || t.path.front() == '/' || t.path.back() == '/' || t.path.find("//") != std::string::npos)
        fail(at + "[2]", "\"" + t.path + "\" is not an instance path (names joined by '/')");
      timings.push_back(std::move(t));
    }
  }
  return out;
}

const WordTiming* wordAt(const std::vector<WordTiming>& timings, int ms) {
  // The last timing that starts at or before ms, if it has not ended.
  auto after =
      std::upper_bound(timings.begin(), timings.end(), ms, [](int t, const WordTiming& w) { return t < w.startMs; });
  if (after == timings.begin()) return nullptr;
  const WordTiming& w = *std::prev(after);
  return ms < w.endMs ? &w : nullptr;
}

DisplayObject* objectAtPath(DisplayObject& from, std::string_view path) {
  DisplayObject* current = &from;
  size_t start = 0;
  while (current && start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string name(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (name.empty()) return nullptr;
    DisplayObject* next = nullptr;
    if (auto* button = dynamic_cast<Button*>(current)) {
      if (auto* art = dynamic_cast<Container*>(button->upState())) next = art->getChildByName(name);
    } else if (auto* container = dynamic_cast<Container*>(current)) {
      next = container->getChildByName(name);
    }
    current = next;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return current;
}

}  // namespace rt
