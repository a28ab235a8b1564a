#pragma once
#include <string>

namespace rt {
class Container;
class Library;
}  // namespace rt

namespace vt {

class mcCon_18;

/// The progress marks of the contents page: under each chapter button's
/// title a small line says whether the chapter is not started, heard (a page
/// of it heard), or tested, with the best score of its tested pages. The
/// chapter runs from the page its button opens to the page before the next
/// chapter's (the donation page belongs to none).
///
/// A mark is a text beside the button in its container, named after it
/// (`btn11Mark`), and takes no input.
void showChapterMarks(mcCon_18& book, rt::Container& buttons);

/// The mark's text for a chapter running from `first` to `last`.
std::string chapterMarkText(int first, int last);

/// The title a page of the book shows in its band ("सबक़ 11 · जज़्म वाले हर्फ़"),
/// read from the book's symbol, or "" for a page without one.
std::string pageTitle(const rt::Library& library, int page);

}  // namespace vt
