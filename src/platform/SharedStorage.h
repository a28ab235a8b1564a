#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace rt {

/// A stored value: boolean, number, text or an array of values.
struct StoredValue {
  using Array = std::vector<StoredValue>;
  std::variant<std::monostate, bool, double, std::string, Array> value;

  StoredValue() = default;
  StoredValue(bool b) : value(b) {}
  StoredValue(double d) : value(d) {}
  StoredValue(int i) : value(static_cast<double>(i)) {}
  StoredValue(std::string s) : value(std::move(s)) {}
  StoredValue(const char* s) : value(std::string(s)) {}
  StoredValue(Array a) : value(std::move(a)) {}

  bool isNull() const { return std::holds_alternative<std::monostate>(value); }
  const bool* asBool() const { return std::get_if<bool>(&value); }
  const double* asNumber() const { return std::get_if<double>(&value); }
  const std::string* asText() const { return std::get_if<std::string>(&value); }
  const Array* asArray() const { return std::get_if<Array>(&value); }
  bool operator==(const StoredValue&) const = default;
};

/// A named record of keyed values in the app's data folder, written whole and
/// atomically (temporary file, flush, rename, flush of the folder). A record
/// that does not parse is moved aside under a new name, logged, and read as empty.
class SharedStorage {
 public:
  /// Opens (reading once) the record `name` in `dataDir`. Records are cached per name.
  static std::shared_ptr<SharedStorage> getLocal(const std::string& name);
  /// The folder records live in; set by the backend at start-up.
  static void setDataDirectory(std::filesystem::path dir);
  static const std::filesystem::path& dataDirectory();
  /// Forgets cached records (a relaunch in tests).
  static void resetCache();

  const std::string& name() const { return name_; }
  std::map<std::string, StoredValue>& data() { return data_; }
  std::optional<StoredValue> get(const std::string& key) const;
  void set(const std::string& key, StoredValue value);

  /// Writes the whole record. Returns false when the write failed (nothing is
  /// lost in memory; the next flush writes everything again).
  bool flush();

  std::filesystem::path file() const;

 private:
  explicit SharedStorage(std::string name);
  void read();
  std::string name_;
  std::map<std::string, StoredValue> data_;
};

}  // namespace rt
