#pragma once
// The reader of the content pack's library file (docs/library-format.md), as
// the files of this room that read it share it; nothing outside them uses it.
//
//   LibraryJson.cpp         the document: its top-level fields and sounds, the
//                           typed access every field goes through, the symbols
//                           of a large library read on threads, Library::load
//   LibraryJsonSymbols.cpp  each kind of symbol
//   LibraryPrescan.cpp      the scan of the text before it is read: nesting
//                           bounded, a large library's symbols cut apart
//   LibraryChecks.cpp       what needs every symbol known: references, trees
//                           that can be built, the classes registered for them
//
// Everything is checked before anything is kept: a pack either loads whole or
// stops with one error that names the file, the symbol and the field, so a
// publisher can find the mistake without a debugger.

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/content/Library.h"
#include "platform/content/LibraryPrescan.h"

namespace rt::library_json {

// Plain objects (a sorted map each): a document that keeps every object in
// the order written costs twice as much to read. Only labels need their order,
// and DocumentReader remembers it for them.
using Json = nlohmann::json;

/// Where a value sits: the named symbol an author would look for, and the
/// path of fields inside it (inline symbols extend the path of their parent).
struct Where {
  std::string symbol;
  std::string prefix;
  std::string field(const std::string& name) const { return prefix + name; }
  Where inside(const std::string& name) const { return {symbol, prefix + name + "."}; }
};

/// A symbol reference to check once every symbol is known.
struct Reference {
  std::string from;    ///< the symbol definition that refers
  std::string target;  ///< the symbol it names
  Where where;
  std::string field;
};

/// The error every check throws: `field` inside `where`, or `where` itself
/// when `field` is empty.
[[noreturn]] void fail(const std::string& file, const Where& where, const std::string& field,
                       const std::string& problem);

std::string inQuotes(const std::string& text);

/// What a value is, in an author's words ("an integer", "text").
std::string typeName(const Json& v);

/// Why a tree of symbols nested past Library::kMaxNesting is refused.
std::string nestingProblem();

/// Builds the document from the JSON reader's events, value by value in
/// place, and keeps the order in which the keys of every object under a
/// "labels" key were written. Objects are keyed by their map, which stays
/// where it is when the value holding it moves (an array growing).
// The base declares its moves noexcept, which the check reads as this class's
// promise; a reader is made where it reads and never moved.
class DocumentReader : public nlohmann::json_sax<Json> {  // NOLINT(bugprone-exception-escape)
 public:
  using KeyOrder = std::unordered_map<const Json::object_t*, std::vector<std::string>>;

  bool null() override { return put(Json(nullptr)) != nullptr; }
  bool boolean(bool value) override { return put(Json(value)) != nullptr; }
  bool number_integer(number_integer_t value) override { return put(Json(value)) != nullptr; }
  bool number_unsigned(number_unsigned_t value) override { return put(Json(value)) != nullptr; }
  bool number_float(number_float_t value, const string_t&) override { return put(Json(value)) != nullptr; }
  bool string(string_t& value) override { return put(Json(std::move(value))) != nullptr; }
  bool binary(binary_t& value) override { return put(Json::binary(std::move(value))) != nullptr; }
  bool start_object(std::size_t) override;
  bool key(string_t& key) override;
  bool end_object() override;
  bool start_array(std::size_t) override;
  bool end_array() override;
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override;

  Json document;
  KeyOrder order_;
  const std::string& error() const { return error_; }

 private:
  struct Open {
    Json* value;
    std::vector<std::string>* order;  ///< null unless a labels object
  };

  Json* put(Json value);

  // Only the innermost open value grows, so the pointers below it hold.
  std::vector<Open> open_;
  std::string key_;
  std::string error_;
};

/// Reads the library text into symbol and sound definitions, or throws the
/// first ContentError. Copies of it read a large library's symbols on threads.
class Reader {
 public:
  explicit Reader(std::string file) : file_(std::move(file)) {}
  /// A worker reading symbols for `main`: the same file, sounds and label
  /// order, its own symbols and references.
  explicit Reader(const Reader& main) : sounds(main.sounds), file_(main.file_), keyOrder_(main.keyOrder_) {}

  void parse(const std::string& source);
  /// For reading the symbols one at a time: the nesting checked, the symbols
  /// cut apart into `slices`, and everything else read and checked (the root
  /// only named, not looked up). False, having read nothing, when the text
  /// cannot be cut so: parse() reads it whole and says what is wrong.
  bool parseHead(const std::string& source, Slices& slices);
  /// Reads the top-level symbol `name` from its own text into `symbols`, with
  /// its inline symbols; throws the ContentError a whole reading would.
  void parseOne(const std::string& name, std::string_view text);
  /// While set, parse() gives up between symbols by throwing Cancelled.
  void setCancel(const std::atomic<bool>* cancel) { cancel_ = cancel; }
  struct Cancelled {};
  const std::string& fileName() const { return file_; }
  /// Lets go of everything read but the symbols (on the thread that read them).
  void keepOnlySymbols();

  std::map<std::string, SymbolDef> symbols;
  std::map<std::string, SoundDef> sounds;
  int frameRate = 24;
  int stageWidth = 750, stageHeight = 1334;
  std::string rootSymbol;

 private:
  // --- the document (LibraryJson.cpp) ---

  void parseDocument(const Json& doc);
  /// Everything of the document but its symbols and whether the root exists.
  void parseHeadOf(const Json& doc);
  bool cancelled() const { return cancel_ && cancel_->load(); }
  void stopIfCancelled() const {
    if (cancelled()) throw Cancelled{};
  }
  /// A library must name its root.
  void requireRoot() const;
  void parseSound(const std::string& name, const Json& value);
  void parseTopSymbol(const std::string& name, const Json& value);

  // --- typed access: every wrong type is an error naming the field (LibraryJson.cpp) ---

  [[noreturn]] void fail(const Where& where, const std::string& field, const std::string& problem) const {
    library_json::fail(file_, where, field, problem);
  }
  /// The members of a labels object in the order the file wrote them (a key
  /// written twice counts where it first stood, with the value it last had).
  std::vector<std::pair<std::string, const Json*>> inWrittenOrder(const Json& obj) const;
  static const Json* member(const Json& obj, const char* key);
  void onlyFields(const Json& obj, const Where& where, std::initializer_list<const char*> allowed) const;
  void object(const Json& v, const Where& where, const std::string& field) const;
  void array(const Json& v, const Where& where, const std::string& field) const;
  int integer(const Json& v, const Where& where, const std::string& field) const;
  int integerIn(const Json& v, const Where& where, const std::string& field, int low, int high) const;
  double number(const Json& v, const Where& where, const std::string& field) const;
  double numberAtLeast(const Json& v, const Where& where, const std::string& field, double low, bool inclusive) const;
  bool boolean(const Json& v, const Where& where, const std::string& field) const;
  std::string text(const Json& v, const Where& where, const std::string& field) const;
  template <class E>
  E choice(const Json& v, const Where& where, const std::string& field,
           std::initializer_list<std::pair<const char*, E>> options) const {
    std::string word = text(v, where, field);
    std::string list;
    for (const auto& [name, value] : options) {
      if (word == name) return value;
      list += (list.empty() ? "" : ", ") + inQuotes(name);
    }
    fail(where, field, inQuotes(word) + " is not one of " + list);
  }
  Color colour(const Json& v, const Where& where, const std::string& field) const;
  /// A file of the pack: relative, and never able to reach outside the pack folder.
  std::string packFile(const Json& v, const Where& where, const std::string& field) const;

  // --- a large library's symbols on threads (LibraryJson.cpp) ---

  /// Reads the library from its text without the symbols' values, then each
  /// symbol's value apart. Returns false, having read nothing, when any part
  /// is not JSON.
  bool parseSliced(const std::string& source, const Slices& slices);
  /// Reads the symbols of parseSliced, each from its own document, on a few
  /// threads; each document is freed on the thread that read it.
  void parseSlicedSymbols();
  /// Reads every symbol; a large library on a few threads. A symbol reads on
  /// its own (its inline symbols' names begin with its name), so the symbols,
  /// the references in their order and the first error reported are those of
  /// reading them one after another in name order.
  void parseSymbols(const Json& list, bool parallel);
  /// After the symbols were read on threads: the first failure in name order
  /// is thrown, else each worker's symbols and places and the references in
  /// item order become this reader's.
  void finishOnThreads(std::vector<std::unique_ptr<Reader>>& workers, std::vector<std::vector<Reference>>& references,
                       const std::vector<std::exception_ptr>& errors, size_t firstError);

  // --- each kind of symbol (LibraryJsonSymbols.cpp) ---

  void parseSymbol(const std::string& name, const Json& value, const Where& at);
  /// A symbol named by text, or written inline (then named `inlineName`).
  std::string symbolRef(const Json& v, const std::string& owner, const std::string& inlineName, const Where& at,
                        const std::string& field);
  void parseClip(SymbolDef& def, const Json& v, const Where& at);
  Placement parsePlacement(const SymbolDef& parent, const Json& v, size_t index, const Where& clipAt);
  /// Names must be unambiguous on every frame, and a mask must stand wherever its child does.
  void checkSiblings(const SymbolDef& def, const Where& at) const;
  void parseButton(SymbolDef& def, const Json& v, const Where& at);
  void parseFont(SymbolDef& def, const Json& v, const Where& at);
  void parseText(SymbolDef& def, const Json& v, const Where& at);
  void parseShape(SymbolDef& def, const Json& v, const Where& at);
  void parseBitmap(SymbolDef& def, const Json& v, const Where& at);
  void parseRadio(SymbolDef& def, const Json& v, const Where& at);
  void parseLoader(SymbolDef& def, const Json& v, const Where& at);

  struct Piece {
    std::string name;
    const Slices::Symbol* slice;
    std::unique_ptr<DocumentReader> reader;
  };
  std::vector<Piece> pieces_;
  bool sliced_ = false;
  bool large_ = false;
  std::string file_;
  DocumentReader::KeyOrder keyOrders_;
  const DocumentReader::KeyOrder* keyOrder_ = &keyOrders_;
  std::vector<Reference> references_;
  std::vector<Reference>* references_out_ = &references_;
  /// Where each symbol was written: inline ones inside the named symbol that holds them.
  std::map<std::string, Where> places_;
  int inlineDepth_ = 0;
  Where outermostInline_;
  const std::atomic<bool>* cancel_ = nullptr;
  bool hasRoot_ = false;
};

}  // namespace rt::library_json
