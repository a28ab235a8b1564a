#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vt {

/// Instance name under which a lesson layout stands on a page that does not
/// scroll; on a scrollable page the layout is the page's content `clip`.
inline constexpr std::string_view kLayoutInstance = "layout";
/// Class of the dismissable translation panel, and its instance name in a layout.
inline constexpr std::string_view kPanelClass = "mc6_496";
inline constexpr std::string_view kTranslationPanel = "mcTarjuma6";
/// The page's heading highlight clip (and the like-named own clip of one layout).
inline constexpr std::string_view kHeadHighlight = "mcHeadSnd";

/// How a layout is built: heading only, one segment container, two or three
/// strips, a recitation with a whole-text recording, or a reading page whose
/// printed texts are sound taps, one recording each.
enum class LayoutGroup { Heading, OneContainer, MultiStrip, Recitation, Reading };

/// The buttons of a reading layout: `btnRead1`, `btnRead2` ... in the order
/// the page prints its Arabic texts.
inline constexpr std::string_view kReadButton = "btnRead";

/// Where the clip a step acts on lives: a child of the book page, or of the layout.
enum class StepOwner { Page, Layout };
enum class StepAction {
  PlayFromFrame2,  ///< play on from frame 2 (heading highlights)
  Reset,           ///< go to frame 1 and stop
};
/// One step a handler takes on a named clip, skipped when the clip is absent.
struct Step {
  StepOwner owner = StepOwner::Page;
  std::string_view clip;
  StepAction action = StepAction::Reset;
};

/// A segment container: its button children start segments of `strip` (a sound
/// strip of the page) at the label made from the tapped button's name.
struct SegmentContainer {
  std::string_view name;     ///< btnCon1, btnCon2, btnCon3 or mcBtnCon
  std::string_view strip;    ///< mcSound1, mcSound2 or mcSound3 of the page
  std::vector<Step> before;  ///< steps after the stop of all sounds, before the strip starts
};

/// An indicator strip that is the layout's own child, started with `pairedStrip`.
struct OwnIndicator {
  std::string_view name;         ///< mcIndi, mcInd, mcIndi1, mcIndi2
  std::string_view pairedStrip;  ///< the page strip it follows
};

enum class ButtonAction {
  LabelTap,           ///< `strip` of the page plays from `label`
  SoundTap,           ///< `asset` plays whole; its channel is kept
  FullRecitation,     ///< `asset` plays whole and `strip` plays from `label` ("full")
  TranslationReveal,  ///< the panel shows and `strip` plays from `label`
  VowelMark,          ///< `asset` plays whole; its channel is not kept
  NoHandler,          ///< placed, but a tap does nothing
};

/// A button of the layout with a handler of its own.
struct SingleButton {
  std::string_view name;
  ButtonAction action = ButtonAction::NoHandler;
  std::string_view label;    ///< LabelTap, FullRecitation, TranslationReveal
  std::string_view strip;    ///< the page strip started: no1, chSnd, mcSound1
  std::string_view asset;    ///< SoundTap, FullRecitation, VowelMark
  std::vector<Step> before;  ///< after the stop of all sounds, before anything starts
  std::vector<Step> after;   ///< follow-up steps once the recording started
};

/// One lesson layout class: everything a generic layout needs to wire itself.
struct LayoutClass {
  std::string_view name;
  LayoutGroup group = LayoutGroup::Heading;
  bool guarded = false;  ///< every handler ignores a tap after a drag of more than 5
  bool records = false;  ///< segment taps store their label in FRAME_STR
  std::vector<SegmentContainer> containers;
  std::vector<OwnIndicator> ownIndicators;
  /// A segment tap on one strip resets the own indicator paired with each other
  /// strip, when that other strip is present on the page.
  bool resetsOtherIndicators = false;
  std::vector<SingleButton> buttons;
};

/// The layout classes, in catalogue order: the 47 of groups A to D, then the
/// reading layouts of group E, one for each page of practice and prayers
/// whose printed Arabic no segment strip carries.
const std::vector<LayoutClass>& layoutCatalogue();

/// The class named `name` (exact), or null.
const LayoutClass* findLayoutClass(std::string_view name);

/// A label that a layout starts by name on a strip of the page.
struct StartedLabel {
  std::string_view strip;  ///< no1, chSnd or mcSound1
  std::string_view label;
};

/// Labels `cls` starts by name (label taps, "full", translations), without
/// duplicates, in button order. Segment labels come from the content's buttons.
std::vector<StartedLabel> namedLabels(const LayoutClass& cls);

/// Every sound asset `cls` plays, without duplicates, in button order.
std::vector<std::string> layoutAssets(const LayoutClass& cls);

/// Every instance name `cls` expects among its own children: containers, single
/// buttons, own indicators, own highlight clips and the translation panel.
std::vector<std::string> layoutChildNames(const LayoutClass& cls);

/// Whether a tap on `cls` can start anything: a segment container, or a
/// button with a handler that plays.
bool playsAnything(const LayoutClass& cls);

/// Every page strip instance `cls` starts or resets (mcSound1, no1, mcHeadSnd ...).
std::vector<std::string> layoutPageClips(const LayoutClass& cls);

}  // namespace vt
