#include "lessons/RepeatMode.h"

#include <array>
#include <utility>

#include "platform/base/Log.h"
#include "platform/storage/SharedStorage.h"

namespace vt {

namespace {
constexpr char kRecord[] = "settings";
constexpr char kCountKey[] = "repeatCount";
constexpr char kGapKey[] = "repeatGap";

constexpr std::array<std::pair<RepeatMode::Count, std::string_view>, 5> kCounts{{
    {RepeatMode::Count::Once, "once"},
    {RepeatMode::Count::Three, "3"},
    {RepeatMode::Count::Five, "5"},
    {RepeatMode::Count::Ten, "10"},
    {RepeatMode::Count::Forever, "forever"},
}};
constexpr std::array<std::pair<RepeatMode::Gap, std::string_view>, 3> kGaps{{
    {RepeatMode::Gap::None, "none"},
    {RepeatMode::Gap::Length, "length"},
    {RepeatMode::Gap::Twice, "twice"},
}};

std::optional<std::string> keptText(const rt::SharedStorage& record, const char* key) {
  std::optional<rt::StoredValue> kept = record.get(key);
  if (!kept) return std::nullopt;
  if (const std::string* text = kept->asText()) return *text;
  return std::string();
}
}  // namespace

RepeatMode::Count RepeatMode::count = RepeatMode::Count::Forever;
RepeatMode::Gap RepeatMode::gap = RepeatMode::Gap::None;
bool RepeatMode::held = false;

int RepeatMode::passes(Count c) {
  switch (c) {
    case Count::Once: return 1;
    case Count::Three: return 3;
    case Count::Five: return 5;
    case Count::Ten: return 10;
    case Count::Forever: return 0;
  }
  return 0;
}

int RepeatMode::gapFactor(Gap g) {
  switch (g) {
    case Gap::None: return 0;
    case Gap::Length: return 1;
    case Gap::Twice: return 2;
  }
  return 0;
}

std::string_view RepeatMode::name(Count c) {
  for (const auto& [value, text] : kCounts)
    if (value == c) return text;
  return {};
}

std::string_view RepeatMode::name(Gap g) {
  for (const auto& [value, text] : kGaps)
    if (value == g) return text;
  return {};
}

std::optional<RepeatMode::Count> RepeatMode::countNamed(std::string_view text) {
  for (const auto& [value, named] : kCounts)
    if (named == text) return value;
  return std::nullopt;
}

std::optional<RepeatMode::Gap> RepeatMode::gapNamed(std::string_view text) {
  for (const auto& [value, named] : kGaps)
    if (named == text) return value;
  return std::nullopt;
}

void RepeatMode::load() {
  reset();
  auto record = rt::SharedStorage::getLocal(kRecord);
  if (std::optional<std::string> kept = keptText(*record, kCountKey)) {
    if (auto c = countNamed(*kept))
      count = *c;
    else
      rt::logWarning(std::string(kRecord) + " record: " + kCountKey + " is not a repeat count; repeating for ever");
  }
  if (std::optional<std::string> kept = keptText(*record, kGapKey)) {
    if (auto g = gapNamed(*kept))
      gap = *g;
    else
      rt::logWarning(std::string(kRecord) + " record: " + kGapKey + " is not a repeat gap; repeating without one");
  }
}

void RepeatMode::keep() {
  auto record = rt::SharedStorage::getLocal(kRecord);
  record->set(kCountKey, rt::StoredValue(std::string(name(count))));
  record->set(kGapKey, rt::StoredValue(std::string(name(gap))));
  if (!record->flush())
    rt::logWarning(std::string(kRecord) + " record could not be written; the repeat mode holds until the app ends");
}

void RepeatMode::reset() {
  count = Count::Forever;
  gap = Gap::None;
  held = false;
}

}  // namespace vt
