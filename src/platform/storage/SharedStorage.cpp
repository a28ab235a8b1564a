#include "platform/storage/SharedStorage.h"

#include <type_traits>

#include <nlohmann/json.hpp>

#include "platform/base/AppContext.h"
#include "platform/base/Log.h"
#include "platform/storage/JsonFile.h"

namespace rt {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

std::map<std::string, std::shared_ptr<SharedStorage>>& cache() {
  static std::map<std::string, std::shared_ptr<SharedStorage>> records;
  return records;
}

fs::path& dataDir() {
  // Backends set the platform's per-user folder at start-up; until then records
  // stay beside the working directory rather than in some guessed place.
  static fs::path dir = "data";
  return dir;
}

/// A file name that keeps the record inside its folder whatever the name holds:
/// only [A-Za-z0-9_.-] stand as they are, every other byte becomes %XX (so '%'
/// itself is encoded and two names never share a file). A name made only of
/// dots would otherwise read as the folder or its parent.
std::string fileStem(const std::string& name) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  bool onlyDots = !name.empty() && name.find_first_not_of('.') == std::string::npos;
  for (unsigned char c : name) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
                 (c == '.' && !onlyDots);
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  // A lone '%' is never produced by the encoding, so the empty name gets a file of its own.
  return out.empty() ? "%" : out;
}

/// Whether the whole number `n` survives the trip through a double.
template <typename Whole>
bool exactAsDouble(Whole n) {
  const double d = static_cast<double>(n);
  // 2^63 and 2^64 are where the conversion back would overflow.
  const double limit = std::is_signed_v<Whole> ? 9223372036854775808.0 : 18446744073709551616.0;
  return d < limit && static_cast<Whole>(d) == n;
}

/// The stored form of `j`; whole numbers that a double does not hold exactly
/// are added to `inexact`.
StoredValue toStored(const Json& j, std::vector<std::string>& inexact) {
  switch (j.type()) {
    case Json::value_t::boolean: return StoredValue(j.get<bool>());
    case Json::value_t::number_integer:
      if (!exactAsDouble(j.get<int64_t>())) inexact.push_back(j.dump());
      return StoredValue(j.get<double>());
    case Json::value_t::number_unsigned:
      if (!exactAsDouble(j.get<uint64_t>())) inexact.push_back(j.dump());
      return StoredValue(j.get<double>());
    case Json::value_t::number_float: return StoredValue(j.get<double>());
    case Json::value_t::string: return StoredValue(j.get<std::string>());
    case Json::value_t::array: {
      StoredValue::Array items;
      items.reserve(j.size());
      for (const Json& item : j) items.push_back(toStored(item, inexact));
      return StoredValue(std::move(items));
    }
    case Json::value_t::object: {
      StoredValue::Object items;
      for (const auto& [key, item] : j.items()) items[key] = toStored(item, inexact);
      return StoredValue(std::move(items));
    }
    default: return StoredValue();  // null; binary values never come out of JSON text
  }
}

/// "N numbers ... (first, second, third, ...)" for the log line.
std::string numbersHeld(const std::vector<std::string>& numbers, const char* what) {
  std::string list;
  for (size_t i = 0; i < numbers.size() && i < 3; ++i) {
    if (i > 0) list += ", ";
    // A number may run to thousands of digits; the start is enough to find it.
    list += numbers[i].size() > 24 ? numbers[i].substr(0, 24) + "..." : numbers[i];
  }
  if (numbers.size() > 3) list += ", ...";
  return "held " + std::to_string(numbers.size()) + (numbers.size() == 1 ? " number " : " numbers ") + what + " (" +
         list + ")";
}

Json toJson(const StoredValue& v) {
  if (const bool* b = v.asBool()) return *b;
  if (const double* d = v.asNumber()) return *d;  // NaN and infinities have no JSON form and come back as null
  if (const std::string* s = v.asText()) return *s;
  if (const StoredValue::Array* a = v.asArray()) {
    Json items = Json::array();
    for (const StoredValue& item : *a) items.push_back(toJson(item));
    return items;
  }
  if (const StoredValue::Object* o = v.asObject()) {
    Json items = Json::object();
    for (const auto& [key, item] : *o) items[key] = toJson(item);
    return items;
  }
  return nullptr;
}

}  // namespace

SharedStorage::SharedStorage(std::string name) : name_(std::move(name)) {}

std::shared_ptr<SharedStorage> SharedStorage::getLocal(const std::string& name) {
  auto& records = cache();
  auto it = records.find(name);
  if (it != records.end()) return it->second;
  std::shared_ptr<SharedStorage> record(new SharedStorage(name));
  record->read();
  records[name] = record;
  return record;
}

void SharedStorage::setDataDirectory(fs::path dir) { dataDir() = std::move(dir); }

const fs::path& SharedStorage::dataDirectory() { return dataDir(); }

void SharedStorage::resetCache() { cache().clear(); }

std::optional<StoredValue> SharedStorage::get(const std::string& key) const {
  auto it = data_.find(key);
  if (it == data_.end()) return std::nullopt;
  return it->second;
}

void SharedStorage::set(const std::string& key, StoredValue value) { data_[key] = std::move(value); }

fs::path SharedStorage::file() const { return dataDir() / (fileStem(name_) + ".json"); }

void SharedStorage::read() {
  data_.clear();
  keepAsideFor_.clear();
  std::string problem;
  std::vector<std::string> outOfRange, inexact;
  // The reader bounds the nesting before anything here descends into it.
  Json document = JsonFile(file()).read(&problem, &outOfRange);
  if (!problem.empty()) logWarning("storage: " + problem + " (record \"" + name_ + "\")");
  for (const auto& [key, item] : document.items()) data_[key] = toStored(item, inexact);
  if (!outOfRange.empty()) keepAsideBeforeNextWrite(numbersHeld(outOfRange, "too large to read, read as nothing"));
  if (!inexact.empty()) keepAsideBeforeNextWrite(numbersHeld(inexact, "too long to keep exactly"));
}

void SharedStorage::keepAsideBeforeNextWrite(std::string why) { keepAsideFor_.push_back(std::move(why)); }

bool SharedStorage::keepAside() {
  const fs::path path = file();
  std::string reasons;
  for (const std::string& why : keepAsideFor_) reasons += (reasons.empty() ? "" : "; ") + why;
  std::error_code ec;
  if (!fs::exists(path, ec) && !ec) {
    keepAsideFor_.clear();  // gone since it was read: nothing left to lose
    return true;
  }
  std::string failure;
  std::optional<fs::path> aside = AtomicFile(path).copyAside(&failure);
  if (!aside) {
    logWarning("storage: " + path.string() + " " + reasons + "; could not keep a copy aside (" + failure +
               "), so it was not rewritten (record \"" + name_ + "\")");
    return false;
  }
  logWarning("storage: " + path.string() + " " + reasons + "; kept a copy as " + aside->string() +
             " before rewriting it (record \"" + name_ + "\")");
  keepAsideFor_.clear();
  return true;
}

bool SharedStorage::flush() {
  // What was dropped or changed in form on reading survives in the copy the rewrite would otherwise destroy.
  if (!keepAsideFor_.empty() && !keepAside()) return false;
  Json document = Json::object();
  for (const auto& [key, value] : data_) document[key] = toJson(value);
  std::string problem;
  if (!JsonFile(file()).write(document, &problem)) {
    logWarning("storage: " + problem);
    return false;
  }
  if (AppContext::exists()) appContext().recordEffect("storage write " + name_);
  return true;
}

}  // namespace rt
