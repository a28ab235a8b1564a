#include "platform/base/AppContext.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <vector>

namespace rt {

namespace {

// Live contexts, most recent last: a relaunch briefly holds two runtimes.
// Only their app thread changes or reads the stack.
std::vector<AppContext*>& contextStack() {
  static std::vector<AppContext*> stack;
  return stack;
}

// The app thread of the current context (none when there is no context), for
// the threads that ask whether they are it: each new value is stored while
// the stack is changed, by the app thread itself.
std::atomic<std::thread::id>& currentThread() {
  static std::atomic<std::thread::id> id;
  return id;
}

}  // namespace

AppContext::AppContext() {
  contextStack().push_back(this);
  currentThread() = thread_;
}

AppContext::~AppContext() { withdraw(); }

void AppContext::withdraw() {
  auto& stack = contextStack();
  std::erase(stack, this);
  currentThread() = stack.empty() ? std::thread::id() : stack.back()->thread_;
}

AppContext& AppContext::current() {
  auto& stack = contextStack();
  if (stack.empty()) throw std::logic_error("no app context exists: construct an rt::Runtime first");
  return *stack.back();
}

bool AppContext::exists() { return !contextStack().empty(); }

AppContext* AppContext::onThisThread() {
  // Another thread sees an id that is not its own and never touches the
  // stack; the app thread reads the stack it alone changes.
  if (currentThread().load() != std::this_thread::get_id()) return nullptr;
  auto& stack = contextStack();
  return stack.empty() ? nullptr : stack.back();
}

}  // namespace rt
