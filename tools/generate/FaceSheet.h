#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace vt::gen {

/// The Arabic faces weighed for the lessons, in the sheet's column order.
std::vector<std::string> candidateArabicFaces();

/// Draws every taught combination (TaughtMarks.h) in every candidate face
/// that is installed, with the app's own text engine and renderer, and saves
/// the sheet as a PNG: a row per combination, a column per face. Families that
/// are not installed are left out and named on stderr. Returns the number of
/// faces drawn; throws std::runtime_error when the picture cannot be written.
int writeFaceSheet(const std::filesystem::path& png);

}  // namespace vt::gen
