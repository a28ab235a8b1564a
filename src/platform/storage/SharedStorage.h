#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace rt {

/// A stored value: boolean, number, text, an array of values or a group of
/// keyed values (what a JSON object reads as, so a record keeps whatever it
/// was given, including what the app itself has no use for).
struct StoredValue {
  using Array = std::vector<StoredValue>;
  using Object = std::map<std::string, StoredValue>;
  std::variant<std::monostate, bool, double, std::string, Array, Object> value;

  StoredValue() = default;
  StoredValue(bool b) : value(b) {}
  StoredValue(double d) : value(d) {}
  StoredValue(int i) : value(static_cast<double>(i)) {}
  StoredValue(std::string s) : value(std::move(s)) {}
  StoredValue(const char* s) : value(std::string(s)) {}
  StoredValue(Array a) : value(std::move(a)) {}
  StoredValue(Object o) : value(std::move(o)) {}

  bool isNull() const { return std::holds_alternative<std::monostate>(value); }
  const bool* asBool() const { return std::get_if<bool>(&value); }
  const double* asNumber() const { return std::get_if<double>(&value); }
  const std::string* asText() const { return std::get_if<std::string>(&value); }
  const Array* asArray() const { return std::get_if<Array>(&value); }
  const Object* asObject() const { return std::get_if<Object>(&value); }
  bool operator==(const StoredValue&) const = default;
};

/// A named record of keyed values in the app's data folder, written whole and
/// atomically (see AtomicFile). A record that does not parse, or nests deeper
/// than JsonFile::kMaxDepth, is moved aside under a new name, logged, and read
/// as empty; one that parses keeps every value it holds. A value the record
/// cannot hold as it was written (a number beyond a double's range, read as
/// nothing; a whole number a double does not hold exactly) costs only
/// itself, and the file is kept aside before the next write replaces it.
class SharedStorage {
 public:
  /// Opens (reading once) the record `name` in `dataDir`. Records are cached
  /// per name. The first open of a name also clears the temporaries that
  /// interrupted writes of it left behind.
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
  ///
  /// When something read from the file was dropped or changed in form (see
  /// keepAsideBeforeNextWrite), the file is first copied to a set-aside name
  /// (AtomicFile::copyAside) with one log line giving every reason; a file
  /// that cannot be kept aside is not replaced, and the flush fails.
  bool flush();

  /// Asks the next flush to keep the file aside before replacing it, because
  /// an owner dropped a value read from it or changed its form. `why` follows
  /// the file's name in the log line ("held ...").
  void keepAsideBeforeNextWrite(std::string why);

  std::filesystem::path file() const;

 private:
  explicit SharedStorage(std::string name);
  void read();
  /// Copies the file aside for the reasons noted; false when it could not be.
  bool keepAside();
  std::string name_;
  std::map<std::string, StoredValue> data_;
  /// Why the file must be kept aside before the next write ("" for no reason).
  std::vector<std::string> keepAsideFor_;
};

}  // namespace rt
