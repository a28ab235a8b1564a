#include "platform/desktop/DataFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace rt {

namespace fs = std::filesystem;

DataFolder::Environment DataFolder::processEnvironment() {
  return [](const char* name) -> const char* { return std::getenv(name); };
}

std::optional<fs::path> DataFolder::dataHome(const Environment& environment) {
  const char* xdg = environment("XDG_DATA_HOME");
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg);
  const char* home = environment("HOME");
  if (!home || !*home) {
    const passwd* user = getpwuid(getuid());
    home = user ? user->pw_dir : nullptr;
  }
  if (!home || !*home) return std::nullopt;
  return fs::path(home) / ".local" / "share";
}

std::optional<DataFolder::Choice> DataFolder::choose(const std::string& name, const fs::path& legacy,
                                                     const Environment& environment) {
  std::optional<fs::path> home = dataHome(environment);
  if (!home) return std::nullopt;
  Choice choice{*home / name, ""};
  if (legacy.empty()) return choice;
  const fs::path old = *home / legacy;
  std::error_code ec;
  // Anything at all where the new folder goes, even a link to nowhere, is the
  // user's: the old data then stays where it is.
  if (fs::symlink_status(choice.folder, ec).type() != fs::file_type::not_found || !fs::is_directory(old, ec))
    return choice;

  fs::create_directories(choice.folder.parent_path(), ec);
  fs::rename(old, choice.folder, ec);
  if (!ec) {
    // The folder above the old one held nothing else of ours; an empty one goes too.
    std::error_code ignored;
    if (legacy.has_parent_path() && fs::is_empty(old.parent_path(), ignored)) fs::remove(old.parent_path(), ignored);
    choice.note = "moved the data kept in " + old.string() + " to " + choice.folder.string();
    return choice;
  }
  // A rename can fail across file systems: copy, and keep the old folder
  // untouched unless every file arrived.
  std::string renameProblem = ec.message();
  std::error_code copyProblem;
  fs::copy(old, choice.folder, fs::copy_options::recursive, copyProblem);
  if (!copyProblem) {
    choice.note = "copied the data kept in " + old.string() + " to " + choice.folder.string() + " (" + renameProblem +
                  "); the old folder is left as it was";
    return choice;
  }
  fs::remove_all(choice.folder, ec);
  choice.note = "cannot move the data kept in " + old.string() + " to " + choice.folder.string() + " (" +
                copyProblem.message() + "); using it where it is";
  choice.folder = old;
  return choice;
}

}  // namespace rt
