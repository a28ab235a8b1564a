/*
 * Keeps listeners in the order they were added and runs those whose type matches the event.
 * Dispatching sets the target, runs the handlers with the current target set, then clears the
 * current target, so it holds only while handlers run.
 */
#include "platform/display/EventDispatcher.h"

#include <algorithm>

namespace rt {

void EventDispatcher::addEventListener(const std::string& type, ListenerKey key, Handler handler) {
  // An empty function is dropped here, because calling it during a dispatch would throw.
  if (!handler) return;
  for (const Listener& l : listeners_) {
    if (l.key == key && l.type == type) return;
  }
  listeners_.push_back({type, key, std::make_shared<Handler>(std::move(handler))});
}

void EventDispatcher::removeEventListener(const std::string& type, ListenerKey key) {
  std::erase_if(listeners_, [&](const Listener& l) { return l.key == key && l.type == type; });
}

void EventDispatcher::removeListenersOf(const void* owner) {
  std::erase_if(listeners_, [&](const Listener& l) { return l.key.owner == owner; });
}

bool EventDispatcher::hasEventListener(const std::string& type) const {
  return std::any_of(listeners_.begin(), listeners_.end(), [&](const Listener& l) { return l.type == type; });
}

bool EventDispatcher::dispatchEvent(Event& event) {
  setTarget(event, this);
  invokeListeners(event);
  setCurrentTarget(event, nullptr);
  return !event.isDefaultPrevented();
}

void EventDispatcher::invokeListeners(Event& event) {
  // Iterate over a snapshot so listeners may add or remove listeners while
  // running; a removed one that has not run yet is skipped, a new one waits.
  std::vector<std::shared_ptr<Handler>> snapshot;
  for (const Listener& l : listeners_) {
    if (l.type == event.type()) snapshot.push_back(l.handler);
  }
  if (snapshot.empty()) return;
  setCurrentTarget(event, this);
  for (const std::shared_ptr<Handler>& handler : snapshot) {
    if (event.isImmediatePropagationStopped()) break;
    // Compares the handler pointer, not the key: a listener removed and added again under the same
    // key during this dispatch has a new pointer, so it counts as new and waits for the next
    // event.
    bool stillListening =
        std::any_of(listeners_.begin(), listeners_.end(), [&](const Listener& l) { return l.handler == handler; });
    if (!stillListening) continue;
    (*handler)(event);
  }
}

}  // namespace rt
