#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace rt {

class DisplayObject;

/// When a recording says one of its words, and the printed object that word
/// stands for: an instance path inside an instance of the symbol the timing
/// is filed under ("mcBtnCon/btn3/w2").
struct WordTiming {
  int startMs = 0;  ///< from the start of the recording, in the recording's own time
  int endMs = 0;    ///< after startMs; the word is over at this time
  std::string path;
};

/// The word timings of one recording, by the symbol whose instances print the
/// words. One recording can be heard from several symbols (a strip placed on
/// two pages) and names different objects in each. Each list is in time
/// order and no two of its timings overlap, so at most one word is said at a time.
using WordTimings = std::map<std::string, std::vector<WordTiming>, std::less<>>;

/// Reads the optional `words` field of a sound (docs/library-format.md):
/// an object of symbol name to an array of [start, end, path]. Calls `fail`
/// with the field inside `words` ("m25_57[2][1]") and the problem at the first
/// mistake; `fail` must not return.
WordTimings readWordTimings(const nlohmann::json& words,
                            const std::function<void(const std::string& field, const std::string& problem)>& fail);

/// The timing being said at `ms`, or null between words, before the first and after the last.
const WordTiming* wordAt(const std::vector<WordTiming>& timings, int ms);

/// The object a timing's path names under `from`, or null. A name is looked
/// up among the children of the object reached so far; from a button, the
/// path goes on into the art of its up state.
DisplayObject* objectAtPath(DisplayObject& from, std::string_view path);

}  // namespace rt
