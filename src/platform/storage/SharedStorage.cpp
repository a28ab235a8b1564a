#include "platform/storage/SharedStorage.h"

#include <iostream>

#include <nlohmann/json.hpp>

#include "platform/base/AppContext.h"
#include "platform/services/Services.h"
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

void logLine(const std::string& line) {
  if (AppContext::exists()) {
    if (Services* services = appContext().services()) {
      services->log(line);
      return;
    }
  }
  std::cerr << line << '\n';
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

StoredValue toStored(const Json& j) {
  switch (j.type()) {
    case Json::value_t::boolean: return StoredValue(j.get<bool>());
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return StoredValue(j.get<double>());
    case Json::value_t::string: return StoredValue(j.get<std::string>());
    case Json::value_t::array: {
      StoredValue::Array items;
      items.reserve(j.size());
      for (const Json& item : j) items.push_back(toStored(item));
      return StoredValue(std::move(items));
    }
    case Json::value_t::object: {
      StoredValue::Object items;
      for (const auto& [key, item] : j.items()) items[key] = toStored(item);
      return StoredValue(std::move(items));
    }
    default: return StoredValue();  // null; binary values never come out of JSON text
  }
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
  std::string problem;
  // The reader bounds the nesting before anything here descends into it.
  Json document = JsonFile(file()).read(&problem);
  if (!problem.empty()) logLine("storage: " + problem + " (record \"" + name_ + "\")");
  for (const auto& [key, item] : document.items()) data_[key] = toStored(item);
}

bool SharedStorage::flush() {
  Json document = Json::object();
  for (const auto& [key, value] : data_) document[key] = toJson(value);
  std::string problem;
  if (!JsonFile(file()).write(document, &problem)) {
    logLine("storage: " + problem);
    return false;
  }
  if (AppContext::exists()) appContext().recordEffect("storage write " + name_);
  return true;
}

}  // namespace rt
