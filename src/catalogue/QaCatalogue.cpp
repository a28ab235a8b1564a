/*
 * Keeps the question-and-answer layouts in one static table, finds a layout by name, and derives
 * from a layout the recordings it plays; the button names come from the pair's number alone.
 */
#include "catalogue/QaCatalogue.h"

namespace vt {

const std::vector<QaClass>& qaCatalogue() {
  static const std::vector<QaClass> table{
      {"q12_364",
       true,
       {{"_1_tashdeed_kise_kahte", "_1_answer_wwalisakalko"},
        {"_2_nun_or_mim_musaddada_me_kya_hoga", "_2_num_or_mimmegunnahoga"},
        {"_3_musaddad_hurf_ko_kis_tarah", "_3_ans_musaddad_hurf_ko_do_bar"},
        {"_4_idgaam_ka_kya_Torvel_hai", "_4_nun_sakin_or_tanween_kebaad"},
        {"_5_eklaab_ka_kya_Torvel_hai", "_5_nunsakin_or_tanween_ans"}}},
      {"q13_468",
       true,
       {{"_1_mim_sakin_ke_kitne", "_1_mim_ke_teen"},
        {"_2_idgaame_sakwi_ka_Torvel_kya", "_2_mim_sakin_ke_baad"},
        {"_3_ekhfaye_safwi_ka_kya", "_3_anss"},
        {"_4_q", "_4_ans"},
        {"_5_ques", "_5_ans"},
        {"_6_ques", "_6_ans"}}},
      {"q14_503", false, {{"_1_q", "_1_ans"}, {"_2_hurufe_yarmaloon", "_2_ans"}, {"_3_q", "_3_ans"}}},
  };
  return table;
}

// The pointer leads into the static table, so it stays valid until the program ends. The match is
// exact and case-sensitive.
const QaClass* findQaClass(std::string_view name) {
  for (const auto& cls : qaCatalogue())
    if (cls.name == name) return &cls;
  return nullptr;
}

std::string qaQuestionButton(int k) { return "btnQ" + std::to_string(k); }
std::string qaAnswerButton(int k) { return "btnAns" + std::to_string(k); }

// A class of n pairs gives 2n + 1 names: q12_364 with its 5 pairs gives 11.
std::vector<std::string> qaAssets(const QaClass& cls) {
  std::vector<std::string> out{std::string(kQaHeadingAsset)};
  for (const auto& pair : cls.pairs) {
    out.emplace_back(pair.question);
    out.emplace_back(pair.answer);
  }
  return out;
}

}  // namespace vt
