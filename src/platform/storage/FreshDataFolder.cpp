#include "platform/storage/FreshDataFolder.h"

#include <cstdlib>

namespace rt {

namespace fs = std::filesystem;

namespace {

// Whether `inner` is `outer` or lies inside it, both absolute and normal.
bool within(const fs::path& inner, const fs::path& outer) {
  auto o = outer.begin(), i = inner.begin();
  for (; o != outer.end(); ++o, ++i) {
    if (i == inner.end() || *i != *o) return false;
  }
  return true;
}

fs::path normal(const fs::path& p) {
  std::error_code ec;
  fs::path absolute = fs::absolute(p, ec);
  if (ec) return {};
  fs::path canonical = fs::weakly_canonical(absolute, ec);
  return ec ? absolute.lexically_normal() : canonical;
}

}  // namespace

bool emptyDataFolder(const fs::path& dir, const fs::path& contentDir, std::string* problem) {
  std::string scratch;
  std::string& why = problem ? *problem : scratch;
  std::error_code ec;
  const fs::path target = normal(dir);
  const fs::path cwd = normal(fs::current_path(ec));
  const char* home = std::getenv("HOME");
  const fs::path pack = normal(contentDir);
  const bool holdsMore = target.empty() || target == target.root_path() || (home && *home && target == normal(home)) ||
                         (!cwd.empty() && within(cwd, target)) || (!pack.empty() && within(pack, target));
  if (holdsMore) {
    why = "--fresh-data will not empty " + target.string() +
          ": it holds more than app data; name a folder of its own with --data";
    return false;
  }
  if (!fs::exists(fs::symlink_status(target, ec))) {
    fs::create_directories(target, ec);
    if (ec) why = "cannot create " + target.string() + ": " + ec.message();
    return !ec;
  }
  if (!fs::is_directory(target, ec)) {
    why = "--data " + target.string() + " is not a folder";
    return false;
  }
  for (const auto& entry : fs::directory_iterator(target, ec)) {
    fs::remove_all(entry.path(), ec);
    if (ec) {
      why = "cannot remove " + entry.path().string() + ": " + ec.message();
      return false;
    }
  }
  if (ec) {
    why = "cannot read " + target.string() + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace rt
