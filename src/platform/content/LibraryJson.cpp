// Reading the library file into the library: the document, its top-level
// fields and sounds, the typed access every field goes through, and a large
// library's symbols read on threads. The files beside this one are named in
// LibraryJsonReader.h.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>
#include <thread>

#include "platform/content/LibraryChecks.h"
#include "platform/content/LibraryJsonReader.h"
#include "platform/content/LibraryPrescan.h"

namespace rt {

namespace library_json {

void fail(const std::string& file, const Where& where, const std::string& field, const std::string& problem) {
  throw ContentError(file, where.symbol,
                     field.empty() ? (where.prefix.empty() ? "" : where.prefix.substr(0, where.prefix.size() - 1))
                                   : where.field(field),
                     problem);
}

std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

std::string nestingProblem() {
  const std::string most = std::to_string(Library::kMaxNesting);
  return "symbols are nested more than " + most + " levels deep from here (at most " + most +
         " levels of symbols inside symbols can be built)";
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

namespace {

const char* kLibraryFile = "library.json";

std::string libraryFileName(const std::filesystem::path& dir) {
  return dir.empty() ? std::string(kLibraryFile) : (dir / kLibraryFile).string();
}

// A library file this large is read on several threads (the shipped one is
// about 800 KB; the tests' small ones stay on one).
constexpr size_t kParallelFromBytes = size_t{256} * 1024;
constexpr size_t kMostThreads = 4;

size_t threadCount() { return std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kMostThreads); }

/// Runs `work(t)` on threadCount() threads (this one is t = 0) and waits for all.
template <class Work>
void runOnThreads(Work work) {
  std::vector<std::thread> running;
  for (size_t t = 1; t < threadCount(); ++t) running.emplace_back(work, t);
  work(0);
  for (std::thread& thread : running) thread.join();
}

/// Keeps `i` as the first item that failed when it comes before the one kept.
void noteFailure(std::atomic<size_t>& firstError, size_t i) {
  for (size_t seen = firstError.load(); i < seen && !firstError.compare_exchange_weak(seen, i);) {
  }
}

}  // namespace

// --- the document ---

bool DocumentReader::start_object(std::size_t) {
  const bool labels = !open_.empty() && open_.back().value->is_object() && key_ == "labels";
  Json* object = put(Json::object());
  open_.push_back({object, labels ? &order_[object->get_ptr<Json::object_t*>()] : nullptr});
  return true;
}

bool DocumentReader::key(string_t& key) {
  if (std::vector<std::string>* order = open_.back().order) order->push_back(key);
  key_ = std::move(key);
  return true;
}

bool DocumentReader::end_object() {
  open_.pop_back();
  return true;
}

bool DocumentReader::start_array(std::size_t) {
  open_.push_back({put(Json::array()), nullptr});
  return true;
}

bool DocumentReader::end_array() {
  open_.pop_back();
  return true;
}

bool DocumentReader::parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
  error_ = error.what();
  return false;
}

Json* DocumentReader::put(Json value) {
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

void Reader::parse(const std::string& source) {
  const bool large = source.size() >= kParallelFromBytes;
  checkNesting(source, file_);
  // A large library reads each symbol's text on its own, on a few threads:
  // reading, checking and freeing a symbol then all happen in parallel.
  // Any text that is not JSON is read again whole, for the message that
  // says where, so both ways report the same.
  if (large) {
    const Slices slices = sliceSymbols(source);
    if (slices.usable() && parseSliced(source, slices)) return;
  }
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

void Reader::parseDocument(const Json& doc) {
  parseHeadOf(doc);
  const Where top{};
  const Json* list = member(doc, "symbols");
  if (sliced_) {
    parseSlicedSymbols();
  } else {
    parseSymbols(*list, large_);
  }
  requireRoot();
  if (!symbols.count(rootSymbol)) fail(top, "root", "unknown symbol " + inQuotes(rootSymbol));

  stopIfCancelled();
  const ReadSymbols read{file_, symbols, references_, places_};
  checkReferences(read);
  checkTrees(read);
  checkClassKinds(read, ClassRegistry::instance());
}

void Reader::parseHeadOf(const Json& doc) {
  keyOrder_ = &keyOrders_;
  const Where top{};
  if (!doc.is_object()) fail(top, "", "the library must be a JSON object, not " + typeName(doc));
  onlyFields(doc, top, {"format", "frameRate", "stage", "root", "sounds", "symbols", "comment"});

  const Json* format = member(doc, "format");
  if (!format) fail(top, "format", "missing (this build reads format " + std::to_string(Library::kFormatVersion) + ")");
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

  // Whether it is there is told after the symbols are read, as a wrong
  // symbol has always been reported first.
  hasRoot_ = false;
  if (const Json* root = member(doc, "root")) {
    rootSymbol = text(*root, top, "root");
    hasRoot_ = true;
  }
}

void Reader::requireRoot() const {
  if (!hasRoot_) fail({}, "root", "missing (the symbol the app starts with)");
}

void Reader::keepOnlySymbols() {
  sounds.clear();
  pieces_.clear();
  keyOrders_.clear();
  references_.clear();
  references_.shrink_to_fit();
  places_.clear();
}

bool Reader::parseHead(const std::string& source, Slices& slices) {
  checkNesting(source, file_);
  slices = sliceSymbols(source);
  if (!slices.usable()) return false;
  const std::string skeleton = source.substr(0, slices.open + 1) + source.substr(slices.close);
  DocumentReader reader;
  if (!Json::sax_parse(skeleton, &reader)) return false;
  keyOrders_ = std::move(reader.order_);
  parseHeadOf(reader.document);
  requireRoot();
  return true;
}

void Reader::parseOne(const std::string& name, std::string_view text) {
  DocumentReader reader;
  if (!Json::sax_parse(text.begin(), text.end(), &reader)) fail({name, ""}, "", "not valid JSON");
  keyOrder_ = &reader.order_;
  parseTopSymbol(name, reader.document);
  keyOrder_ = &keyOrders_;
}

// --- sounds ---

void Reader::parseSound(const std::string& name, const Json& value) {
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

void Reader::parseTopSymbol(const std::string& name, const Json& value) {
  const Where at{name, ""};
  if (name.empty()) fail({}, "symbols", "a symbol needs a name (found \"\")");
  if (name.find('#') != std::string::npos)
    fail(at, "", "'#' is reserved for the symbols written inline in another symbol");
  parseSymbol(name, value, at);
}

// --- typed access ---

std::vector<std::pair<std::string, const Json*>> Reader::inWrittenOrder(const Json& obj) const {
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

const Json* Reader::member(const Json& obj, const char* key) {
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

void Reader::onlyFields(const Json& obj, const Where& where, std::initializer_list<const char*> allowed) const {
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

void Reader::object(const Json& v, const Where& where, const std::string& field) const {
  if (!v.is_object()) fail(where, field, "expected an object, found " + typeName(v));
}

void Reader::array(const Json& v, const Where& where, const std::string& field) const {
  if (!v.is_array()) fail(where, field, "expected an array, found " + typeName(v));
}

int Reader::integer(const Json& v, const Where& where, const std::string& field) const {
  if (!v.is_number_integer()) fail(where, field, "expected an integer, found " + typeName(v));
  if (v.is_number_unsigned() ? v.get<uint64_t>() > 1000000000u
                             : (v.get<int64_t>() > 1000000000 || v.get<int64_t>() < -1000000000))
    fail(where, field, "integer out of range");
  return static_cast<int>(v.get<int64_t>());
}

int Reader::integerIn(const Json& v, const Where& where, const std::string& field, int low, int high) const {
  int n = integer(v, where, field);
  if (n < low || n > high)
    fail(where, field, std::to_string(n) + " is outside " + std::to_string(low) + ".." + std::to_string(high));
  return n;
}

double Reader::number(const Json& v, const Where& where, const std::string& field) const {
  if (!v.is_number()) fail(where, field, "expected a number, found " + typeName(v));
  return v.get<double>();
}

double Reader::numberAtLeast(const Json& v, const Where& where, const std::string& field, double low,
                             bool inclusive) const {
  double d = number(v, where, field);
  if (inclusive ? d < low : d <= low) {
    std::ostringstream o;
    o << "expected a number " << (inclusive ? "of at least " : "above ") << low << ", found " << d;
    fail(where, field, o.str());
  }
  return d;
}

bool Reader::boolean(const Json& v, const Where& where, const std::string& field) const {
  if (!v.is_boolean()) fail(where, field, "expected true or false, found " + typeName(v));
  return v.get<bool>();
}

std::string Reader::text(const Json& v, const Where& where, const std::string& field) const {
  if (!v.is_string()) fail(where, field, "expected text, found " + typeName(v));
  return v.get<std::string>();
}

Color Reader::colour(const Json& v, const Where& where, const std::string& field) const {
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

std::string Reader::packFile(const Json& v, const Where& where, const std::string& field) const {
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

// --- a large library's symbols on threads ---

bool Reader::parseSliced(const std::string& source, const Slices& slices) {
  // The name order a whole reading walks, the last of a name written twice winning.
  std::map<std::string, const Slices::Symbol*> byName;
  for (const Slices::Symbol& symbol : slices.symbols) byName[symbol.name] = &symbol;
  pieces_.clear();
  for (const auto& [name, symbol] : byName) pieces_.push_back({name, symbol, {}});
  std::atomic<size_t> next{0};
  std::atomic<bool> notJson{false};
  runOnThreads([&](size_t) {
    for (size_t i; (i = next.fetch_add(1)) < pieces_.size() && !notJson.load() && !cancelled();) {
      Piece& piece = pieces_[i];
      piece.reader = std::make_unique<DocumentReader>();
      if (!Json::sax_parse(source.begin() + static_cast<std::ptrdiff_t>(piece.slice->begin),
                           source.begin() + static_cast<std::ptrdiff_t>(piece.slice->end), piece.reader.get()))
        notJson.store(true);
    }
  });
  stopIfCancelled();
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

void Reader::parseSlicedSymbols() {
  std::vector<std::vector<Reference>> references(pieces_.size());
  std::vector<std::exception_ptr> errors(pieces_.size());
  std::atomic<size_t> next{0}, firstError{SIZE_MAX};
  std::vector<std::unique_ptr<Reader>> workers;
  for (size_t t = 0; t < threadCount(); ++t) workers.push_back(std::make_unique<Reader>(*this));
  runOnThreads([&](size_t t) {
    Reader& worker = *workers[t];
    for (size_t i; (i = next.fetch_add(1)) < pieces_.size();) {
      Piece& piece = pieces_[i];
      if (i < firstError.load() && !cancelled()) {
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
  stopIfCancelled();
  finishOnThreads(workers, references, errors, firstError.load());
}

void Reader::finishOnThreads(std::vector<std::unique_ptr<Reader>>& workers,
                             std::vector<std::vector<Reference>>& references,
                             const std::vector<std::exception_ptr>& errors, size_t firstError) {
  if (firstError != SIZE_MAX) std::rethrow_exception(errors[firstError]);
  for (auto& worker : workers) {
    symbols.merge(worker->symbols);
    places_.merge(worker->places_);
  }
  for (auto& list : references)
    references_.insert(references_.end(), std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
}

void Reader::parseSymbols(const Json& list, bool parallel) {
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
  std::vector<std::unique_ptr<Reader>> workers;
  for (size_t t = 0; t < threadCount(); ++t) workers.push_back(std::make_unique<Reader>(*this));
  runOnThreads([&](size_t t) {
    Reader& worker = *workers[t];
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

}  // namespace library_json

using library_json::kLibraryFile;
using library_json::libraryFileName;

namespace {

std::string readLibraryFile(const std::filesystem::path& dir) {
  const std::string file = libraryFileName(dir);
  std::ifstream in(dir / kLibraryFile, std::ios::binary);
  if (!in.is_open())
    throw ContentError(file, "", "", std::string("cannot open the library file: ") + std::strerror(errno));
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw ContentError(file, "", "", "cannot read the library file");
  return std::move(text).str();
}

}  // namespace

void Library::load(const std::filesystem::path& dir) { loadFromString(readLibraryFile(dir), dir); }

// --- reading on demand ---

/// The library text kept for reading symbols as they are asked for, and the
/// whole reading that checks everything once the app has started.
struct Library::OnDemand {
  explicit OnDemand(const std::string& file) : head(file) {}
  ~OnDemand() {
    cancel.store(true);
    if (rest.joinable()) rest.join();
  }
  OnDemand(const OnDemand&) = delete;
  OnDemand& operator=(const OnDemand&) = delete;

  std::shared_ptr<const std::string> source;
  library_json::Slices slices;
  std::unordered_map<std::string, const library_json::Slices::Symbol*> byName;
  /// Reads each symbol asked for, with the sounds and top-level fields read.
  library_json::Reader head;
  /// Top-level symbols read, or found not to read (the whole reading says why).
  std::set<std::string> tried;

  std::thread rest;
  std::atomic<bool> cancel{false};
  std::unique_ptr<library_json::Reader> whole;
  std::string error;
};

Library::Library() = default;
Library::~Library() = default;
Library::Library(Library&&) noexcept = default;
Library& Library::operator=(Library&&) noexcept = default;

void Library::loadStartingWith(const std::filesystem::path& dir) { loadStartingWithString(readLibraryFile(dir), dir); }

void Library::loadStartingWithString(std::string json, const std::filesystem::path& dir) {
  auto reading = std::make_unique<OnDemand>(libraryFileName(dir));
  if (!reading->head.parseHead(json, reading->slices)) {
    loadFromString(json, dir);
    return;
  }
  // The last of a name written twice wins, as in a whole reading.
  for (const library_json::Slices::Symbol& symbol : reading->slices.symbols) reading->byName[symbol.name] = &symbol;
  const std::string root = reading->head.rootSymbol;
  if (!reading->byName.count(root))
    library_json::fail(libraryFileName(dir), {}, "root", "unknown symbol " + library_json::inQuotes(root));
  reading->source = std::make_shared<const std::string>(std::move(json));

  stopReadingOnDemand();
  symbols_.clear();
  symbolsRead_ = 0;
  readError_.clear();
  sounds_ = reading->head.sounds;
  soundCache_.clear();
  recordingUsers_.clear();
  recordingUsersBuilt_ = false;
  frameRate_ = reading->head.frameRate;
  stageWidth_ = reading->head.stageWidth;
  stageHeight_ = reading->head.stageHeight;
  rootSymbol_ = root;
  dir_ = dir;
  onDemand_ = std::move(reading);
  // What the first frame builds must read, and be buildable, before the app
  // starts: the whole reading tells what is wrong with it.
  if (!readOnDemand(rootSymbol_)) {
    const std::shared_ptr<const std::string> source = onDemand_->source;
    loadFromString(*source, dir);
  }
}

bool Library::readOnDemand(const std::string& name) const {
  OnDemand& reading = *onDemand_;
  // The first frame of `name`, down to the leaves: every symbol read, and no
  // symbol inside itself, too deep or building too much (a whole reading
  // checks every frame of every symbol; these are the frames built now).
  struct Walk {
    const Library& library;
    OnDemand& reading;
    std::map<std::string, uint64_t> built;  // display objects an instance builds, once known
    std::set<std::string> open;
    std::vector<std::string> added;
    bool ok = true;

    const SymbolDef* read(const std::string& symbol) {
      const std::string top = symbol.substr(0, symbol.find('#'));
      if (reading.tried.insert(top).second) {
        auto slice = reading.byName.find(top);
        if (slice == reading.byName.end()) return nullptr;
        try {
          const auto& text = *reading.source;
          reading.head.parseOne(
              top, std::string_view(text).substr(slice->second->begin, slice->second->end - slice->second->begin));
          const std::vector<library_json::Reference> references;
          const std::map<std::string, library_json::Where> places;
          library_json::checkClassKinds({reading.head.fileName(), reading.head.symbols, references, places},
                                        ClassRegistry::instance());
        } catch (const ContentError&) {
          reading.head.symbols.clear();
          return nullptr;
        }
        library.symbolsRead_ += reading.head.symbols.size();
        for (const auto& [read, def] : reading.head.symbols) added.push_back(read);
        library.symbols_.merge(reading.head.symbols);
        reading.head.symbols.clear();
      }
      auto it = library.symbols_.find(symbol);
      return it == library.symbols_.end() ? nullptr : &it->second;
    }

    uint64_t visit(const std::string& symbol, int depth) {
      if (!ok) return 0;
      if (auto known = built.find(symbol); known != built.end()) return known->second;
      const SymbolDef* def = read(symbol);
      if (!def || depth > Library::kMaxNesting || !open.insert(symbol).second) {
        ok = false;
        return 0;
      }
      uint64_t count = 1;
      auto add = [&](const std::string& child) {
        if (!child.empty()) count += visit(child, depth + 1);
      };
      switch (def->kind) {
        case SymbolDef::Kind::Clip:
          for (const Placement& p : def->placements)
            if (p.firstFrame <= 1 && p.lastFrame >= 1) add(p.symbol);
          break;
        case SymbolDef::Kind::Button:
          add(def->upState);
          add(def->downState);
          add(def->hitState);
          break;
        default: break;
      }
      open.erase(symbol);
      if (count > Library::kMaxInstances) ok = false;
      built[symbol] = count;
      return count;
    }
  };
  Walk walk{*this, reading, {}, {}, {}};
  walk.visit(name, 1);
  // What cannot be built is not handed out: it stays unknown until the whole
  // reading names the mistake.
  if (!walk.ok)
    for (const std::string& read : walk.added) symbols_.erase(read);
  return walk.ok;
}

void Library::readRest(std::function<void()> finished) {
  if (!onDemand_ || onDemand_->rest.joinable()) {
    if (!onDemand_ && finished) finished();
    return;
  }
  OnDemand& reading = *onDemand_;
  reading.rest = std::thread([&reading, finished = std::move(finished)] {
    auto whole = std::make_unique<library_json::Reader>(reading.head.fileName());
    whole->setCancel(&reading.cancel);
    try {
      whole->parse(*reading.source);
      whole->keepOnlySymbols();
      reading.whole = std::move(whole);
    } catch (const library_json::Reader::Cancelled&) {
      return;
    } catch (const ContentError& error) {
      reading.error = error.what();
    } catch (const std::exception& error) {
      reading.error = reading.head.fileName() + ": " + error.what();
    }
    if (finished) finished();
  });
}

std::string Library::finishReading() {
  if (!onDemand_) return readError_;
  readRest(nullptr);
  onDemand_->rest.join();
  readError_ = std::move(onDemand_->error);
  if (onDemand_->whole) {
    // Symbols already read stay as they are (instances refer to them); the
    // whole reading read the same text into the same definitions.
    // The few symbols handed out move into the whole reading's map, not its
    // many into theirs: the app thread does as little as it can here.
    std::map<std::string, SymbolDef> whole = std::move(onDemand_->whole->symbols);
    symbolsRead_ += whole.size();
    for (const auto& [name, def] : symbols_) whole.erase(name);
    whole.merge(symbols_);
    symbols_.swap(whole);
    recordingUsers_.clear();
    recordingUsersBuilt_ = false;
  }
  onDemand_.reset();
  return readError_;
}

void Library::stopReadingOnDemand() { onDemand_.reset(); }

const std::map<std::string, SymbolDef>& Library::symbols() const {
  if (onDemand_) const_cast<Library*>(this)->finishReading();
  return symbols_;
}

void Library::loadFromString(const std::string& json, const std::filesystem::path& dir) {
  library_json::Reader parser(libraryFileName(dir));
  parser.parse(json);
  // Only a library that passed every check replaces what was loaded before.
  stopReadingOnDemand();
  readError_.clear();
  symbols_ = std::move(parser.symbols);
  symbolsRead_ = symbols_.size();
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

void Library::checkClasses(const ClassRegistry& registry) const {
  const std::string file = libraryFileName(dir_);
  const std::vector<library_json::Reference> references;
  const std::map<std::string, library_json::Where> places;
  library_json::checkClassKinds({file, symbols_, references, places}, registry);
}

}  // namespace rt
