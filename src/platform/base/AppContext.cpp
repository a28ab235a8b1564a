#include "platform/base/AppContext.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace rt {

namespace {

// Live contexts, most recent last: a relaunch briefly holds two runtimes.
std::vector<AppContext*>& contextStack() {
  static std::vector<AppContext*> stack;
  return stack;
}

}  // namespace

AppContext::AppContext() { contextStack().push_back(this); }

AppContext::~AppContext() { withdraw(); }

void AppContext::withdraw() { std::erase(contextStack(), this); }

AppContext& AppContext::current() {
  auto& stack = contextStack();
  if (stack.empty()) throw std::logic_error("no app context exists: construct an rt::Runtime first");
  return *stack.back();
}

bool AppContext::exists() { return !contextStack().empty(); }

}  // namespace rt
