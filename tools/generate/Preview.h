#pragma once
#include <filesystem>

namespace vt::gen {

/// Loads the pack in `pack` with the runtime's own library loader, builds the
/// root on its start screen and then the book on every page (stopped there),
/// and saves a picture of the stage for each into `outDir`: start.png and
/// page-01.png to page-64.png. The app's code is not linked, so no script
/// runs: the pictures show the pages as authored. Returns the number of
/// pictures written; throws std::runtime_error when the pack does not load.
int writePreview(const std::filesystem::path& pack, const std::filesystem::path& outDir);

}  // namespace vt::gen
