#include "platform/base/StaticsRegistry.h"

namespace rt {

StaticsRegistry& StaticsRegistry::instance() {
  static StaticsRegistry registry;
  return registry;
}

void StaticsRegistry::add(const std::string& name, Getter getter) { getters_[name] = std::move(getter); }

std::optional<std::string> StaticsRegistry::value(const std::string& name) const {
  auto it = getters_.find(name);
  // Calling an empty std::function would throw, so it reads as unregistered.
  if (it == getters_.end() || !it->second) return std::nullopt;
  return it->second();
}

std::vector<std::string> StaticsRegistry::names() const {
  std::vector<std::string> out;
  for (const auto& [name, getter] : getters_) out.push_back(name);
  return out;
}

void StaticsRegistry::addSetter(const std::string& name, Setter setter) { setters_[name] = std::move(setter); }

std::string StaticsRegistry::set(const std::string& name, const std::string& value) const {
  auto it = setters_.find(name);
  if (it == setters_.end() || !it->second) {
    std::string known;
    for (const auto& [settable, setter] : setters_) known += " " + settable;
    return "nothing settable is named " + name + (known.empty() ? "" : " (settable:" + known + ")");
  }
  return it->second(value);
}

std::vector<std::string> StaticsRegistry::settableNames() const {
  std::vector<std::string> out;
  for (const auto& [name, setter] : setters_) out.push_back(name);
  return out;
}

}  // namespace rt
