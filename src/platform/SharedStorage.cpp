#include "SharedStorage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "Runtime.h"
#include "Services.h"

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
  if (Runtime::exists()) {
    if (Services* services = runtime().services()) {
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
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                 c == '-' || (c == '.' && !onlyDots);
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

std::string timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &utc);
  return buffer;
}

bool toStored(const Json& j, StoredValue& out) {
  switch (j.type()) {
    case Json::value_t::null: out = StoredValue(); return true;
    case Json::value_t::boolean: out = StoredValue(j.get<bool>()); return true;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: out = StoredValue(j.get<double>()); return true;
    case Json::value_t::string: out = StoredValue(j.get<std::string>()); return true;
    case Json::value_t::array: {
      StoredValue::Array items;
      items.reserve(j.size());
      for (const Json& item : j) {
        StoredValue v;
        if (!toStored(item, v)) return false;
        items.push_back(std::move(v));
      }
      out = StoredValue(std::move(items));
      return true;
    }
    default: return false;  // objects and binary values are not something a record holds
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
  return nullptr;
}

bool writeAll(FILE* f, const std::string& bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fflush(f) == 0 &&
         ::fsync(fileno(f)) == 0;
}

/// Renames without ever replacing an existing file.
bool renameNoReplace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without the no-replace flag: a hard link fails when the name is taken.
  if (::link(from.c_str(), to.c_str()) == 0) return ::unlink(from.c_str()) == 0;
  return false;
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
  const fs::path path = file();
  std::error_code ec;
  if (!fs::exists(path, ec)) return;

  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  if (in.is_open()) bytes << in.rdbuf();
  std::string problem;
  if (!in.is_open() || in.bad()) {
    // Unreadable now may be readable later: set it aside rather than write over it.
    problem = "cannot be read";
  } else if (Json document = Json::parse(bytes.str(), nullptr, false); document.is_discarded()) {
    problem = "is not valid JSON";
  } else if (!document.is_object()) {
    problem = "does not hold an object of keyed values";
  } else {
    std::map<std::string, StoredValue> values;
    for (const auto& [key, item] : document.items()) {
      StoredValue v;
      if (!toStored(item, v)) {
        problem = "holds an unsupported value under \"" + key + "\"";
        break;
      }
      values[key] = std::move(v);
    }
    if (problem.empty()) {
      data_ = std::move(values);
      return;
    }
  }

  // Set the broken record aside under a fresh name so its bytes survive for
  // inspection, and carry on with an empty record.
  const std::string stem = fileStem(name_) + ".corrupt-" + timestamp();
  fs::path aside = dataDir() / (stem + ".json");
  bool moved = false;
  for (int attempt = 1; attempt < 1000 && !moved; ++attempt) {
    if (renameNoReplace(path, aside)) {
      moved = true;
    } else if (errno == EEXIST) {
      aside = dataDir() / (stem + "-" + std::to_string(attempt) + ".json");
    } else {
      break;
    }
  }
  if (moved) {
    logLine("storage: " + path.string() + " " + problem + "; moved it to " + aside.string() +
            " and started the record \"" + name_ + "\" empty");
  } else {
    logLine("storage: " + path.string() + " " + problem + " and could not be moved aside (" +
            std::strerror(errno) + "); the record \"" + name_ + "\" starts empty");
  }
}

bool SharedStorage::flush() {
  Json document = Json::object();
  for (const auto& [key, value] : data_) document[key] = toJson(value);
  const std::string bytes = document.dump(2) + "\n";

  const fs::path folder = dataDir().empty() ? fs::path(".") : dataDir();
  const fs::path target = file();
  std::error_code ec;
  fs::create_directories(folder, ec);

  // The temporary file lives in the same folder so the rename cannot cross file systems.
  std::string pattern = (folder / (fileStem(name_) + ".json.tmp-XXXXXX")).string();
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    logLine("storage: cannot write in " + folder.string() + ": " + std::strerror(errno));
    return false;
  }
  const fs::path temp = pattern;
  ::fchmod(fd, 0644);
  FILE* f = ::fdopen(fd, "wb");
  if (!f) {
    ::close(fd);
    ::unlink(temp.c_str());
    return false;
  }
  bool ok = writeAll(f, bytes);
  int err = errno;
  ok = (std::fclose(f) == 0) && ok;
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    logLine("storage: cannot write " + target.string() + ": " + std::strerror(err));
    return false;
  }
  // The rename lasts through a power cut only once the folder entry is on disk too.
  int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  if (Runtime::exists()) runtime().recordEffect("storage write " + name_);
  return true;
}

}  // namespace rt
