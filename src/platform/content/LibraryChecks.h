#pragma once
// The checks of the library that need every symbol known (see
// LibraryJsonReader.h). Each throws the first ContentError it finds.

#include <map>
#include <string>
#include <vector>

#include "platform/content/LibraryJsonReader.h"

namespace rt::library_json {

/// What reading the symbols gave the checks.
struct ReadSymbols {
  const std::string& file;
  const std::map<std::string, SymbolDef>& symbols;
  /// Every symbol a definition names, in the order read.
  const std::vector<Reference>& references;
  /// Where each symbol was written (a symbol missing here is named by itself).
  const std::map<std::string, Where>& places;
};

/// Every symbol named exists.
void checkReferences(const ReadSymbols& read);

/// No symbol contains itself, and every instance can be built: at most
/// Library::kMaxNesting levels of symbols deep and Library::kMaxInstances
/// display objects on any frame. Runs after checkReferences.
void checkTrees(const ReadSymbols& read);

/// A class registered for a symbol can be built as the symbol's kind: a
/// button symbol needs a class derived from Button, and would otherwise be
/// built unconfigured. Classes whose factories are typed only as making a
/// DisplayObject are not known until made, and are not checked.
void checkClassKinds(const ReadSymbols& read, const ClassRegistry& registry);

}  // namespace rt::library_json
