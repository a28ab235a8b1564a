#pragma once
// The scan of the library text before anything reads it (see
// LibraryJsonReader.h): the nesting bound every JSON reader of ours holds, and
// the cutting of a large library's symbols apart for reading them on threads.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt::library_json {

/// Where the top-level "symbols" object's braces and each of its values lie
/// in the library text.
struct Slices {
  struct Symbol {
    std::string name;  ///< its key, escapes read
    size_t begin, end;
  };
  size_t open = std::string::npos, close = std::string::npos;
  std::vector<Symbol> symbols;
  /// False when something between the braces is not as JSON writes an
  /// object's members (keys, colons, commas): the text is read whole then,
  /// and the reader says what is wrong.
  bool membersWellFormed = true;
  bool usable() const {
    return membersWellFormed && open != std::string::npos && close != std::string::npos && close > open;
  }
};

/// Refuses text nested deeper than Library::kMaxJsonDepth (by the bound every
/// JSON reader of ours counts, platform/storage/JsonDepth.h), before any
/// reader descends into it. The ContentError names the symbol that holds the
/// deep value, or else the top-level field, and its line and column.
void checkNesting(const std::string& source, const std::string& file);

/// Cuts the last top-level "symbols" object (the one a reader keeps) into its
/// members. Only the text between them is looked at: each value is for its
/// own reader to prove JSON, and the text around the object for the reader of
/// what is left when the object is taken out. Nothing is cut from text whose
/// nesting has not been checked.
Slices sliceSymbols(const std::string& source);

/// A key as written between its quotes, with its escapes read; nothing when
/// it is not the inside of a JSON string.
std::optional<std::string> keyText(std::string_view raw);

}  // namespace rt::library_json
