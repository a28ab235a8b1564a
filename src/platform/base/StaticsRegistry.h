#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rt {

/// Named shared values the app publishes for scenarios and traces
/// (`expect static NAME "VALUE"`). Each entry is a getter returning the value
/// as printed: booleans as true/false, numbers in decimal, text as is.
class StaticsRegistry {
 public:
  using Getter = std::function<std::string()>;
  /// Takes a value as a scenario writes it; returns "" when it took it, else
  /// what the value should have been.
  using Setter = std::function<std::string(const std::string&)>;
  static StaticsRegistry& instance();
  /// Registers or replaces the getter for `name`.
  void add(const std::string& name, Getter getter);
  /// The printed value, or nullopt when nothing is registered under `name`.
  std::optional<std::string> value(const std::string& name) const;
  std::vector<std::string> names() const;

  /// Registers or replaces the setter for `name` (`set NAME VALUE`).
  void addSetter(const std::string& name, Setter setter);
  /// Sets `name` to `value`: "" when done, else why not (nothing settable by
  /// that name, or a value it refuses).
  std::string set(const std::string& name, const std::string& value) const;
  std::vector<std::string> settableNames() const;

 private:
  std::map<std::string, Getter> getters_;
  std::map<std::string, Setter> setters_;
};

}  // namespace rt
