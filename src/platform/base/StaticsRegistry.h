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
  static StaticsRegistry& instance();
  /// Registers or replaces the getter for `name`.
  void add(const std::string& name, Getter getter);
  /// The printed value, or nullopt when nothing is registered under `name`.
  std::optional<std::string> value(const std::string& name) const;
  std::vector<std::string> names() const;

 private:
  std::map<std::string, Getter> getters_;
};

}  // namespace rt
