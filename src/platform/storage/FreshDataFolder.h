#pragma once
#include <filesystem>
#include <string>

namespace rt {

/// Empties `dir` for a run that starts from no stored records, creating it
/// when missing. Because it removes everything inside, it refuses folders that
/// hold far more than app data: the file system root, the home folder (HOME),
/// the working folder or any folder above it, and the content pack or any
/// folder above it. Links inside `dir` are removed as links; what they point
/// to is left alone. Returns false with one line in `problem` when it refused
/// or could not finish; never throws.
bool emptyDataFolder(const std::filesystem::path& dir, const std::filesystem::path& contentDir, std::string* problem);

}  // namespace rt
