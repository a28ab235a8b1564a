#include "shared/ThemeChoice.h"

#include <optional>
#include <string>

#include "platform/base/Log.h"
#include "platform/display/Stage.h"
#include "platform/runtime/Runtime.h"
#include "platform/services/Services.h"
#include "platform/storage/SharedStorage.h"

namespace vt {

namespace {

constexpr char kRecord[] = "settings";
constexpr char kSchemeKey[] = "colorScheme";
constexpr char kDark[] = "dark";
constexpr char kLight[] = "light";

std::optional<rt::ColorScheme> keptScheme() {
  std::optional<rt::StoredValue> kept = rt::SharedStorage::getLocal(kRecord)->get(kSchemeKey);
  if (!kept) return std::nullopt;
  const std::string* name = kept->asText();
  if (name && *name == kDark) return rt::ColorScheme::Dark;
  if (name && *name == kLight) return rt::ColorScheme::Light;
  rt::logWarning(std::string(kRecord) + " record: " + kSchemeKey + " is neither \"" + kDark + "\" nor \"" + kLight +
                 "\"; following the system");
  return std::nullopt;
}

}  // namespace

void ThemeChoice::applyAtStart() {
  std::optional<rt::ColorScheme> scheme = keptScheme();
  if (!scheme) {
    const rt::Services* s = rt::runtime().services();
    if (s) scheme = s->systemColorScheme();
  }
  rt::runtime().stage().setColorScheme(scheme.value_or(rt::ColorScheme::Light));
}

rt::ColorScheme ThemeChoice::current() { return rt::runtime().stage().colorScheme(); }

void ThemeChoice::choose(rt::ColorScheme scheme) {
  rt::runtime().stage().setColorScheme(scheme);
  auto record = rt::SharedStorage::getLocal(kRecord);
  record->set(kSchemeKey, rt::StoredValue(scheme == rt::ColorScheme::Dark ? kDark : kLight));
  if (!record->flush())
    rt::logWarning(std::string(kRecord) + " record could not be written; the colours hold until the app ends");
}

}  // namespace vt
