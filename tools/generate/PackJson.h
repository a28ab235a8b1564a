#pragma once
// Small builders for the library file's symbols (docs/library-format.md), so
// the screens and pages read as what they draw rather than as JSON plumbing.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace vt::gen {

using Json = nlohmann::ordered_json;

/// A rectangle item of a shape; `fill`/`stroke` are "#rrggbb" or "#rrggbbaa", "" for none.
Json rectItem(double x, double y, double w, double h, const std::string& fill, double radius = 0,
              const std::string& stroke = "", double strokeWidth = 0);
Json ellipseItem(double x, double y, double w, double h, const std::string& fill, const std::string& stroke = "",
                 double strokeWidth = 0);
/// A shape symbol from its items.
Json shape(std::vector<Json> items);

/// How a text field looks; the defaults are the Hindi body style.
struct TextSpec {
  std::string text;
  std::string font = "Noto Sans Devanagari";
  double size = 26;
  std::string color = "#1d3557";
  std::string align = "left";
  std::string direction = "ltr";
  bool bold = false;
  bool multiline = false;
  double lineSpacing = 1.3;
  double width = 100, height = 30;
  bool input = false;
  std::string restrict;
  int maxChars = 0;
};
Json text(const TextSpec& spec);

/// A clip symbol with the given children (and frame count).
Json clip(std::vector<Json> children, int frames = 1);
/// A button symbol whose up and down states are the given symbols (inline or named).
Json button(Json up, Json down);
Json bitmap(const std::string& file, double w, double h);

/// Options of a placement beyond its name, symbol and position.
struct At {
  double x = 0, y = 0;
  int first = 0, last = 0;  ///< frame span, 0 = the whole timeline
  bool visible = true;
  std::string mask;
  double alpha = 1;
  double scaleX = 1, scaleY = 1;
};
/// A child placement; `symbol` is a symbol name (string) or an inline symbol.
Json place(const std::string& name, Json symbol, const At& at = {});

}  // namespace vt::gen
