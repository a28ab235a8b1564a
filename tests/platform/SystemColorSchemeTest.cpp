// What a Linux desktop says about the colours it wants: GTK_THEME, then GTK 3's settings file.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "platform/desktop/SystemColorScheme.h"
#include "support/TempDir.h"

namespace {

using rt::ColorScheme;
using Scheme = std::optional<ColorScheme>;

TEST(SystemColorScheme, ThemeNames) {
  const std::pair<const char*, Scheme> cases[] = {
      {"Adwaita:dark", ColorScheme::Dark},
      {"Adwaita-dark", ColorScheme::Dark},
      {"Arc-Dark", ColorScheme::Dark},
      {" adwaita:DARK ", ColorScheme::Dark},
      {"Adwaita", ColorScheme::Light},
      {"Darkish", ColorScheme::Light},
      {"", std::nullopt},
      {"   ", std::nullopt},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(rt::schemeOfGtkTheme(name), expected) << '"' << name << '"';
}

TEST(SystemColorScheme, SettingsFile) {
  const std::pair<const char*, Scheme> cases[] = {
      {"[Settings]\ngtk-application-prefer-dark-theme=1\n", ColorScheme::Dark},
      {"[Settings]\ngtk-application-prefer-dark-theme = true\ngtk-theme-name=Adwaita\n", ColorScheme::Dark},
      {"[Settings]\ngtk-theme-name=Yaru-dark\n", ColorScheme::Dark},
      // GTK's default "no preference" does not outweigh a dark theme's name.
      {"[Settings]\ngtk-application-prefer-dark-theme=0\ngtk-theme-name=Yaru-dark\n", ColorScheme::Dark},
      {"[Settings]\ngtk-application-prefer-dark-theme=0\n", ColorScheme::Light},
      {"[Settings]\ngtk-theme-name=Adwaita\r\n", ColorScheme::Light},
      {"# gtk-application-prefer-dark-theme=1\n[Settings]\n", std::nullopt},
      {"[Other]\ngtk-application-prefer-dark-theme=1\n", std::nullopt},
      {"gtk-application-prefer-dark-theme=1\n", std::nullopt},
      {"[Settings]\ngtk-application-prefer-dark-theme=maybe\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(rt::schemeOfGtkSettings(text), expected) << text;
}

TEST(SystemColorScheme, TheVariableComesFirstThenTheConfigFolder) {
  testing_support::TempDir dir;
  std::filesystem::create_directories(dir.path() / "gtk-3.0");
  std::ofstream(dir.path() / "gtk-3.0" / "settings.ini") << "[Settings]\ngtk-application-prefer-dark-theme=1\n";
  const std::string config = dir.path().string();
  auto with = [](std::map<std::string, std::string> vars) {
    return [vars](const char* name) -> const char* {
      auto found = vars.find(name);
      return found == vars.end() ? nullptr : found->second.c_str();
    };
  };
  EXPECT_EQ(rt::systemColorScheme(with({{"XDG_CONFIG_HOME", config}})), ColorScheme::Dark);
  EXPECT_EQ(rt::systemColorScheme(with({{"XDG_CONFIG_HOME", config}, {"GTK_THEME", "Adwaita"}})), ColorScheme::Light);
  EXPECT_EQ(rt::systemColorScheme(with({{"XDG_CONFIG_HOME", config}, {"GTK_THEME", ""}})), ColorScheme::Dark)
      << "an empty variable says nothing";
  EXPECT_EQ(rt::systemColorScheme(with({{"HOME", (dir.path() / "nobody").string()}})), std::nullopt);
  EXPECT_EQ(rt::systemColorScheme(with({})), std::nullopt);
}

}  // namespace
