// Scenario text through the scenario parser. What it accepts must be something
// the runner can honour, so an accepted command that names no frame or puts
// the pointer nowhere counts as a finding too.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/headless/Scenario.h"

namespace {
void require(bool holds, const rt::ScenarioCommand& command, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "accepted line %d \"%s\": %s\n", command.line, command.source.c_str(), what);
  std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rt::ScenarioParseError error;
  auto scenario = rt::Scenario::parse(std::string(reinterpret_cast<const char*>(data), size), &error);
  if (!scenario) return 0;
  using Kind = rt::ScenarioCommand::Kind;
  for (const rt::ScenarioCommand& c : scenario->commands()) {
    if (c.kind == Kind::ExpectFrame) require(c.frame >= 1 || !c.label.empty(), c, "expects no frame");
    require(std::isfinite(c.point.x) && std::isfinite(c.point.y), c, "a point that is not a number");
    require(std::isfinite(c.dx) && std::isfinite(c.dy), c, "a drag distance that is not a number");
  }
  return 0;
}
