// Reading the content pack's library file (docs/library-format.md) into
// symbol and sound definitions. Everything is checked before anything is kept:
// a pack either loads whole or stops with one error that names the file, the
// symbol and the field, so a publisher can find the mistake without a debugger.

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string_view>
#include <thread>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "platform/content/Library.h"

namespace rt {

namespace {

// Plain objects (a sorted map each): a document that keeps every object in
// the order written costs twice as much to read. Only labels need their order,
// and DocumentReader remembers it for them.
using Json = nlohmann::json;

const char* kLibraryFile = "library.json";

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

std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

std::string span(int first, int last) {
  return first == last ? "frame " + std::to_string(first)
                       : "frames " + std::to_string(first) + "-" + std::to_string(last);
}

std::string typeName(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "true/false";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "an integer";
    case Json::value_t::number_float: return "a number";
    case Json::value_t::string: return "text";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    default: return "something else";
  }
}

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

  bool start_object(std::size_t) override {
    const bool labels = !open_.empty() && open_.back().value->is_object() && key_ == "labels";
    Json* object = put(Json::object());
    open_.push_back({object, labels ? &order_[object->get_ptr<Json::object_t*>()] : nullptr});
    return true;
  }
  bool key(string_t& key) override {
    if (std::vector<std::string>* order = open_.back().order) order->push_back(key);
    key_ = std::move(key);
    return true;
  }
  bool end_object() override {
    open_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override {
    open_.push_back({put(Json::array()), nullptr});
    return true;
  }
  bool end_array() override {
    open_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
    error_ = error.what();
    return false;
  }

  Json document;
  KeyOrder order_;
  const std::string& error() const { return error_; }

 private:
  struct Open {
    Json* value;
    std::vector<std::string>* order;  ///< null unless a labels object
  };

  Json* put(Json value) {
    if (open_.empty()) {
      document = std::move(value);
      return &document;
    }
    Json& into = *open_.back().value;
    if (into.is_object()) {
      Json& slot = into[key_];
      slot = std::move(value);
      return &slot;
    }
    into.push_back(std::move(value));
    return &into.back();
  }

  // Only the innermost open value grows, so the pointers below it hold.
  std::vector<Open> open_;
  std::string key_;
  std::string error_;
};

// A library file this large is read on several threads (the shipped one is
// about 800 KB; the tests' small ones stay on one).
constexpr size_t kParallelFromBytes = size_t{256} * 1024;
constexpr size_t kMostThreads = 4;

/// Where the top-level "symbols" object's braces and each of its values lie
/// in the library text, found by the nesting scan.
struct Slices {
  struct Symbol {
    std::string name;
    size_t begin, end;
  };
  size_t open = std::string::npos, close = std::string::npos;
  std::vector<Symbol> symbols;
  bool usable() const { return open != std::string::npos && close != std::string::npos && close > open; }
};

class Parser {
 public:
  explicit Parser(std::string file) : file_(std::move(file)) {}
  /// A worker reading symbols for `main`: the same file, sounds and label
  /// order, its own symbols and references.
  explicit Parser(const Parser& main) : sounds(main.sounds), file_(main.file_), keyOrder_(main.keyOrder_) {}

  void parse(const std::string& source) {
    const bool large = source.size() >= kParallelFromBytes;
    Slices slices;
    checkJsonDepth(source, large ? &slices : nullptr);
    // A large library reads each symbol's text on its own, on a few threads:
    // reading, checking and freeing a symbol then all happen in parallel.
    // Any text that is not JSON is read again whole, for the message that
    // says where, so both ways report the same.
    if (large && slices.usable() && parseSliced(source, slices)) return;
    DocumentReader reader;
    if (!Json::sax_parse(source, &reader)) {
      std::string message = reader.error();
      // Keep the library's description ("parse error at line 3, column 7: ...") without its exception tag.
      if (auto tag = message.find("] "); message.rfind("[json.exception", 0) == 0 && tag != std::string::npos)
        message = message.substr(tag + 2);
      fail({}, "", "not valid JSON: " + message);
    }
    keyOrders_ = std::move(reader.order_);
    large_ = large;
    parseDocument(reader.document);
  }

  void parseDocument(const Json& doc) {
    keyOrder_ = &keyOrders_;
    const Where top{};
    if (!doc.is_object()) fail(top, "", "the library must be a JSON object, not " + typeName(doc));
    onlyFields(doc, top, {"format", "frameRate", "stage", "root", "sounds", "symbols", "comment"});

    const Json* format = member(doc, "format");
    if (!format)
      fail(top, "format", "missing (this build reads format " + std::to_string(Library::kFormatVersion) + ")");
    int version = integer(*format, top, "format");
    if (version != Library::kFormatVersion)
      fail(top, "format",
           "format " + std::to_string(version) + " is not supported (this build reads format " +
               std::to_string(Library::kFormatVersion) + ")");

    if (const Json* rate = member(doc, "frameRate")) frameRate = integerIn(*rate, top, "frameRate", 1, 1000);
    if (const Json* stage = member(doc, "stage")) {
      const Where at = top.inside("stage");
      object(*stage, top, "stage");
      onlyFields(*stage, at, {"width", "height", "comment"});
      if (const Json* w = member(*stage, "width")) stageWidth = integerIn(*w, at, "width", 1, 100000);
      if (const Json* h = member(*stage, "height")) stageHeight = integerIn(*h, at, "height", 1, 100000);
    }

    // Sounds first: recordings are checked against them while symbols are read.
    if (const Json* list = member(doc, "sounds")) {
      object(*list, top, "sounds");
      for (const auto& [name, value] : list->items()) parseSound(name, value);
    }

    const Json* list = member(doc, "symbols");
    if (!list) fail(top, "symbols", "missing (an object of symbol name to definition)");
    object(*list, top, "symbols");
    if (sliced_) {
      parseSlicedSymbols();
    } else {
      parseSymbols(*list, large_);
    }

    const Json* root = member(doc, "root");
    if (!root) fail(top, "root", "missing (the symbol the app starts with)");
    rootSymbol = text(*root, top, "root");
    if (!symbols.count(rootSymbol)) fail(top, "root", "unknown symbol " + inQuotes(rootSymbol));

    checkReferences();
    checkTrees();
  }

  std::map<std::string, SymbolDef> symbols;
  std::map<std::string, SoundDef> sounds;
  int frameRate = 24;
  int stageWidth = 750, stageHeight = 1334;
  std::string rootSymbol;

 private:
  [[noreturn]] void fail(const Where& where, const std::string& field, const std::string& problem) const {
    throw ContentError(file_, where.symbol,
                       field.empty() ? (where.prefix.empty() ? "" : where.prefix.substr(0, where.prefix.size() - 1))
                                     : where.field(field),
                       problem);
  }

  // --- typed access: every wrong type is an error naming the field ---

  /// The members of a labels object in the order the file wrote them (a key
  /// written twice counts where it first stood, with the value it last had).
  std::vector<std::pair<std::string, const Json*>> inWrittenOrder(const Json& obj) const {
    std::vector<std::pair<std::string, const Json*>> members;
    members.reserve(obj.size());
    auto order = keyOrder_->find(obj.get_ptr<const Json::object_t*>());
    if (order == keyOrder_->end()) {
      for (const auto& [key, value] : obj.items()) members.emplace_back(key, &value);
      return members;
    }
    std::set<std::string_view> seen;
    for (const std::string& key : order->second) {
      if (!seen.insert(key).second) continue;
      if (auto it = obj.find(key); it != obj.end()) members.emplace_back(key, &*it);
    }
    return members;
  }

  static const Json* member(const Json& obj, const char* key) {
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
  }

  void onlyFields(const Json& obj, const Where& where, std::initializer_list<const char*> allowed) const {
    for (const auto& [key, value] : obj.items()) {
      bool known = false;
      for (const char* a : allowed) known = known || key == a;
      if (!known) {
        std::string list;
        for (const char* a : allowed)
          if (std::strcmp(a, "comment") != 0) list += (list.empty() ? "" : ", ") + std::string(a);
        fail(where, key, "unknown field (expected one of: " + list + ")");
      }
    }
  }

  void object(const Json& v, const Where& where, const std::string& field) const {
    if (!v.is_object()) fail(where, field, "expected an object, found " + typeName(v));
  }

  void array(const Json& v, const Where& where, const std::string& field) const {
    if (!v.is_array()) fail(where, field, "expected an array, found " + typeName(v));
  }

  int integer(const Json& v, const Where& where, const std::string& field) const {
    if (!v.is_number_integer()) fail(where, field, "expected an integer, found " + typeName(v));
    if (v.is_number_unsigned() ? v.get<uint64_t>() > 1000000000u
                               : (v.get<int64_t>() > 1000000000 || v.get<int64_t>() < -1000000000))
      fail(where, field, "integer out of range");
    return static_cast<int>(v.get<int64_t>());
  }

  int integerIn(const Json& v, const Where& where, const std::string& field, int low, int high) const {
    int n = integer(v, where, field);
    if (n < low || n > high)
      fail(where, field, std::to_string(n) + " is outside " + std::to_string(low) + ".." + std::to_string(high));
    return n;
  }

  double number(const Json& v, const Where& where, const std::string& field) const {
    if (!v.is_number()) fail(where, field, "expected a number, found " + typeName(v));
    return v.get<double>();
  }

  double numberAtLeast(const Json& v, const Where& where, const std::string& field, double low, bool inclusive) const {
    double d = number(v, where, field);
    if (inclusive ? d < low : d <= low) {
      std::ostringstream o;
      o << "expected a number " << (inclusive ? "of at least " : "above ") << low << ", found " << d;
      fail(where, field, o.str());
    }
    return d;
  }

  bool boolean(const Json& v, const Where& where, const std::string& field) const {
    if (!v.is_boolean()) fail(where, field, "expected true or false, found " + typeName(v));
    return v.get<bool>();
  }

  std::string text(const Json& v, const Where& where, const std::string& field) const {
    if (!v.is_string()) fail(where, field, "expected text, found " + typeName(v));
    return v.get<std::string>();
  }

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

  Color colour(const Json& v, const Where& where, const std::string& field) const {
    std::string s = text(v, where, field);
    auto hex = [](char c) {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#';
    for (size_t i = 1; ok && i < s.size(); ++i) ok = hex(s[i]) >= 0;
    if (!ok) fail(where, field, inQuotes(s) + " is not a colour (\"#rrggbb\" or \"#rrggbbaa\")");
    auto byte = [&](size_t i) { return static_cast<uint32_t>(hex(s[i]) * 16 + hex(s[i + 1])); };
    Color c;
    c.rgb = (byte(1) << 16) | (byte(3) << 8) | byte(5);
    c.alpha = s.size() == 9 ? byte(7) / 255.0 : 1.0;
    return c;
  }

  /// A file of the pack: relative, and never able to reach outside the pack folder.
  std::string packFile(const Json& v, const Where& where, const std::string& field) const {
    std::string s = text(v, where, field);
    if (s.empty()) fail(where, field, "a file of the pack is needed, found \"\"");
    if (s.find('\0') != std::string::npos || s.find('\\') != std::string::npos)
      fail(where, field, inQuotes(s) + " is not a pack path (use '/' between folders)");
    std::filesystem::path p(s);
    if (p.is_absolute() || p.has_root_path()) fail(where, field, inQuotes(s) + " must be relative to the pack folder");
    for (const auto& part : p)
      if (part == "..") fail(where, field, inQuotes(s) + " may not leave the pack folder (\"..\")");
    return s;
  }

  // --- sounds ---

  void parseSound(const std::string& name, const Json& value) {
    const Where top{};
    const std::string at = "sounds." + name;
    if (name.empty()) fail(top, "sounds", "a sound needs a name (found \"\")");
    object(value, top, at);
    onlyFields(value, top.inside(at), {"file", "stream", "words", "comment"});
    SoundDef def;
    def.name = name;
    const Json* file = member(value, "file");
    if (!file) fail(top, at + ".file", "missing (the recording's file in the pack)");
    def.file = packFile(*file, top, at + ".file");
    if (const Json* stream = member(value, "stream")) def.stream = boolean(*stream, top, at + ".stream");
    if (const Json* words = member(value, "words"))
      def.words = readWordTimings(*words, [&](const std::string& field, const std::string& problem) {
        fail(top, at + ".words" + (field.empty() ? "" : "." + field), problem);
      });
    sounds[name] = std::move(def);
  }

  // --- symbols ---

  void parseTopSymbol(const std::string& name, const Json& value) {
    const Where at{name, ""};
    if (name.empty()) fail({}, "symbols", "a symbol needs a name (found \"\")");
    if (name.find('#') != std::string::npos)
      fail(at, "", "'#' is reserved for the symbols written inline in another symbol");
    parseSymbol(name, value, at);
  }

  /// Reads the library from its text without the symbols' values, then each
  /// symbol's value apart. Returns false, having read nothing, when any part
  /// is not JSON.
  bool parseSliced(const std::string& source, const Slices& slices) {
    // The name order a whole reading walks, the last of a name written twice winning.
    std::map<std::string, const Slices::Symbol*> byName;
    for (const Slices::Symbol& symbol : slices.symbols) byName[keyText(symbol.name)] = &symbol;
    pieces_.clear();
    for (const auto& [name, symbol] : byName) pieces_.push_back({name, symbol, {}});
    std::atomic<size_t> next{0};
    std::atomic<bool> notJson{false};
    runOnThreads([&](size_t) {
      for (size_t i; (i = next.fetch_add(1)) < pieces_.size() && !notJson.load();) {
        Piece& piece = pieces_[i];
        piece.reader = std::make_unique<DocumentReader>();
        if (!Json::sax_parse(source.begin() + static_cast<std::ptrdiff_t>(piece.slice->begin),
                             source.begin() + static_cast<std::ptrdiff_t>(piece.slice->end), piece.reader.get()))
          notJson.store(true);
      }
    });
    const std::string skeleton = source.substr(0, slices.open + 1) + source.substr(slices.close);
    DocumentReader reader;
    if (notJson.load() || !Json::sax_parse(skeleton, &reader)) {
      pieces_.clear();
      return false;
    }
    keyOrders_ = std::move(reader.order_);
    sliced_ = true;
    parseDocument(reader.document);
    return true;
  }

  /// Reads the symbols of parseSliced, each from its own document, on a few
  /// threads; each document is freed on the thread that read it.
  void parseSlicedSymbols() {
    std::vector<std::vector<Reference>> references(pieces_.size());
    std::vector<std::exception_ptr> errors(pieces_.size());
    std::atomic<size_t> next{0}, firstError{SIZE_MAX};
    std::vector<std::unique_ptr<Parser>> workers;
    for (size_t t = 0; t < threadCount(); ++t) workers.push_back(std::make_unique<Parser>(*this));
    runOnThreads([&](size_t t) {
      Parser& worker = *workers[t];
      for (size_t i; (i = next.fetch_add(1)) < pieces_.size();) {
        Piece& piece = pieces_[i];
        if (i < firstError.load()) {
          worker.references_out_ = &references[i];
          worker.keyOrder_ = &piece.reader->order_;
          try {
            worker.parseTopSymbol(piece.name, piece.reader->document);
          } catch (...) {
            errors[i] = std::current_exception();
            noteFailure(firstError, i);
          }
        }
        piece.reader.reset();
      }
    });
    pieces_.clear();
    finishOnThreads(workers, references, errors, firstError.load());
  }

  static size_t threadCount() { return std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kMostThreads); }

  /// Runs `work(t)` on threadCount() threads (this one is t = 0) and waits for all.
  template <class Work>
  static void runOnThreads(Work work) {
    std::vector<std::thread> running;
    for (size_t t = 1; t < threadCount(); ++t) running.emplace_back(work, t);
    work(0);
    for (std::thread& thread : running) thread.join();
  }

  /// Keeps `i` as the first item that failed when it comes before the one kept.
  static void noteFailure(std::atomic<size_t>& firstError, size_t i) {
    for (size_t seen = firstError.load(); i < seen && !firstError.compare_exchange_weak(seen, i);) {
    }
  }

  /// After the symbols were read on threads: the first failure in name order
  /// is thrown, else each worker's symbols and places and the references in
  /// item order become this parser's.
  void finishOnThreads(std::vector<std::unique_ptr<Parser>>& workers, std::vector<std::vector<Reference>>& references,
                       const std::vector<std::exception_ptr>& errors, size_t firstError) {
    if (firstError != SIZE_MAX) std::rethrow_exception(errors[firstError]);
    for (auto& worker : workers) {
      symbols.merge(worker->symbols);
      places_.merge(worker->places_);
    }
    for (auto& list : references)
      references_.insert(references_.end(), std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
  }

  /// Reads every symbol; a large library on a few threads. A symbol reads on
  /// its own (its inline symbols' names begin with its name), so the symbols,
  /// the references in their order and the first error reported are those of
  /// reading them one after another in name order.
  void parseSymbols(const Json& list, bool parallel) {
    std::vector<std::pair<const std::string*, const Json*>> items;
    items.reserve(list.size());
    for (auto it = list.begin(); it != list.end(); ++it) items.emplace_back(&it.key(), &it.value());
    if (!parallel || threadCount() <= 1 || items.size() < 2) {
      for (const auto& [name, value] : items) parseTopSymbol(*name, *value);
      return;
    }
    std::vector<std::vector<Reference>> references(items.size());
    std::vector<std::exception_ptr> errors(items.size());
    std::atomic<size_t> next{0}, firstError{SIZE_MAX};
    std::vector<std::unique_ptr<Parser>> workers;
    for (size_t t = 0; t < threadCount(); ++t) workers.push_back(std::make_unique<Parser>(*this));
    runOnThreads([&](size_t t) {
      Parser& worker = *workers[t];
      // Items are taken in order, so once one failed nothing later matters.
      for (size_t i; (i = next.fetch_add(1)) < items.size() && i < firstError.load();) {
        worker.references_out_ = &references[i];
        try {
          worker.parseTopSymbol(*items[i].first, *items[i].second);
        } catch (...) {
          errors[i] = std::current_exception();
          noteFailure(firstError, i);
        }
      }
    });
    finishOnThreads(workers, references, errors, firstError.load());
  }

  void parseSymbol(const std::string& name, const Json& value, const Where& at) {
    if (!value.is_object())
      fail(at, "", "a symbol definition must be an object with a \"kind\", found " + typeName(value));
    const Json* kindField = member(value, "kind");
    if (!kindField) fail(at, "kind", "missing (clip, button, text, shape, bitmap, radio or loader)");
    SymbolDef def;
    def.name = name;
    def.kind = choice<SymbolDef::Kind>(*kindField, at, "kind",
                                       {{"clip", SymbolDef::Kind::Clip},
                                        {"button", SymbolDef::Kind::Button},
                                        {"text", SymbolDef::Kind::Text},
                                        {"shape", SymbolDef::Kind::Shape},
                                        {"bitmap", SymbolDef::Kind::Bitmap},
                                        {"radio", SymbolDef::Kind::Radio},
                                        {"loader", SymbolDef::Kind::Loader}});
    switch (def.kind) {
      case SymbolDef::Kind::Clip: parseClip(def, value, at); break;
      case SymbolDef::Kind::Button: parseButton(def, value, at); break;
      case SymbolDef::Kind::Text: parseText(def, value, at); break;
      case SymbolDef::Kind::Shape: parseShape(def, value, at); break;
      case SymbolDef::Kind::Bitmap: parseBitmap(def, value, at); break;
      case SymbolDef::Kind::Radio: parseRadio(def, value, at); break;
      case SymbolDef::Kind::Loader: parseLoader(def, value, at); break;
    }
    symbols[name] = std::move(def);
    places_[name] = at;
  }

  /// A symbol named by text, or written inline (then named `inlineName`).
  std::string symbolRef(const Json& v, const std::string& owner, const std::string& inlineName, const Where& at,
                        const std::string& field) {
    if (v.is_string()) {
      std::string target = v.get<std::string>();
      if (target.empty()) fail(at, field, "a symbol name is needed, found \"\"");
      references_out_->push_back({owner, target, at, field});
      return target;
    }
    if (v.is_object()) {
      // Inline symbols are read by recursion: stop before it runs deeper than
      // any tree that could be built from them.
      if (inlineDepth_ + 1 >= Library::kMaxNesting) fail(outermostInline_, "", nestingProblem());
      if (inlineDepth_++ == 0) outermostInline_ = at.inside(field);
      parseSymbol(inlineName, v, at.inside(field));
      --inlineDepth_;
      references_out_->push_back({owner, inlineName, at, field});
      return inlineName;
    }
    fail(at, field, "expected a symbol name or an inline symbol object, found " + typeName(v));
  }

  void parseClip(SymbolDef& def, const Json& v, const Where& at) {
    onlyFields(v, at, {"kind", "frames", "labels", "children", "recording", "scriptFrames", "comment"});
    if (const Json* frames = member(v, "frames")) def.frames = integerIn(*frames, at, "frames", 1, 100000);

    if (const Json* labels = member(v, "labels")) {
      object(*labels, at, "labels");
      std::map<int, std::string> onFrame;
      for (const auto& [label, frameValue] : inWrittenOrder(*labels)) {
        const std::string field = "labels." + label;
        if (label.empty()) fail(at, "labels", "a label needs a name (found \"\")");
        int frame = integerIn(*frameValue, at, field, 1, def.frames);
        auto [it, fresh] = onFrame.emplace(frame, label);
        if (!fresh)
          fail(at, field,
               "frame " + std::to_string(frame) + " already carries the label " + inQuotes(it->second) +
                   " (a frame carries at most one)");
        def.labels.push_back({label, frame});
      }
    }

    if (const Json* children = member(v, "children")) {
      array(*children, at, "children");
      for (size_t i = 0; i < children->size(); ++i)
        def.placements.push_back(parsePlacement(def, (*children)[i], i, at));
      checkSiblings(def, at);
    }

    if (const Json* recording = member(v, "recording")) {
      const Where in = at.inside("recording");
      object(*recording, at, "recording");
      onlyFields(*recording, in, {"sound", "firstFrame", "comment"});
      const Json* sound = member(*recording, "sound");
      if (!sound) fail(in, "sound", "missing (the sound asset laid along the frames)");
      def.recording = text(*sound, in, "sound");
      if (!sounds.count(def.recording)) fail(in, "sound", "unknown sound " + inQuotes(def.recording));
      if (const Json* first = member(*recording, "firstFrame"))
        def.recordingFirstFrame = integerIn(*first, in, "firstFrame", 1, def.frames);
    }

    if (const Json* scripts = member(v, "scriptFrames")) {
      array(*scripts, at, "scriptFrames");
      for (size_t i = 0; i < scripts->size(); ++i) {
        const std::string field = "scriptFrames[" + std::to_string(i) + "]";
        int frame = integerIn((*scripts)[i], at, field, 1, def.frames);
        if (!def.scriptFrames.empty() && frame <= def.scriptFrames.back())
          fail(at, field,
               "frame " + std::to_string(frame) + " comes after frame " + std::to_string(def.scriptFrames.back()) +
                   " (script frames are listed once each, ascending)");
        def.scriptFrames.push_back(frame);
      }
    }
  }

  Placement parsePlacement(const SymbolDef& parent, const Json& v, size_t index, const Where& clipAt) {
    const std::string base = "children[" + std::to_string(index) + "]";
    const Where at = clipAt.inside(base);
    object(v, clipAt, base);
    onlyFields(v, at,
               {"name", "symbol", "frames", "x", "y", "scaleX", "scaleY", "alpha", "visible", "mask", "comment"});
    Placement p;
    p.firstFrame = 1;
    p.lastFrame = parent.frames;
    if (const Json* name = member(v, "name")) p.name = text(*name, at, "name");
    const Json* symbol = member(v, "symbol");
    if (!symbol) fail(at, "symbol", "missing (a symbol name or an inline symbol)");
    p.symbol = symbolRef(*symbol, parent.name, parent.name + "#" + std::to_string(index), at, "symbol");
    if (const Json* frames = member(v, "frames")) {
      if (!frames->is_array() || frames->size() != 2)
        fail(at, "frames",
             "expected [first, last], found " +
                 (frames->is_array() ? "an array of " + std::to_string(frames->size()) : typeName(*frames)));
      p.firstFrame = integer((*frames)[0], at, "frames[0]");
      p.lastFrame = integer((*frames)[1], at, "frames[1]");
      if (p.firstFrame < 1 || p.lastFrame > parent.frames || p.firstFrame > p.lastFrame)
        fail(at, "frames",
             "[" + std::to_string(p.firstFrame) + ", " + std::to_string(p.lastFrame) + "] is not a span inside 1.." +
                 std::to_string(parent.frames));
    }
    if (const Json* x = member(v, "x")) p.transform.x = number(*x, at, "x");
    if (const Json* y = member(v, "y")) p.transform.y = number(*y, at, "y");
    if (const Json* sx = member(v, "scaleX")) p.transform.scaleX = number(*sx, at, "scaleX");
    if (const Json* sy = member(v, "scaleY")) p.transform.scaleY = number(*sy, at, "scaleY");
    if (const Json* alpha = member(v, "alpha")) {
      p.alpha = number(*alpha, at, "alpha");
      if (p.alpha < 0 || p.alpha > 1) fail(at, "alpha", "opacity must lie in 0..1");
    }
    if (const Json* visible = member(v, "visible")) p.visible = boolean(*visible, at, "visible");
    if (const Json* mask = member(v, "mask")) {
      p.mask = text(*mask, at, "mask");
      if (p.mask.empty()) fail(at, "mask", "an instance name is needed, found \"\"");
    }
    return p;
  }

  /// Names must be unambiguous on every frame, and a mask must stand wherever its child does.
  void checkSiblings(const SymbolDef& def, const Where& at) const {
    const auto& ps = def.placements;
    for (size_t j = 0; j < ps.size(); ++j) {
      const Placement& p = ps[j];
      const std::string base = "children[" + std::to_string(j) + "]";
      if (!p.name.empty()) {
        for (size_t i = 0; i < j; ++i) {
          if (ps[i].name == p.name && ps[i].firstFrame <= p.lastFrame && p.firstFrame <= ps[i].lastFrame)
            fail(at, base + ".name",
                 "instance name " + inQuotes(p.name) + " already stands on " + span(ps[i].firstFrame, ps[i].lastFrame) +
                     " (children[" + std::to_string(i) + "]); a name must name one instance per frame");
        }
      }
      if (!p.mask.empty()) {
        if (p.mask == p.name) fail(at, base + ".mask", "an instance cannot mask itself");
        bool found = false;
        for (size_t i = 0; i < ps.size() && !found; ++i)
          found = i != j && ps[i].name == p.mask && ps[i].firstFrame <= p.firstFrame && ps[i].lastFrame >= p.lastFrame;
        if (!found)
          fail(at, base + ".mask",
               "no sibling named " + inQuotes(p.mask) + " stands on " + span(p.firstFrame, p.lastFrame));
      }
    }
  }

  void parseButton(SymbolDef& def, const Json& v, const Where& at) {
    onlyFields(v, at, {"kind", "up", "down", "hit", "comment"});
    const Json* up = member(v, "up");
    if (!up) fail(at, "up", "missing (the art of the button's up state)");
    def.upState = symbolRef(*up, def.name, def.name + "#up", at, "up");
    // Absent states show the up art, as the format promises.
    const Json* down = member(v, "down");
    def.downState = down ? symbolRef(*down, def.name, def.name + "#down", at, "down") : def.upState;
    const Json* hit = member(v, "hit");
    def.hitState = hit ? symbolRef(*hit, def.name, def.name + "#hit", at, "hit") : def.upState;
  }

  void parseFont(SymbolDef& def, const Json& v, const Where& at) {
    TextStyle& s = def.textStyle;
    if (const Json* font = member(v, "font")) {
      s.font = text(*font, at, "font");
      if (s.font.empty()) fail(at, "font", "a font family is needed, found \"\"");
    }
    if (const Json* size = member(v, "size")) s.size = numberAtLeast(*size, at, "size", 0, false);
    if (const Json* color = member(v, "color")) s.color = colour(*color, at, "color");
  }

  void parseText(SymbolDef& def, const Json& v, const Where& at) {
    onlyFields(v, at,
               {"kind", "width", "height", "text", "font", "size", "color", "align", "direction", "bold", "multiline",
                "lineSpacing", "input", "restrict", "maxChars", "comment"});
    def.boxWidth = 100;
    def.boxHeight = 30;
    if (const Json* w = member(v, "width")) def.boxWidth = numberAtLeast(*w, at, "width", 0, true);
    if (const Json* h = member(v, "height")) def.boxHeight = numberAtLeast(*h, at, "height", 0, true);
    if (const Json* t = member(v, "text")) def.text = text(*t, at, "text");
    parseFont(def, v, at);
    TextStyle& s = def.textStyle;
    if (const Json* align = member(v, "align"))
      s.align = choice<TextAlign>(
          *align, at, "align", {{"left", TextAlign::Left}, {"center", TextAlign::Center}, {"right", TextAlign::Right}});
    if (const Json* dir = member(v, "direction"))
      s.direction = choice<TextDirection>(*dir, at, "direction",
                                          {{"ltr", TextDirection::LeftToRight}, {"rtl", TextDirection::RightToLeft}});
    if (const Json* bold = member(v, "bold")) s.bold = boolean(*bold, at, "bold");
    if (const Json* multi = member(v, "multiline")) s.multiline = boolean(*multi, at, "multiline");
    if (const Json* spacing = member(v, "lineSpacing"))
      s.lineSpacing = numberAtLeast(*spacing, at, "lineSpacing", 0, false);
    if (const Json* input = member(v, "input")) def.input = boolean(*input, at, "input");
    if (const Json* restrict = member(v, "restrict")) def.restrict = text(*restrict, at, "restrict");
    if (const Json* maxChars = member(v, "maxChars")) def.maxChars = integerIn(*maxChars, at, "maxChars", 0, 1000000);
  }

  void parseShape(SymbolDef& def, const Json& v, const Where& at) {
    onlyFields(v, at, {"kind", "items", "comment"});
    const Json* items = member(v, "items");
    if (!items) fail(at, "items", "missing (the rectangles and ellipses of the shape)");
    array(*items, at, "items");
    for (size_t i = 0; i < items->size(); ++i) {
      const std::string base = "items[" + std::to_string(i) + "]";
      const Where in = at.inside(base);
      const Json& item = (*items)[i];
      object(item, at, base);
      onlyFields(item, in, {"type", "x", "y", "width", "height", "radius", "fill", "stroke", "strokeWidth", "comment"});
      ShapeItem s;
      const Json* type = member(item, "type");
      if (!type) fail(in, "type", "missing (\"rect\" or \"ellipse\")");
      s.kind = choice<ShapeItem::Kind>(*type, in, "type",
                                       {{"rect", ShapeItem::Kind::Rect}, {"ellipse", ShapeItem::Kind::Ellipse}});
      if (const Json* x = member(item, "x")) s.bounds.x = number(*x, in, "x");
      if (const Json* y = member(item, "y")) s.bounds.y = number(*y, in, "y");
      const Json* w = member(item, "width");
      const Json* h = member(item, "height");
      if (!w) fail(in, "width", "missing");
      if (!h) fail(in, "height", "missing");
      s.bounds.width = numberAtLeast(*w, in, "width", 0, true);
      s.bounds.height = numberAtLeast(*h, in, "height", 0, true);
      if (const Json* r = member(item, "radius")) {
        if (s.kind != ShapeItem::Kind::Rect) fail(in, "radius", "only a rect has rounded corners");
        s.cornerRadius = numberAtLeast(*r, in, "radius", 0, true);
      }
      if (const Json* fill = member(item, "fill")) s.fill = colour(*fill, in, "fill");
      if (const Json* stroke = member(item, "stroke")) {
        s.stroke = colour(*stroke, in, "stroke");
        s.strokeWidth = 1;  // a stroke named without a width is a hairline, not nothing
      }
      if (const Json* sw = member(item, "strokeWidth")) s.strokeWidth = numberAtLeast(*sw, in, "strokeWidth", 0, true);
      def.shapeItems.push_back(s);
    }
  }

  void parseBitmap(SymbolDef& def, const Json& v, const Where& at) {
    onlyFields(v, at, {"kind", "file", "width", "height", "comment"});
    const Json* file = member(v, "file");
    if (!file) fail(at, "file", "missing (a PNG of the pack)");
    def.file = packFile(*file, at, "file");
    const Json* w = member(v, "width");
    const Json* h = member(v, "height");
    if (!w) fail(at, "width", "missing (the drawn width)");
    if (!h) fail(at, "height", "missing (the drawn height)");
    def.boxWidth = numberAtLeast(*w, at, "width", 0, true);
    def.boxHeight = numberAtLeast(*h, at, "height", 0, true);
  }

  void parseRadio(SymbolDef& def, const Json& v, const Where& at) {
    onlyFields(v, at, {"kind", "label", "value", "selected", "font", "size", "color", "diameter", "comment"});
    if (const Json* label = member(v, "label")) def.radioLabel = text(*label, at, "label");
    if (const Json* value = member(v, "value")) def.radioValue = text(*value, at, "value");
    if (const Json* selected = member(v, "selected")) def.radioSelected = boolean(*selected, at, "selected");
    parseFont(def, v, at);
    if (const Json* d = member(v, "diameter")) def.radioDiameter = numberAtLeast(*d, at, "diameter", 0, false);
  }

  void parseLoader(SymbolDef& def, const Json& v, const Where& at) {
    onlyFields(v, at, {"kind", "width", "height", "comment"});
    const Json* w = member(v, "width");
    const Json* h = member(v, "height");
    if (!w) fail(at, "width", "missing (the box the image is drawn in)");
    if (!h) fail(at, "height", "missing (the box the image is drawn in)");
    def.boxWidth = numberAtLeast(*w, at, "width", 0, true);
    def.boxHeight = numberAtLeast(*h, at, "height", 0, true);
  }

  // --- whole-library checks ---

  static std::string nestingProblem() {
    const std::string most = std::to_string(Library::kMaxNesting);
    return "symbols are nested more than " + most + " levels deep from here (at most " + most +
           " levels of symbols inside symbols can be built)";
  }

  /// Refuses values nested too deep for the readers that walk them, before
  /// any of them does, naming the symbol (or the top-level field) that holds them.
  void checkJsonDepth(const std::string& source, Slices* slices = nullptr) const {
    std::vector<char> open;  // the brackets not closed yet
    std::string topKey, symbolKey;
    bool inString = false, escaped = false, isKey = false;
    size_t stringStart = 0, lineStart = 0;
    int line = 1;
    char last = 0;  // the last bracket or separator outside strings
    // Where each value of the top-level "symbols" object starts (its first
    // character after the colon) and ends (before the comma or brace after it).
    size_t valueStart = std::string::npos;
    auto inSymbols = [&] { return open.size() == 2 && topKey == "symbols" && open.back() == '{'; };
    auto endValue = [&](size_t at) {
      if (!slices || valueStart == std::string::npos) return;
      size_t end = at;
      while (end > valueStart && std::isspace(static_cast<unsigned char>(source[end - 1]))) --end;
      slices->symbols.push_back({symbolKey, valueStart, end});
      valueStart = std::string::npos;
    };
    for (size_t i = 0; i < source.size(); ++i) {
      const char c = source[i];
      if (slices && !inString && last == ':' && inSymbols() && valueStart == std::string::npos &&
          !std::isspace(static_cast<unsigned char>(c)))
        valueStart = i;
      if (inString) {
        if (escaped) {
          escaped = false;
        } else if (c == '\\') {
          escaped = true;
        } else if (c == '"') {
          inString = false;
          if (isKey && open.size() == 1) topKey = keyText(source.substr(stringStart, i - stringStart));
          if (isKey && open.size() == 2 && topKey == "symbols")
            symbolKey = keyText(source.substr(stringStart, i - stringStart));
        }
        continue;
      }
      switch (c) {
        case '\n':
          ++line;
          lineStart = i + 1;
          break;
        case '"':
          inString = true;
          stringStart = i + 1;
          isKey = !open.empty() && open.back() == '{' && (last == '{' || last == ',');
          break;
        case '{':
        case '[':
          if (slices && open.size() == 1 && topKey == "symbols" && c == '{') slices->open = i;
          open.push_back(c);
          last = c;
          if (open.size() > static_cast<size_t>(Library::kMaxJsonDepth)) {
            const bool inSymbol = topKey == "symbols" && !symbolKey.empty();
            throw ContentError(file_, inSymbol ? symbolKey : "", inSymbol ? "" : topKey,
                               "values nested more than " + std::to_string(Library::kMaxJsonDepth) + " deep at line " +
                                   std::to_string(line) + ", column " + std::to_string(i - lineStart + 1) +
                                   " (no pack needs that many)");
          }
          break;
        case '}':
        case ']':
          if (inSymbols()) {
            endValue(i);
            if (slices) slices->close = i;
          }
          if (!open.empty()) open.pop_back();
          if (open.size() < 2) symbolKey.clear();
          last = c;
          break;
        case ',':
          if (inSymbols()) endValue(i);
          last = c;
          break;
        case ':': last = c; break;
        default: break;
      }
    }
  }

  /// A key as written between its quotes, with its escapes read.
  static std::string keyText(const std::string& raw) {
    if (raw.find('\\') == std::string::npos) return raw;
    try {
      return Json::parse("\"" + raw + "\"").get<std::string>();
    } catch (const Json::exception&) {
      return raw;  // the reader proper reports what is wrong with it
    }
  }

  void checkReferences() const {
    for (const Reference& ref : references_)
      if (!symbols.count(ref.target)) fail(ref.where, ref.field, "unknown symbol " + inQuotes(ref.target));
  }

  /// What one instance of a symbol builds, from its parts'.
  struct Tree {
    int depth = 0;         ///< levels of symbols, counting itself
    uint64_t objects = 0;  ///< display objects on its fullest frame, at most kMaxInstances + 1
  };

  /// A symbol as the walk below sees it.
  struct Node {
    const std::string* name = nullptr;
    const SymbolDef* def = nullptr;
    std::vector<std::pair<const Reference*, size_t>> out;  ///< references and the nodes they name
    enum class Mark { Unseen, Open, Done } mark = Mark::Unseen;
    Tree tree;
  };

  /// A symbol on the path the walk stands on.
  struct Step {
    size_t node;
    size_t next = 0;  ///< the next of its references to follow
  };

  /// Walks the symbol graph once, depth first without recursion: a symbol that
  /// contains itself would be built without end, and a tree too deep or too
  /// large to build is refused here rather than exhausting the stack or the
  /// memory when it is first shown.
  void checkTrees() const {
    std::vector<Node> nodes;
    nodes.reserve(symbols.size());
    std::unordered_map<std::string_view, size_t> index;
    for (const auto& [name, def] : symbols) {
      index.emplace(name, nodes.size());
      Node& node = nodes.emplace_back();
      node.name = &name;
      node.def = &def;
    }
    for (const Reference& ref : references_) nodes[index.at(ref.from)].out.emplace_back(&ref, index.at(ref.target));

    std::vector<Step> trail;
    for (size_t start = 0; start < nodes.size(); ++start) {
      if (nodes[start].mark != Node::Mark::Unseen) continue;
      nodes[start].mark = Node::Mark::Open;
      trail.push_back({start});
      while (!trail.empty()) {
        Step& step = trail.back();
        Node& node = nodes[step.node];
        if (step.next < node.out.size()) {
          const auto [ref, target] = node.out[step.next++];
          if (nodes[target].mark == Node::Mark::Open) failCycle(*ref, trail, nodes);
          if (nodes[target].mark == Node::Mark::Unseen) {
            nodes[target].mark = Node::Mark::Open;
            trail.push_back({target});
          }
          continue;
        }
        node.tree = measure(node, nodes, index);
        node.mark = Node::Mark::Done;
        trail.pop_back();
      }
    }
  }

  [[noreturn]] void failCycle(const Reference& ref, const std::vector<Step>& trail,
                              const std::vector<Node>& nodes) const {
    std::string chain;
    bool inCycle = false;
    for (const Step& step : trail) {
      const std::string& name = *nodes[step.node].name;
      inCycle = inCycle || name == ref.target;
      if (inCycle) chain += inQuotes(name) + " -> ";
    }
    fail(ref.where, ref.field,
         "symbol " + inQuotes(ref.target) + " would contain itself (" + chain + inQuotes(ref.target) + ")");
  }

  /// The tree of `node` once the trees of everything it refers to are known.
  Tree measure(const Node& node, const std::vector<Node>& nodes,
               const std::unordered_map<std::string_view, size_t>& index) const {
    const SymbolDef& def = *node.def;
    Tree tree;
    const Reference* deepest = nullptr;
    for (const auto& [ref, target] : node.out) {
      const int depth = nodes[target].tree.depth;
      if (depth + 1 > tree.depth) {
        tree.depth = depth + 1;
        deepest = ref;
      }
    }
    tree.depth = std::max(tree.depth, 1);
    if (tree.depth > Library::kMaxNesting) fail(deepest->where, deepest->field, nestingProblem());

    // Counts are capped just past the bound, so sums of them never overflow.
    constexpr uint64_t kCap = Library::kMaxInstances + 1;
    auto objects = [&](const std::string& symbol) { return nodes[index.at(symbol)].tree.objects; };
    uint64_t built = 1;
    if (def.kind == SymbolDef::Kind::Button) {
      // Every state is built, and an absent one repeats the up art.
      built += objects(def.upState) + objects(def.downState) + objects(def.hitState);
    } else if (def.kind == SymbolDef::Kind::Clip) {
      built += fullestFrame(def, objects);
    }
    tree.objects = std::min(built, kCap);
    if (tree.objects > Library::kMaxInstances)
      fail(places_.at(*node.name), "",
           "an instance would build more than " + std::to_string(Library::kMaxInstances) +
               " display objects at once (every placement builds its symbol again, and a button's absent down "
               "and hit states each repeat its up art)");
    return tree;
  }

  /// The most objects the children of a clip build on any one of its frames.
  template <class Objects>
  static uint64_t fullestFrame(const SymbolDef& def, const Objects& objectsOf) {
    // A child enters at its first frame and leaves after its last; leaving
    // sorts first, as a frame removes children before it makes new ones.
    std::vector<std::pair<int64_t, int64_t>> changes;
    changes.reserve(def.placements.size() * 2);
    for (const Placement& p : def.placements) {
      const auto objects = static_cast<int64_t>(objectsOf(p.symbol));
      changes.emplace_back(p.firstFrame, objects);
      changes.emplace_back(int64_t(p.lastFrame) + 1, -objects);
    }
    std::sort(changes.begin(), changes.end());
    int64_t standing = 0, most = 0;
    for (const auto& [frame, change] : changes) {
      standing += change;
      most = std::max(most, standing);
    }
    return static_cast<uint64_t>(most);
  }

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
};

std::string libraryFileName(const std::filesystem::path& dir) {
  return dir.empty() ? std::string(kLibraryFile) : (dir / kLibraryFile).string();
}

}  // namespace

void Library::load(const std::filesystem::path& dir) {
  const std::string file = libraryFileName(dir);
  std::ifstream in(dir / kLibraryFile, std::ios::binary);
  if (!in.is_open())
    throw ContentError(file, "", "", std::string("cannot open the library file: ") + std::strerror(errno));
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw ContentError(file, "", "", "cannot read the library file");
  loadFromString(text.str(), dir);
}

void Library::loadFromString(const std::string& json, const std::filesystem::path& dir) {
  Parser parser(libraryFileName(dir));
  parser.parse(json);
  // Only a library that passed every check replaces what was loaded before.
  symbols_ = std::move(parser.symbols);
  sounds_ = std::move(parser.sounds);
  soundCache_.clear();
  recordingUsers_.clear();
  recordingUsersBuilt_ = false;
  frameRate_ = parser.frameRate;
  stageWidth_ = parser.stageWidth;
  stageHeight_ = parser.stageHeight;
  rootSymbol_ = std::move(parser.rootSymbol);
  dir_ = dir;
}

}  // namespace rt
