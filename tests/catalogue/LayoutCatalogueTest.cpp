#include "catalogue/LayoutCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "catalogue/QaCatalogue.h"
#include "catalogue/SoundAssetList.h"

namespace vt {
namespace {

bool contains(const std::vector<std::string>& v, std::string_view s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

// The pointer refers into the layout's own button list, so the layout must outlive it. An unknown
// name gives null, which some callers below dereference directly, so a renamed button can crash
// the test instead of failing it cleanly.
const SingleButton* button(const LayoutClass& cls, std::string_view name) {
  for (const auto& b : cls.buttons)
    if (b.name == name) return &b;
  return nullptr;
}

TEST(LayoutCatalogue, GroupsGuardsAndRecording) {
  const auto& table = layoutCatalogue();
  ASSERT_EQ(table.size(), 59u);
  std::map<LayoutGroup, int> groups;
  std::set<std::string_view> guarded, names;
  for (const auto& cls : table) {
    ++groups[cls.group];
    names.insert(cls.name);
    if (cls.guarded) guarded.insert(cls.name);
    // Group shapes: headings have no container, recitations exactly the one.
    if (cls.group == LayoutGroup::Heading) {
      EXPECT_TRUE(cls.containers.empty()) << cls.name;
    }
    if (cls.group == LayoutGroup::OneContainer) {
      EXPECT_EQ(cls.containers.size(), 1u) << cls.name;
    }
    if (cls.group == LayoutGroup::MultiStrip) {
      EXPECT_GE(cls.containers.size(), 2u) << cls.name;
    }
    if (cls.group == LayoutGroup::Recitation) {
      EXPECT_FALSE(cls.records) << cls.name;
      ASSERT_NE(button(cls, "btnPlay"), nullptr) << cls.name;
      EXPECT_EQ(button(cls, "btnPlay")->label, "full");
    }
    if (cls.group == LayoutGroup::Reading) {
      EXPECT_TRUE(cls.containers.empty()) << cls.name;
      EXPECT_FALSE(cls.buttons.empty()) << cls.name;
    }
  }
  EXPECT_EQ(names.size(), 59u);
  EXPECT_EQ(groups[LayoutGroup::Heading], 12);
  EXPECT_EQ(groups[LayoutGroup::OneContainer], 21);
  EXPECT_EQ(groups[LayoutGroup::MultiStrip], 8);
  EXPECT_EQ(groups[LayoutGroup::Recitation], 6);
  EXPECT_EQ(groups[LayoutGroup::Reading], 12);
  EXPECT_EQ(guarded, (std::set<std::string_view>{"m27_116", "m37_409", "DUA1_533", "surate1_504", "mcAzan_498",
                                                 "mcCon22wokf_443", "m41_458", "mcKalima6_493"}));
  for (const char* name : {"mcAzan_498", "mcCon22_438", "mcCon22wokf_443", "m42_469"})
    EXPECT_FALSE(findLayoutClass(name)->records) << name << " leaves FRAME_STR alone";
  EXPECT_TRUE(findLayoutClass("m41_a_465")->records);
}

// The number in a container's name does not settle its strip: btnCon2 drives mcSound1 in m41_a_465
// but mcSound2 in m40_2_455. The strip has to be read from the table and cannot be worked out from
// the name.
TEST(LayoutCatalogue, ContainersDriveTheirListedStrips) {
  struct Case {
    const char* layout;
    const char* container;
    const char* strip;
  } cases[] = {{"m41_a_465", "btnCon2", "mcSound1"},
               {"m40_2_455", "btnCon2", "mcSound2"},
               {"m38_426", "btnCon3", "mcSound3"},
               {"aayatul_kursi_518", "mcBtnCon", "mcSound1"},
               {"m26c23_113", "btnCon1", "mcSound1"}};
  for (const auto& c : cases) {
    const LayoutClass* cls = findLayoutClass(c.layout);
    ASSERT_NE(cls, nullptr) << c.layout;
    // Containers are searched by name, so their order within a layout is free to change without
    // breaking these cases.
    auto it = std::find_if(cls->containers.begin(), cls->containers.end(),
                           [&](const SegmentContainer& s) { return s.name == c.container; });
    ASSERT_NE(it, cls->containers.end()) << c.layout;
    EXPECT_EQ(it->strip, c.strip) << c.layout;
  }
  // Containers that clear the page's heading highlight before starting.
  for (const char* name : {"m312cp_324", "m42_469"}) {
    const auto& before = findLayoutClass(name)->containers.at(0).before;
    ASSERT_EQ(before.size(), 1u) << name;
    EXPECT_EQ(before[0].owner, StepOwner::Page);
    EXPECT_EQ(before[0].clip, "mcHeadSnd");
    EXPECT_EQ(before[0].action, StepAction::Reset);
  }
  // The counterexample: this layout's first container starts its strip with no step beforehand.
  EXPECT_TRUE(findLayoutClass("m421_475")->containers.at(0).before.empty());
}

// An indicator can belong to the layout itself, and then it is paired with the strip it
// accompanies. m41_458 has two such pairs and resets the other indicator, while the four layouts
// in the loop have a single one and so nothing else to reset.
TEST(LayoutCatalogue, OwnIndicatorsAndHighlights) {
  const LayoutClass* twin = findLayoutClass("m41_458");
  ASSERT_NE(twin, nullptr);
  EXPECT_TRUE(twin->resetsOtherIndicators);
  ASSERT_EQ(twin->ownIndicators.size(), 2u);
  EXPECT_EQ(twin->ownIndicators[0].pairedStrip, "mcSound1");
  EXPECT_EQ(twin->ownIndicators[1].pairedStrip, "mcSound2");
  const SingleButton* lower = button(*twin, "btnLower");
  ASSERT_NE(lower, nullptr);
  EXPECT_EQ(lower->asset, "_24donozagah");
  // Both steps act on the layout's own clips, so tapping this button does not touch the page's
  // highlight.
  ASSERT_EQ(lower->after.size(), 2u);
  for (const auto& s : lower->after) {
    EXPECT_EQ(s.owner, StepOwner::Layout);
    EXPECT_EQ(s.action, StepAction::Reset);
  }

  for (auto [name, indicator] : {std::pair{"DUA1_533", "mcIndi"},
                                 {"surate1_504", "mcIndi"},
                                 {"mcAzan_498", "mcInd"},
                                 {"mcCon22wokf_443", "mcIndi"}}) {
    const LayoutClass* cls = findLayoutClass(name);
    ASSERT_EQ(cls->ownIndicators.size(), 1u) << name;
    EXPECT_EQ(cls->ownIndicators[0].name, indicator);
    EXPECT_EQ(cls->ownIndicators[0].pairedStrip, "mcSound1");
    EXPECT_FALSE(cls->resetsOtherIndicators);
  }

  // The two headings whose highlight is the layout's own; the others use the page's.
  auto headStep = [](const char* name) { return button(*findLayoutClass(name), "btn_takhtino11")->after.at(0); };
  EXPECT_EQ(headStep("m27_116").owner, StepOwner::Layout);
  EXPECT_EQ(headStep("m27_116").clip, "mcHeadSnd");
  EXPECT_EQ(headStep("m37_409").owner, StepOwner::Layout);
  EXPECT_EQ(headStep("m37_409").clip, "mcHeadSndIndicator");
  EXPECT_EQ(headStep("m25_57").owner, StepOwner::Page);
  EXPECT_EQ(headStep("m25_57").action, StepAction::PlayFromFrame2);
  // A highlight owned by the layout is listed among the children the layout must contain, while
  // one owned by the page is not, since the layout would look for it in vain.
  EXPECT_TRUE(contains(layoutChildNames(*findLayoutClass("m37_409")), "mcHeadSndIndicator"));
  EXPECT_FALSE(contains(layoutChildNames(*findLayoutClass("m25_57")), "mcHeadSnd"));
}

// The action decides which fields carry data. A sound tap names an asset, a label tap names a
// label and the strip it is on, and a full recitation names all three. The button name alone does
// not decide the action: btnHead plays a sound in mcCon22_438 but has no handler in
// mcCon22wokf_443.
TEST(LayoutCatalogue, SingleButtonActions) {
  struct Case {
    const char* layout;
    const char* button;
    ButtonAction action;
    const char* asset;
    const char* label;
    const char* strip;
  } cases[] = {
      {"m34_365", "btnMufradaat1", ButtonAction::LabelTap, "", "lbl", "no1"},
      {"m34_365", "btn_takhtino11", ButtonAction::SoundTap, "_takhti23", "", ""},
      {"m29c21_266", "btnSamsi", ButtonAction::LabelTap, "", "shamsi", "no1"},
      {"m312cp_324", "ch3", ButtonAction::LabelTap, "", "ch3", "chSnd"},
      {"m312cp_324", "btn_takhtino2", ButtonAction::SoundTap, "iskehizze", "", ""},
      {"m26c23_113", "btnMufradaat", ButtonAction::NoHandler, "", "", ""},
      {"m312cp_324", "btnMufradaat", ButtonAction::NoHandler, "", "", ""},
      {"mcCon22wokf_443", "btnHead", ButtonAction::NoHandler, "", "", ""},
      {"mcCon22_438", "btnHead", ButtonAction::SoundTap, "aalamatewakf", "", ""},
      {"mcLafjeAllahKaTorvel_290", "btnPais", ButtonAction::VowelMark, "pais", "", ""},
      {"m432_487", "btnTarguma", ButtonAction::TranslationReveal, "", "_15", "mcSound1"},
      {"mcKalima6_493", "btnTarguma", ButtonAction::TranslationReveal, "", "_14", "mcSound1"},
      {"m43_483", "btnPlay", ButtonAction::FullRecitation, "fourkalima", "full", "mcSound1"},
  };
  for (const auto& c : cases) {
    const SingleButton* b = button(*findLayoutClass(c.layout), c.button);
    ASSERT_NE(b, nullptr) << c.layout << " " << c.button;
    EXPECT_EQ(b->action, c.action) << c.layout << " " << c.button;
    EXPECT_EQ(b->asset, c.asset) << c.layout << " " << c.button;
    EXPECT_EQ(b->label, c.label) << c.layout << " " << c.button;
    EXPECT_EQ(b->strip, c.strip) << c.layout << " " << c.button;
  }
  // The sound taps that clear the page's heading highlight afterwards.
  for (const char* name : {"m286_254", "m33c0_349", "m352_389"}) {
    const auto& after = button(*findLayoutClass(name), "btnLower")->after;
    ASSERT_EQ(after.size(), 1u) << name;
    EXPECT_EQ(after[0].action, StepAction::Reset) << name;
  }
  // The same button name in another layout has no follow-up step, so the reset belongs to the
  // three layouts above and not to btnLower as such.
  EXPECT_TRUE(button(*findLayoutClass("m27c4_126"), "btnLower")->after.empty());
  EXPECT_TRUE(contains(layoutChildNames(*findLayoutClass("m432_487")), "mcTarjuma6"));
}

// A reading layout's buttons are its page's printed texts in order, each a
// sound tap with a recording no other button of the book plays.
TEST(LayoutCatalogue, ReadingButtonsEachPlayTheirOwnText) {
  std::map<std::string, std::string> playedBy;
  for (const auto& cls : layoutCatalogue())
    for (const auto& b : cls.buttons)
      if (!b.asset.empty() && cls.group == LayoutGroup::Reading) playedBy[std::string(b.asset)] += std::string(b.name);
  for (const auto& cls : layoutCatalogue()) {
    if (cls.group != LayoutGroup::Reading) continue;
    for (size_t k = 0; k < cls.buttons.size(); ++k) {
      const SingleButton& b = cls.buttons[k];
      EXPECT_EQ(b.name, std::string(kReadButton) + std::to_string(k + 1)) << cls.name;
      EXPECT_EQ(b.action, ButtonAction::SoundTap) << cls.name << " " << b.name;
      EXPECT_TRUE(b.before.empty() && b.after.empty()) << cls.name << " " << b.name << " lights itself";
      EXPECT_EQ(playedBy[std::string(b.asset)], b.name) << b.asset << " is played by one button";
    }
  }
  const LayoutClass* prayers = findLayoutClass("mcRead52_612");
  ASSERT_NE(prayers, nullptr);
  EXPECT_EQ(prayers->buttons.size(), 7u);
  EXPECT_EQ(prayers->buttons[6].asset, "_read52_7");
  EXPECT_FALSE(prayers->guarded);
  EXPECT_FALSE(prayers->records);
  EXPECT_EQ(layoutChildNames(*prayers).front(), "btnRead1");
}

// Gathers the strip and label pairs over the whole catalogue into a set, so a label used by
// several layouts counts once. Comparing complete sets catches an extra label as well as a missing
// one.
TEST(LayoutCatalogue, NamedLabelsAreTheListedOnes) {
  std::set<std::pair<std::string_view, std::string_view>> all;
  for (const auto& cls : layoutCatalogue())
    for (const auto& s : namedLabels(cls)) all.insert({s.strip, s.label});
  std::set<std::pair<std::string_view, std::string_view>> expected{
      {"no1", "lbl"},   {"no1", "kamri"},     {"no1", "shamsi"},   {"chSnd", "ch1"},   {"chSnd", "ch2"},
      {"chSnd", "ch3"}, {"mcSound1", "full"}, {"mcSound1", "_14"}, {"mcSound1", "_15"}};
  EXPECT_EQ(all, expected);
  auto lbls = namedLabels(*findLayoutClass("m432_487"));
  // Within one layout the order counts: the full recitation comes before the translation.
  ASSERT_EQ(lbls.size(), 2u);
  EXPECT_EQ(lbls[0].label, "full");
  EXPECT_EQ(lbls[1].label, "_15");
}

// The assets of a class are its heading followed by a question and an answer for each pair, so 5
// pairs give 1 + 2 * 5 = 11, 6 give 13 and 3 give 7.
TEST(QaCatalogue, ClassesAndAssetsInOrder) {
  ASSERT_EQ(qaCatalogue().size(), 3u);
  struct Case {
    const char* name;
    size_t pairs;
    bool guarded;
  } cases[] = {{"q12_364", 5, true}, {"q13_468", 6, true}, {"q14_503", 3, false}};
  for (const auto& c : cases) {
    const QaClass* cls = findQaClass(c.name);
    ASSERT_NE(cls, nullptr) << c.name;
    EXPECT_EQ(cls->pairs.size(), c.pairs);
    EXPECT_EQ(cls->guarded, c.guarded);
    auto assets = qaAssets(*cls);
    ASSERT_EQ(assets.size(), 1 + 2 * c.pairs);
    EXPECT_EQ(assets.front(), "sawaljawab");
  }
  const QaClass* q13 = findQaClass("q13_468");
  // Index 2 is the third pair, and the asset names count from 1. The answer's spelling follows no
  // rule derived from the question, so both names are stored in full.
  EXPECT_EQ(q13->pairs[2].question, "_3_ekhfaye_safwi_ka_kya");
  EXPECT_EQ(q13->pairs[2].answer, "_3_anss");
  EXPECT_EQ(findQaClass("q14_503")->pairs[1].question, "_2_hurufe_yarmaloon");
  EXPECT_EQ(qaQuestionButton(4), "btnQ4");
  EXPECT_EQ(qaAnswerButton(12), "btnAns12");
  EXPECT_EQ(findQaClass("q15"), nullptr);
}

// The order of the two checks matters: adjacent_find() sees only neighbouring duplicates, so it
// proves the names unique only because the list is sorted. The names spelled out below sample
// several sources, and the final loop then covers the layouts completely.
TEST(SoundAssetList, NamesEveryAssetOnce) {
  auto assets = namedSoundAssets();
  EXPECT_TRUE(std::is_sorted(assets.begin(), assets.end()));
  EXPECT_EQ(std::adjacent_find(assets.begin(), assets.end()), assets.end()) << "no duplicates";
  for (const char* a : {"fehrist", "sawaljawab", "zabar", "pais", "zair", "sixkalima", "_takhti_no_11",
                        "_191idgaamesafee", "_1_answer_wwalisakalko", "_6_ans", "_takhti26"})
    EXPECT_TRUE(contains(assets, a)) << a;
  for (const auto& cls : layoutCatalogue())
    for (const auto& a : layoutAssets(cls)) EXPECT_TRUE(contains(assets, a)) << cls.name << " " << a;
}

}  // namespace
}  // namespace vt
