#pragma once
#include <memory>

#include "platform/display/Container.h"

namespace vt {

class LessonLayout;

/// The "test me" switch of the main screen (`mcTestMe`), at the page's foot
/// on the left, across from the repeat control: shown on pages whose words are buttons, a
/// tap starts a listen-and-find round on the page (SelfTest) and a tap while
/// one runs ends it. It lights while a round runs. The app draws it.
class SelfTestSwitch : public rt::Container {
 public:
  static constexpr char kName[] = "mcTestMe";
  static constexpr char kText[] = "txtTestMe";

  static std::shared_ptr<SelfTestSwitch> create();
  /// Shows the switch where the page shown can be tested, lit while a round runs.
  void refresh();
  /// The lesson layout of the page shown, or null.
  static LessonLayout* shownLayout();
  /// Publishes testSeed (settable: seeds every round from then on), testWord
  /// (the button asked now) and testScore ("right/answered" of the round).
  static void publishStatics();

 private:
  SelfTestSwitch() = default;
  void build();
  void paint(bool lit);
  bool lit_ = false;
};

}  // namespace vt
