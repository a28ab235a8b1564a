/*
 * Finds the display objects behind an event's dispatchers and converts a pointer's stage position
 * into the current target's space, else the target's, else leaves it in stage units.
 */
#include "platform/display/Event.h"

#include "platform/display/DisplayObject.h"

namespace rt {

DisplayObject* Event::targetObject() const { return dynamic_cast<DisplayObject*>(target_); }

DisplayObject* Event::currentTargetObject() const { return dynamic_cast<DisplayObject*>(currentTarget_); }

Point MouseEvent::localPoint() const {
  if (const DisplayObject* space = currentTargetObject()) return space->globalToLocal(stage_);
  if (const DisplayObject* space = targetObject()) return space->globalToLocal(stage_);
  return stage_;
}

}  // namespace rt
