#pragma once
// A content pack grown from another, for measuring how loading scales: every
// symbol copied FACTOR - 1 times under new names (the copies refer to each
// other as the originals do), and the book FACTOR times as long, its later
// pages built from the copies. Sounds, pictures and the rest are the same
// files, hard-linked from the original pack (copied where a link cannot be
// made): the app reads nothing through a symbolic link that leaves its pack,
// so a pack of those would start without its pictures.
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace bench {

namespace scaled_pack {

using Json = nlohmann::ordered_json;

inline void rename(Json& def, const std::set<std::string>& names, const std::string& suffix) {
  auto renamed = [&](Json& ref) {
    if (ref.is_string() && names.count(ref.get<std::string>()))
      ref = ref.get<std::string>() + suffix;
    else if (ref.is_object())
      rename(ref, names, suffix);
  };
  if (def.contains("children"))
    for (Json& child : def["children"])
      if (child.contains("symbol")) renamed(child["symbol"]);
  for (const char* state : {"up", "down", "hit"})
    if (def.contains(state)) renamed(def[state]);
}

}  // namespace scaled_pack

/// Writes the grown pack into `into` (emptied first) and returns it.
inline std::filesystem::path scaledPack(const std::filesystem::path& pack, int factor,
                                        const std::filesystem::path& into, const std::string& bookSymbol = "mcCon_18") {
  namespace fs = std::filesystem;
  using scaled_pack::Json;
  std::ifstream in(pack / "library.json");
  std::stringstream text;
  text << in.rdbuf();
  Json doc = Json::parse(text.str());
  Json& symbols = doc["symbols"];
  std::set<std::string> names;
  for (const auto& [name, def] : symbols.items()) names.insert(name);
  const Json originals = symbols;
  const int pages = originals.contains(bookSymbol) ? originals[bookSymbol].value("frames", 1) : 0;
  for (int k = 1; k < factor; ++k) {
    const std::string suffix = "_x" + std::to_string(k);
    for (const auto& [name, def] : originals.items()) {
      Json copy = def;
      scaled_pack::rename(copy, names, suffix);
      symbols[name + suffix] = copy;
    }
    if (pages == 0) continue;
    // The book's later pages: each original page's children again, from the copies.
    Json& book = symbols[bookSymbol];
    for (Json child : originals[bookSymbol]["children"]) {
      if (!child.contains("frames")) continue;  // on every page already
      child["frames"] = {child["frames"][0].get<int>() + pages * k, child["frames"][1].get<int>() + pages * k};
      Json holder = {{"children", Json::array({child})}};
      scaled_pack::rename(holder, names, suffix);
      book["children"].push_back(holder["children"][0]);
    }
  }
  if (pages > 0) symbols[bookSymbol]["frames"] = pages * factor;

  std::error_code ec;
  fs::remove_all(into, ec);
  fs::create_directories(into);
  for (auto entry = fs::recursive_directory_iterator(pack); entry != fs::recursive_directory_iterator(); ++entry) {
    const fs::path relative = fs::relative(entry->path(), pack);
    if (relative == "library.json") continue;
    const fs::path target = into / relative;
    if (entry->is_directory()) {
      fs::create_directories(target, ec);
      continue;
    }
    fs::create_hard_link(entry->path(), target, ec);
    if (ec) fs::copy_file(entry->path(), target, fs::copy_options::overwrite_existing, ec);
  }
  std::ofstream(into / "library.json") << doc.dump();
  return into;
}

}  // namespace bench
