#pragma once
// Names and numbers of the authored content that both the app's code and the
// content checker spell: one home, so a renamed instance is renamed for both.

namespace vt::names {

// --- the root: start screen on frames 1 to 3, main screen from frame 12 ---
inline constexpr char kRootSymbol[] = "VelmiTorvel";
inline constexpr int kStartupFrame = 1;
/// Every root frame above this one counts as the main screen for stopping sound.
inline constexpr int kLastStartScreenFrame = 3;
inline constexpr int kMainFrame = 12;
inline constexpr char kStartLabel[] = "start";
inline constexpr char kMainLabel[] = "main";

// --- the main screen's instances ---
inline constexpr char kBook[] = "mcCon";
inline constexpr char kBookSymbol[] = "mcCon_18";
inline constexpr char kPauseButton[] = "btnPause";
inline constexpr char kBackButton[] = "btnBack";
inline constexpr char kPrevButton[] = "btnPrev";
inline constexpr char kNextButton[] = "btnNext";
inline constexpr char kPageButton[] = "btnPage";
inline constexpr char kPageNumberText[] = "txtPage";
inline constexpr char kLoopToggle[] = "mcLoop";
inline constexpr char kLoopToggleSymbol[] = "mcLoop_563";
inline constexpr char kPageDialog[] = "mcPageDialog";
inline constexpr char kPageDialogSymbol[] = "mcPageDialog_568";
/// The root's alphabet strip.
inline constexpr char kAlphabetStrip[] = "mcAlifBaTaSnd";

// --- the sound strips a book page holds ---
/// Sent back to frame 1 whenever all sound stops.
inline constexpr const char* kBookSoundStrips[] = {"mcSound1", "mcSound2", "mcSound3"};
/// Held where they stand whenever all sound stops.
inline constexpr const char* kBookHeldStrips[] = {"no1", "chSnd"};

// --- the page jump dialog ---
inline constexpr char kDialogEntry[] = "txtPage";
inline constexpr char kDialogGo[] = "btnGo";
inline constexpr char kDialogShade[] = "mcPopBg";

}  // namespace vt::names
