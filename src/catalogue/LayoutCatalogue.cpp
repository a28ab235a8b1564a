#include "catalogue/LayoutCatalogue.h"

#include <algorithm>
#include <deque>
#include <string>

namespace vt {

namespace {

using A = ButtonAction;
using G = LayoutGroup;

// These steps differ in whose clip they act on. The page and one layout both use the name
// kHeadHighlight, so the owner is what separates the two clips.
const Step kPageHeadFrom2{StepOwner::Page, kHeadHighlight, StepAction::PlayFromFrame2};
const Step kPageHeadReset{StepOwner::Page, kHeadHighlight, StepAction::Reset};
const Step kOwnHeadFrom2{StepOwner::Layout, kHeadHighlight, StepAction::PlayFromFrame2};
const Step kOwnHeadIndicatorFrom2{StepOwner::Layout, "mcHeadSndIndicator", StepAction::PlayFromFrame2};

SegmentContainer con(std::string_view name, std::string_view strip, std::vector<Step> before = {}) {
  return {name, strip, std::move(before)};
}

// Without a strip argument the label plays on "no1". Passing "chSnd" also adds the heading reset,
// so label("ch1", "ch1", "chSnd") carries one before step and label("btnMufradaat", "lbl") carries
// none.
SingleButton label(std::string_view name, std::string_view lbl, std::string_view strip = "no1") {
  // The chapter-sound buttons share the page's heading highlight, so they clear it first.
  std::vector<Step> before;
  if (strip == "chSnd") before.push_back(kPageHeadReset);
  return {name, A::LabelTap, lbl, strip, {}, std::move(before), {}};
}

// Label and strip stay empty because the recording plays by itself; namedLabels and
// layoutPageClips rely on that emptiness to skip them.
SingleButton sound(std::string_view name, std::string_view asset, std::vector<Step> after = {}) {
  return {name, A::SoundTap, {}, {}, asset, {}, std::move(after)};
}

// Listing a button that does nothing still matters: layoutChildNames reports it as an expected
// child.
SingleButton noHandler(std::string_view name) { return {name, A::NoHandler, {}, {}, {}, {}, {}}; }

// Both an asset and a label are set, since one tap starts the recording and also runs "mcSound1"
// from "full". The button therefore shows up in both layoutAssets and namedLabels.
SingleButton fullRecitation(std::string_view asset) {
  return {"btnPlay", A::FullRecitation, "full", "mcSound1", asset, {}, {}};
}

// The asset stays empty: the tap plays a strip label. The action itself makes layoutChildNames add
// the translation panel.
SingleButton translation(std::string_view lbl) {
  return {"btnTarguma", A::TranslationReveal, lbl, "mcSound1", {}, {}, {}};
}

std::vector<SingleButton> vowelMarks() {
  std::vector<SingleButton> out;
  for (auto [name, asset] :
       {std::pair<std::string_view, std::string_view>{"btnZabar", "zabar"}, {"btnPais", "pais"}, {"btnZair", "zair"}})
    out.push_back({name, A::VowelMark, {}, {}, asset, {kPageHeadReset}, {}});
  return out;
}

// The first list is taken by value and extended, so its buttons come first and the caller's second
// list is unchanged. Button order carries through to the lists derived from the table.
std::vector<SingleButton> join(std::vector<SingleButton> a, const std::vector<SingleButton>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Heading layout: a label button for "lbl" and the heading button.
LayoutClass heading(std::string_view name, bool guarded, std::string_view labelButton, std::string_view asset,
                    Step then = kPageHeadFrom2) {
  // The label button plays on "no1", and the heading button runs `then` once its recording has
  // started. By default that is the page's highlight; a layout with its own highlight passes
  // another step.
  return {name, G::Heading, guarded, false,
          {},   {},         false,   {label(labelButton, "lbl"), sound("btn_takhtino11", asset, {then})}};
}

LayoutClass one(std::string_view name, bool guarded, SegmentContainer container, bool records,
                std::vector<SingleButton> buttons = {}, std::string_view indicator = {}) {
  std::vector<OwnIndicator> own;
  // The indicator is paired with the container's strip here, before the container is moved from in
  // the return below. An empty indicator name means the layout has none of its own.
  if (!indicator.empty()) own.push_back({indicator, container.strip});
  return {name, G::OneContainer, guarded, records, {std::move(container)}, std::move(own), false, std::move(buttons)};
}

LayoutClass multi(std::string_view name, int strips, std::vector<SingleButton> buttons = {}) {
  std::vector<SegmentContainer> cons{con("btnCon1", "mcSound1"), con("btnCon2", "mcSound2")};
  // Just the value 3 adds a third container; any other count yields two. Container n is tied to
  // strip n, as in "btnCon2" with "mcSound2".
  if (strips == 3) cons.push_back(con("btnCon3", "mcSound3"));
  return {name, G::MultiStrip, false, true, std::move(cons), {}, false, std::move(buttons)};
}

// Two strips, each with its own indicator; starting one strip clears the other's.
LayoutClass twinIndicators(std::string_view name, std::vector<SingleButton> buttons) {
  // Starts from the plain two-strip layout and then overrides what differs. The indicator pairs
  // must name the same strips that multi() assigned, or an indicator would follow a strip that its
  // layout does not start.
  LayoutClass cls = multi(name, 2, std::move(buttons));
  cls.guarded = true;
  cls.ownIndicators = {{"mcIndi1", "mcSound1"}, {"mcIndi2", "mcSound2"}};
  cls.resetsOtherIndicators = true;
  return cls;
}

LayoutClass recitation(std::string_view name, bool guarded, std::string_view asset,
                       const std::vector<SingleButton>& more = {}, std::vector<Step> before = {}) {
  // The play button comes first and the extra buttons follow it. `before` belongs to the segment
  // container, so the play button does not run those steps.
  return {name,
          G::Recitation,
          guarded,
          false,
          {con("mcBtnCon", "mcSound1", std::move(before))},
          {},
          false,
          join({fullRecitation(asset)}, more)};
}

// Names made from a page number live as long as the table that views them.
std::string_view kept(std::string name) {
  static std::deque<std::string> names;
  return names.emplace_back(std::move(name));
}

// A reading page: each Arabic text printed on it is a button of its own that
// plays that text's own short recording, `_readP_K` for the K-th text of page P.
LayoutClass reading(std::string_view name, int page, int texts) {
  std::vector<SingleButton> buttons;
  for (int k = 1; k <= texts; ++k)
    buttons.push_back(sound(kept(std::string(kReadButton) + std::to_string(k)),
                            kept("_read" + std::to_string(page) + "_" + std::to_string(k))));
  return {name, G::Reading, false, false, {}, {}, false, std::move(buttons)};
}

std::vector<LayoutClass> build() {
  const auto c1 = con("btnCon1", "mcSound1");
  const auto mc = con("mcBtnCon", "mcSound1");
  const std::vector<Step> thenReset{kPageHeadReset};
  std::vector<LayoutClass> t{
      heading("m25_57", false, "btnMufradaat", "_takhti_no_11"),
      heading("m26_103", false, "btnMufradaat", "_takhti_no_12"),
      heading("m27_116", true, "btnMufradaat", "_takhti_no_13", kOwnHeadFrom2),
      heading("m28_130", false, "btnMufradaat", "_takhti_no_14"),
      heading("m29_259", false, "btnMufradaat", "_takhti_no_15"),
      heading("m292_273", false, "btnMufradaat", "_takhti_no_16"),
      heading("m30_293", false, "btnMufradaat", "_takhti_no_17"),
      heading("m312_313", false, "btnMufradaat", "_takhti19"),
      heading("m33_338", false, "btnMufradaat", "_takhti22"),
      heading("m34_365", false, "btnMufradaat1", "_takhti23"),
      heading("m35_375", false, "btnMufradaat", "_takhti24"),
      heading("m37_409", true, "btnMufradaat", "_takhti25", kOwnHeadIndicatorFrom2),

      one("aayatul_kursi_518", false, mc, true),
      one("DUA1_533", true, mc, true, {}, "mcIndi"),
      one("surate1_504", true, mc, true, {}, "mcIndi"),
      one("mcAzan_498", true, mc, false, {}, "mcInd"),
      one("mcYarmaloonClip_385", false, c1, true),
      one("m26c23_113", false, c1, true, {noHandler("btnMufradaat")}),
      one("m31_308", false, mc, true, {label("btnMufradaat", "lbl")}),
      one("mcAbUbWala_92", false, mc, true, {label("btnMufradaat", "lbl")}),
      one("m29c21_266", false, mc, true, {label("btnKamri", "kamri"), label("btnSamsi", "shamsi")}),
      one("m27c4_126", false, mc, true, {sound("btnLower", "_5yechandmisalehai")}),
      one("m28co2_136", false, c1, true, {sound("btnLower", "_7issabakme")}),
      one("m286_254", false, c1, true, {sound("btnLower", "_8issabakmebaarek", thenReset)}),
      one("m33c0_349", false, mc, true, {sound("btnLower", "_18izhaaresafvi", thenReset)}),
      one("m352_389", false, c1, true, {sound("btnLower", "_21baa", thenReset)}),
      one("m34c0_372", false, mc, true, {sound("btnMufradaat1", "_20iklaab")}),
      one("m40_2_455", false, con("btnCon2", "mcSound2"), true, {sound("btnMufradaat", "_23izraikawaid")}),
      one("m41_a_465", false, con("btnCon2", "mcSound1"), true, {sound("btnMufradaat", "_23izraikawaid")}),
      one("mcLafjeAllahKaTorvel_290", false, mc, true, join({label("btnMufradaat", "lbl")}, vowelMarks())),
      one("m312cp_324", false, con("mcBtnCon", "mcSound1", {kPageHeadReset}), true,
          {label("ch1", "ch1", "chSnd"), label("ch2", "ch2", "chSnd"), label("ch3", "ch3", "chSnd"),
           sound("btn_takhtino2", "iskehizze", {kPageHeadFrom2}), noHandler("btnMufradaat")}),
      one("mcCon22_438", false, c1, false, {sound("btnHead", "aalamatewakf"), sound("btnSubHead", "_takhti26")}),
      one("mcCon22wokf_443", true, c1, false, {sound("btn19Last", "_akhirme1hidayat"), noHandler("btnHead")}, "mcIndi"),

      multi("m252_96", 2, {sound("btn_takhtino11", "isitarahtamamharfokobaaribaari")}),
      multi("m26c2_108", 2),
      multi("m33c1_355", 2, {sound("btnLower1", "_19ikhfayesafee"), sound("btnLower2", "_191idgaamesafee")}),
      multi("m37aa_420", 2),
      multi("m37ca_416", 2, {sound("btnMufradaat", "_22rasmulkhat")}),
      multi("m40_447", 2, {label("btnMufradaat", "lbl")}),
      multi("m38_426", 3, {sound("btnMufradaat", "_22rasmulkhat")}),
      twinIndicators("m41_458", {sound("btnLower", "_24donozagah",
                                       {{StepOwner::Layout, "mcIndi1", StepAction::Reset},
                                        {StepOwner::Layout, "mcIndi2", StepAction::Reset}})}),

      recitation("m42_469", false, "firstcalima", {label("btnMufradaat", "lbl")}, {kPageHeadReset}),
      recitation("m421_475", false, "secondkalima"),
      recitation("m42c2_479", false, "thirdkalima"),
      recitation("m43_483", false, "fourkalima"),
      recitation("m432_487", false, "fifthkalima", {translation("_15")}),
      recitation("mcKalima6_493", true, "sixkalima", {translation("_14")}),

      reading("mcRead7_601", 7, 18),
      reading("mcRead20_602", 20, 6),
      reading("mcRead27_603", 27, 25),
      reading("mcRead32_604", 32, 5),
      reading("mcRead43_605", 43, 3),
      reading("mcRead44_606", 44, 1),
      reading("mcRead48_608", 48, 6),
      reading("mcRead49_609", 49, 7),
      reading("mcRead50_610", 50, 5),
      reading("mcRead51_611", 51, 2),
      reading("mcRead52_612", 52, 7),
      reading("mcRead59_613", 59, 2),
  };
  return t;
}

template <class T>
void addUnique(std::vector<T>& out, T value) {
  // The linear search keeps the order of first appearance, which a set would lose; the lists built
  // here are short.
  if (std::find(out.begin(), out.end(), value) == out.end()) out.push_back(std::move(value));
}

}  // namespace

const std::vector<LayoutClass>& layoutCatalogue() {
  static const std::vector<LayoutClass> table = build();
  return table;
}

// The match is exact and case-sensitive. The returned pointer refers into the static table, which
// is not changed after it is built, so it stays valid while the table exists.
const LayoutClass* findLayoutClass(std::string_view name) {
  for (const auto& cls : layoutCatalogue())
    if (cls.name == name) return &cls;
  return nullptr;
}

std::vector<StartedLabel> namedLabels(const LayoutClass& cls) {
  std::vector<StartedLabel> out;
  for (const auto& b : cls.buttons) {
    if (b.label.empty()) continue;
    // Strip and label are compared together, because the same label on two strips means two
    // different starts. For "mcKalima6_493" the result is "full" and then "_14", both on
    // "mcSound1".
    bool seen = std::any_of(out.begin(), out.end(),
                            [&](const StartedLabel& s) { return s.strip == b.strip && s.label == b.label; });
    if (!seen) out.push_back({b.strip, b.label});
  }
  return out;
}

std::vector<std::string> layoutAssets(const LayoutClass& cls) {
  std::vector<std::string> out;
  // Buttons without a recording are skipped, so "m29c21_266", whose two buttons are both label
  // taps, gives an empty list.
  for (const auto& b : cls.buttons)
    if (!b.asset.empty()) addUnique(out, std::string(b.asset));
  return out;
}

// Placed children come first, then clips that are known just through steps. "m27_116" gives
// btnMufradaat, btn_takhtino11 and mcHeadSnd, the last found in the heading button's follow-up
// step. In "m41_458" the steps name indicators already listed, so they add nothing.
std::vector<std::string> layoutChildNames(const LayoutClass& cls) {
  std::vector<std::string> out;
  for (const auto& c : cls.containers) addUnique(out, std::string(c.name));
  for (const auto& b : cls.buttons) addUnique(out, std::string(b.name));
  for (const auto& i : cls.ownIndicators) addUnique(out, std::string(i.name));
  auto ownSteps = [&](const std::vector<Step>& steps) {
    // Steps owned by the page are left out here; layoutPageClips collects those.
    for (const auto& s : steps)
      if (s.owner == StepOwner::Layout) addUnique(out, std::string(s.clip));
  };
  for (const auto& c : cls.containers) ownSteps(c.before);
  for (const auto& b : cls.buttons) {
    ownSteps(b.before);
    ownSteps(b.after);
    // No field of the button names the panel, so its presence has to be derived from the action.
    if (b.action == ButtonAction::TranslationReveal) addUnique(out, std::string(kTranslationPanel));
  }
  return out;
}

bool playsAnything(const LayoutClass& cls) {
  if (!cls.containers.empty()) return true;
  for (const SingleButton& b : cls.buttons) {
    if (b.action != ButtonAction::NoHandler) return true;
  }
  return false;
}

// Gathers strips and page-owned step clips, containers before buttons. "m42_469" gives mcSound1
// from its container, mcHeadSnd from that container's before step, and no1 from its label button;
// the play button's mcSound1 is already present.
std::vector<std::string> layoutPageClips(const LayoutClass& cls) {
  std::vector<std::string> out;
  auto pageSteps = [&](const std::vector<Step>& steps) {
    for (const auto& s : steps)
      if (s.owner == StepOwner::Page) addUnique(out, std::string(s.clip));
  };
  for (const auto& c : cls.containers) {
    addUnique(out, std::string(c.strip));
    pageSteps(c.before);
  }
  for (const auto& b : cls.buttons) {
    // Sound, vowel-mark and handler-free buttons have no strip, and without this check an empty
    // name would enter the list.
    if (!b.strip.empty()) addUnique(out, std::string(b.strip));
    pageSteps(b.before);
    pageSteps(b.after);
  }
  return out;
}

}  // namespace vt
