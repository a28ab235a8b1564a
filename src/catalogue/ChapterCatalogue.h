#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace vt {

/// Number of pages (frames) of the book.
inline constexpr int kBookPageCount = 64;
/// The recording the contents page plays when it shows.
inline constexpr std::string_view kContentsAsset = "fehrist";
/// Instance names on scrollable pages: the scrolled content and its window.
inline constexpr std::string_view kScrollContent = "clip";
inline constexpr std::string_view kScrollMask = "mcMask";

/// A chapter button of the contents page and the book label it opens.
struct ChapterButton {
  std::string_view button;  ///< instance name in the chapter container
  std::string label;        ///< book frame label, labelFromButtonName(button)
};

/// The 28 chapter buttons, in the order of the contents list (btn11..btn28, then
/// the named chapters).
const std::vector<ChapterButton>& chapterButtons();

/// The 15 pages whose content scrolls, ascending.
const std::array<int, 15>& scrollablePages();
/// Whether `page` scrolls.
bool isScrollablePage(int page);

/// The label a button's instance name stands for: "_" followed by the name with
/// its first "btn" removed (case-sensitive); a name without "btn" is used whole.
/// "btn12" -> "_12", "btn" -> "_", "xbtnybtn" -> "_xybtn".
std::string labelFromButtonName(std::string_view name);

}  // namespace vt
