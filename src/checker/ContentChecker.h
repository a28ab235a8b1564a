#pragma once
#include <filesystem>
#include <ostream>

namespace rt {
class TextEngine;
}

namespace vt {

/// Proves that the content pack in `pack` carries everything the code relies on:
/// the root's screens and their instance names, the book's pages (its clip's frames) with the
/// chapter labels and scrollable pages, every lesson layout and question-and-answer
/// layout with its buttons, the labels every button can start on the strips its
/// page holds, every strip class with its segment count, fixed end frames, twin
/// and, where the catalogue gives one, the exact range of its segment lengths,
/// every sound asset (present and decodable), the more-apps data file and,
/// when `fonts` is not null, every font family the pack's texts name. Every
/// instance the code listens to for taps, clicks or presses must be one a
/// pointer can land on (hit-testing passes bare shapes, bitmaps and static text
/// to their parent), and the page entry must hold at least three digits.
///
/// Prints one line per problem to `out`, in the form
///   FILE: SYMBOL: what is missing or wrong (expected ...)
/// where SYMBOL is the symbol the problem lies in (a field inside it is named
/// after it); a problem of a field outside every symbol, or of the file as a
/// whole, follows FILE directly:
///   FILE: field "root": what is wrong (expected ...)
///   FILE: file missing (expected ...)
/// Returns 1 when there is any; otherwise prints a one-line summary naming the
/// pack's folder ("." for an empty path, the working directory) and returns 0.
/// A pack whose library file cannot be loaded gives one problem line.
/// Never throws on bad content, never writes into the pack.
int checkContent(const std::filesystem::path& pack, std::ostream& out, rt::TextEngine* fonts);

}  // namespace vt
