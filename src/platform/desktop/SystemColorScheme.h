#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "platform/base/ColorScheme.h"
#include "platform/desktop/DataFolder.h"

namespace rt {

/// The scheme a Linux desktop asks apps for, read the cheap ways: the
/// GTK_THEME variable (a ":dark" variant or a name ending in "-dark"), else
/// GTK 3's settings file under XDG_CONFIG_HOME (or ~/.config):
/// gtk-application-prefer-dark-theme, then a gtk-theme-name ending in "-dark".
/// Nothing when neither says (SDL 2.26 has no call for it; the settings
/// portal would need a D-Bus round trip at every start).
std::optional<ColorScheme> systemColorScheme(const DataFolder::Environment& environment);

/// What a GTK theme name says about the scheme: dark for "Name:dark" or
/// "Name-dark", light for another name, nothing for an empty one.
std::optional<ColorScheme> schemeOfGtkTheme(const std::string& name);

/// What the text of a GTK 3 settings.ini says, or nothing.
std::optional<ColorScheme> schemeOfGtkSettings(const std::string& settings);

}  // namespace rt
