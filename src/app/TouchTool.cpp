/*
 * Turns the stage's mouse events into touch events in the root's coordinates. Three stage handlers
 * feed one report step, which converts the point and dispatches the result from the tool itself,
 * where the root listens.
 */
#include "app/TouchTool.h"

#include "app/TouchToolEvent.h"
#include "platform/display/Stage.h"
#include "platform/runtime/Runtime.h"

namespace vt {

TouchTool::TouchTool() {
  name = "TouchTool";
  visible = false;
  mouseEnabled = false;
  mouseChildren = false;
}

TouchTool::~TouchTool() {
  // The pointer is followed only when it equals the current runtime's stage, because that runtime
  // may have gone before the tool.
  if (listeningOn_ && rt::Runtime::exists() && listeningOn_ == &rt::runtime().stage()) {
    listeningOn_->removeListenersOf(this);
  }
}

void TouchTool::InitTouchMode() {
  rt::Stage& stage = rt::runtime().stage();
  listeningOn_ = &stage;
  stage.addEventListener(rt::EventType::kMouseDown, this, &TouchTool::onStageDown);
  stage.addEventListener(rt::EventType::kMouseMove, this, &TouchTool::onStageMove);
  stage.addEventListener(rt::EventType::kMouseUp, this, &TouchTool::onStageUp);
}

void TouchTool::onStageDown(rt::MouseEvent& event) { report(TouchToolEvent::TOUCH_DOWN, event); }
void TouchTool::onStageMove(rt::MouseEvent& event) { report(TouchToolEvent::TOUCH_MOVE, event); }
void TouchTool::onStageUp(rt::MouseEvent& event) { report(TouchToolEvent::TOUCH_UP, event); }

void TouchTool::report(const std::string& type, const rt::MouseEvent& event) {
  // The tool sits at the root's origin, so its local coordinates are the root's.
  TouchToolEvent swipe(type, globalToLocal(event.stagePoint()));
  // Bubbling is off by default here, so listeners have to be added to the tool itself.
  dispatchEvent(swipe);
}

}  // namespace vt
