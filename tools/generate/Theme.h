#pragma once
// The pack's look in one place: stage geometry, colours and type sizes, so
// every page, screen and panel shares the same spacing and palette.
#include <string>

namespace vt::gen::theme {

inline constexpr double kStageW = 750, kStageH = 1334;
inline constexpr double kHeaderH = 112;  ///< the title band of every book page
inline constexpr double kNavTop = 1196;  ///< the main screen's navigation bar
inline constexpr double kMarginX = 30;
inline constexpr double kContentW = kStageW - 2 * kMarginX;
inline constexpr double kContentTop = kHeaderH + 18;
inline constexpr double kContentBottom = kNavTop - 14;
inline constexpr double kGap = 16;
inline constexpr double kScrollCueH = 44;  ///< the strip under a cut scroll window that says more follows

// The Arabic face keeps every mark the book teaches apart (docs/arabic-face.md).
inline const std::string kArabicFont = "Scheherazade";
inline const std::string kHindiFont = "Noto Sans Devanagari";
inline const std::string kLatinFont = "Noto Sans";

inline const std::string kPaper = "#fbf6ea";
inline const std::string kPaperEdge = "#e8dcc0";
inline const std::string kHeader = "#1f6f5c";
inline const std::string kHeaderDark = "#17574a";
inline const std::string kInk = "#1b2b3a";
inline const std::string kInkSoft = "#3d4a5c";
inline const std::string kWhite = "#ffffff";
inline const std::string kMessageInk = "#b3402a";  ///< what a dialog says about an entry it cannot take

inline const std::string kWordFace = "#ffffff", kWordDown = "#d8f0e4", kWordEdge = "#2e8b6f";
inline const std::string kHindiFace = "#e9f2fb", kHindiDown = "#cfe2f5", kHindiEdge = "#3c6e9f";
// Faces that carry white words are dark enough for them to read at 4.5:1 or
// more, in either colour scheme (the dark one keeps such faces as they are).
inline const std::string kHeadFace = "#bf4f33", kHeadDown = "#a3432b";
inline const std::string kPillFace = "#1f7a6f", kPillDown = "#185f56";
/// Light words on the title bands (a subtitle under a heading).
inline const std::string kBandSubtitle = "#fbeac4";
inline const std::string kHighlight = "#ffd166";
inline const std::string kCard = "#ffffff", kCardEdge = "#e2d6bb";

// Type sizes in stage units. A page that does not fit is set smaller, but
// never below the minimums: the stage is 750 units wide, so on a phone 1080
// pixels wide a unit is 1.44 px, and 24 units of body text come to about 35 px,
// twice the 16 px a reader needs at arm's length. A mark or letter that an
// explanation is about is shown on its own, at kMarkSize.
inline constexpr double kArabicSize = 46;
inline constexpr double kArabicLineSize = 40;
inline constexpr double kHindiSize = 26;
inline constexpr double kHeadingSize = 32;
inline constexpr double kMinBodySize = 24;    ///< Hindi and Latin text: paragraphs, captions, button labels
inline constexpr double kMinArabicSize = 36;  ///< any Arabic text, on a button or printed
inline constexpr double kMarkSize = 88;       ///< a taught mark or letter, shown on its own
// The Arabic sizes above are the sizes the letters read at, as Amiri draws
// them. The face draws narrower, shorter letters at one size (its alef about
// half the size tall, Amiri's seven tenths), so text in it is set this much
// larger: a word then takes the width it would in Amiri.
inline constexpr double kArabicFaceScale = 1.2;
/// The least room the layout leaves between Arabic marks and what is next to
/// them: the line above or below, a table's rule, a button's frame.
inline constexpr double kInkGap = 6;

// The one look of each kind of thing on a page: word buttons (an Arabic
// segment), sound buttons (any other recording: explanations, translations,
// questions), headings (a lesson's or a section's spoken title) and printed
// text, which has no frame, shadow or button colour at all.

}  // namespace vt::gen::theme
