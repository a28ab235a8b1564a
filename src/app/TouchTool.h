#pragma once
#include "platform/display/Container.h"

namespace vt {

/// The swipe input: an empty, invisible child of the root at its origin that
/// reports every press, move and release on the stage as a TouchToolEvent.
class TouchTool : public rt::Container {
 public:
  TouchTool();
  ~TouchTool() override;
  /// Starts listening on the whole stage. Must be on the stage already.
  void InitTouchMode();

 private:
  void onStageDown(rt::MouseEvent& event);
  void onStageMove(rt::MouseEvent& event);
  void onStageUp(rt::MouseEvent& event);
  void report(const std::string& type, const rt::MouseEvent& event);
  rt::Container* listeningOn_ = nullptr;
};

}  // namespace vt
