// The root: its frames and labels, the start screen and the main screen, and
// the alphabet strip on every frame.
#include "checker/Checker.h"

#include <set>
#include <vector>

namespace vt::checker {

namespace {

std::vector<Rule> startScreenRules() {
  return {
      tapped(child("mcPlay", "mcPlay_10")),
      tapped(child("btnClose", "CloseClip_12")),
      child("mcHelp", "mcHelp_558", {tapped(child("btnHelp"))}),
      child("mcMoreApps", "mcAppWithMask_6",
            {tapped(child("mcApps", "mcApps_8", {child("app_container"), child("mcBg")})), child("mcMask")}),
      child("mcMoreAppsHead", "hamaregames_5"),
  };
}

std::vector<Rule> mainScreenRules() {
  using namespace names;
  Rule loop{kLoopToggle, kLoopToggleSymbol};
  loop.frames = 2;
  return {
      child(kBook, kBookSymbol),
      tapped(child(kBackButton)),
      tapped(child(kPrevButton)),
      tapped(child(kNextButton)),
      tapped(child(kPageButton)),
      text(kPageNumberText),
      tapped(child(kPauseButton)),
      tapped(loop),
      hiddenChild(kPageDialog, kPageDialogSymbol,
                  {Rule{kDialogEntry, {}, Need::InputDigits}, text("txtMax"), text("txtMessage"),
                   tapped(child(kDialogGo)), tapped(child(kDialogShade))}),
  };
}

}  // namespace

void Checker::checkRoot() {
  if (lib_.rootSymbol() != kRootSymbol)
    problem("", "field \"root\": names " + inQuotes(lib_.rootSymbol()) + " (expected " + inQuotes(kRootSymbol) + ")");
  const SymbolDef* root = def(kRootSymbol);
  if (!root) {
    problem(kRootSymbol, "symbol missing (expected the app's root clip)");
    return;
  }
  if (root->frames < kMainFrame)
    problem(kRootSymbol,
            "has " + std::to_string(root->frames) + " frames (expected at least " + std::to_string(kMainFrame) + ")");
  auto start = labelFrame(*root, "start");
  if (!start || *start < 1 || *start > kLastStartFrame)
    problem(kRootSymbol, "label \"start\" " + (start ? "on frame " + std::to_string(*start) : "missing") +
                             " (expected on one of frames 1 to 3)");
  auto main = labelFrame(*root, "main");
  if (main != kMainFrame)
    problem(kRootSymbol,
            "label \"main\" " + (main ? "on frame " + std::to_string(*main) : "missing") + " (expected on frame 12)");

  std::set<int> startFrames{1};
  if (start && *start >= 1 && *start <= kLastStartFrame) startFrames.insert(*start);
  for (int f : startFrames)
    for (const auto& rule : startScreenRules()) checkChild(kRootSymbol, *root, rule, f, "");
  for (const auto& rule : mainScreenRules()) checkChild(kRootSymbol, *root, rule, kMainFrame, "");

  for (int f = 1; f <= root->frames; ++f) {
    const Placement* alif = find(*root, names::kAlphabetStrip, f);
    if (!alif) {
      problem(kRootSymbol, "child \"mcAlifBaTaSnd\" missing on frame " + std::to_string(f) +
                               " (expected of class mcAlifSnd_16 on every frame)");
      break;
    }
    if (alif->symbol != "mcAlifSnd_16") {
      problem(kRootSymbol, "child \"mcAlifBaTaSnd\" is " + alif->symbol + " (expected of class mcAlifSnd_16)");
      break;
    }
  }
}

}  // namespace vt::checker
