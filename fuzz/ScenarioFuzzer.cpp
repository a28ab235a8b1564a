// Scenario text through the scenario parser.
#include <cstdint>
#include <string>

#include "platform/headless/Scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rt::ScenarioParseError error;
  rt::Scenario::parse(std::string(reinterpret_cast<const char*>(data), size), &error);
  return 0;
}
