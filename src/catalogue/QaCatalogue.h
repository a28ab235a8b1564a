#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vt {

/// The heading recording of every question-and-answer page.
inline constexpr std::string_view kQaHeadingAsset = "sawaljawab";
/// The heading button of a question-and-answer layout.
inline constexpr std::string_view kQaHeadingButton = "btnHead";

/// Question k and its answer: the assets behind `btnQ`k and `btnAns`k.
struct QaPair {
  std::string_view question;
  std::string_view answer;
};

/// One question-and-answer layout class.
struct QaClass {
  std::string_view name;
  bool guarded = false;       ///< taps after a drag of more than 5 are ignored
  std::vector<QaPair> pairs;  ///< in order, k = 1..n
};

/// The three question-and-answer classes: q12_364, q13_468, q14_503.
const std::vector<QaClass>& qaCatalogue();

/// The class named `name`, or null.
const QaClass* findQaClass(std::string_view name);

/// "btnQ" + k and "btnAns" + k (k from 1).
std::string qaQuestionButton(int k);
std::string qaAnswerButton(int k);

/// Every asset `cls` plays: heading first, then each question and its answer.
std::vector<std::string> qaAssets(const QaClass& cls);

}  // namespace vt
