#include "platform/content/ClassRegistry.h"

namespace rt {

ClassRegistry& ClassRegistry::instance() {
  static ClassRegistry registry;
  return registry;
}

const ClassRegistry::Factory* ClassRegistry::find(const std::string& symbol) const {
  const Entry* found = entry(symbol);
  return found ? &found->factory : nullptr;
}

const ClassRegistry::Entry* ClassRegistry::entry(const std::string& symbol) const {
  auto it = entries_.find(symbol);
  return it == entries_.end() ? nullptr : &it->second;
}

std::vector<std::string> ClassRegistry::names() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const auto& [name, entry] : entries_) out.push_back(name);
  return out;
}

}  // namespace rt
