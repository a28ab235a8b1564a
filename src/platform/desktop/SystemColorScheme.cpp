#include "platform/desktop/SystemColorScheme.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace rt {

namespace {

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

std::string trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A settings file is a few lines; anything this long is not one.
constexpr std::streamsize kMostSettingsBytes = 1 << 16;

}  // namespace

std::optional<ColorScheme> schemeOfGtkTheme(const std::string& name) {
  std::string theme = lower(trimmed(name));
  if (theme.empty()) return std::nullopt;
  return endsWith(theme, ":dark") || endsWith(theme, "-dark") ? ColorScheme::Dark : ColorScheme::Light;
}

std::optional<ColorScheme> schemeOfGtkSettings(const std::string& settings) {
  std::istringstream lines(settings);
  std::string line;
  bool inSettings = false;
  std::optional<ColorScheme> preferred, byName;
  while (std::getline(lines, line)) {
    line = trimmed(line);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line[0] == '[') {
      inSettings = lower(line) == "[settings]";
      continue;
    }
    size_t equals = line.find('=');
    if (!inSettings || equals == std::string::npos) continue;
    std::string key = lower(trimmed(line.substr(0, equals))), value = lower(trimmed(line.substr(equals + 1)));
    if (key == "gtk-application-prefer-dark-theme") {
      if (value == "1" || value == "true")
        preferred = ColorScheme::Dark;
      else if (value == "0" || value == "false")
        preferred = ColorScheme::Light;
    } else if (key == "gtk-theme-name") {
      byName = schemeOfGtkTheme(value);
    }
  }
  // A dark preference wins over a light theme's name; a light "preference"
  // is only GTK's default, so a dark theme's name wins over it.
  if (preferred == ColorScheme::Dark) return preferred;
  return byName ? byName : preferred;
}

std::optional<ColorScheme> systemColorScheme(const DataFolder::Environment& environment) {
  if (const char* theme = environment("GTK_THEME")) {
    if (auto scheme = schemeOfGtkTheme(theme)) return scheme;
  }
  std::filesystem::path config;
  const char* xdg = environment("XDG_CONFIG_HOME");
  const char* home = environment("HOME");
  if (xdg && *xdg && std::filesystem::path(xdg).is_absolute())
    config = xdg;
  else if (home && *home)
    config = std::filesystem::path(home) / ".config";
  else
    return std::nullopt;
  std::ifstream file(config / "gtk-3.0" / "settings.ini", std::ios::binary);
  if (!file) return std::nullopt;
  std::string text(static_cast<size_t>(kMostSettingsBytes), '\0');
  file.read(text.data(), kMostSettingsBytes);
  text.resize(static_cast<size_t>(file.gcount()));
  return schemeOfGtkSettings(text);
}

}  // namespace rt
