/*
 * Turns drawing parameters into ordered JSON objects for a library file. Items from rectItem() and
 * ellipseItem() go into shape(); place() wraps a symbol with its position and options, and clip()
 * collects such placements and can itself be placed. Many optional keys are left out at a default
 * value. Keys keep the order in which they are assigned, so moving a statement changes the output
 * text.
 */
#include "PackJson.h"

namespace vt::gen {

namespace {
// Positions are kept to a tenth of a unit so the file stays short and stable.
double tidy(double v) { return static_cast<double>(static_cast<long long>(v * 10 + (v >= 0 ? 0.5 : -0.5))) / 10; }
}  // namespace

Json rectItem(double x, double y, double w, double h, const std::string& fill, double radius, const std::string& stroke,
              double strokeWidth) {
  // tidy() rounds halves away from zero: 12.34 becomes 12.3 and -0.25 becomes -0.3.
  Json j{{"type", "rect"}, {"x", tidy(x)}, {"y", tidy(y)}, {"width", tidy(w)}, {"height", tidy(h)}};
  if (radius > 0) j["radius"] = tidy(radius);
  if (!fill.empty()) j["fill"] = fill;
  if (!stroke.empty()) {
    j["stroke"] = stroke;
    j["strokeWidth"] = tidy(strokeWidth);
  }
  return j;
}

Json ellipseItem(double x, double y, double w, double h, const std::string& fill, const std::string& stroke,
                 double strokeWidth) {
  Json j{{"type", "ellipse"}, {"x", tidy(x)}, {"y", tidy(y)}, {"width", tidy(w)}, {"height", tidy(h)}};
  if (!fill.empty()) j["fill"] = fill;
  if (!stroke.empty()) {
    j["stroke"] = stroke;
    j["strokeWidth"] = tidy(strokeWidth);
  }
  return j;
}

Json shape(std::vector<Json> items) { return Json{{"kind", "shape"}, {"items", std::move(items)}}; }

Json text(const TextSpec& s) {
  Json j{{"kind", "text"}, {"width", tidy(s.width)}, {"height", tidy(s.height)}, {"text", s.text},
         {"font", s.font}, {"size", s.size},         {"color", s.color}};
  if (s.align != "left") j["align"] = s.align;
  if (s.direction != "ltr") j["direction"] = s.direction;
  if (s.bold) j["bold"] = true;
  if (s.multiline) j["multiline"] = true;
  // The value left out is 1.2 while TextSpec starts at 1.3, so an untouched spec does write this
  // key.
  if (s.lineSpacing != 1.2) j["lineSpacing"] = s.lineSpacing;
  if (s.input) j["input"] = true;
  if (!s.restrict.empty()) j["restrict"] = s.restrict;
  if (s.maxChars > 0) j["maxChars"] = s.maxChars;
  return j;
}

Json clip(std::vector<Json> children, int frames) {
  Json j{{"kind", "clip"}};
  if (frames != 1) j["frames"] = frames;
  j["children"] = std::move(children);
  return j;
}

Json button(Json up, Json down) { return Json{{"kind", "button"}, {"up", std::move(up)}, {"down", std::move(down)}}; }

Json bitmap(const std::string& file, double w, double h) {
  return Json{{"kind", "bitmap"}, {"file", file}, {"width", w}, {"height", h}};
}

Json place(const std::string& name, Json symbol, const At& at) {
  Json j;
  if (!name.empty()) j["name"] = name;
  j["symbol"] = std::move(symbol);
  // first = 5 with last = 0 gives the single-frame span [5, 5]; first = 0 omits the span whatever
  // last holds.
  if (at.first > 0) j["frames"] = Json::array({at.first, at.last > 0 ? at.last : at.first});
  if (at.x != 0) j["x"] = tidy(at.x);
  if (at.y != 0) j["y"] = tidy(at.y);
  // Scale and alpha bypass tidy(), which would turn 0.25 into 0.3.
  if (at.scaleX != 1) j["scaleX"] = at.scaleX;
  if (at.scaleY != 1) j["scaleY"] = at.scaleY;
  if (at.alpha != 1) j["alpha"] = at.alpha;
  if (!at.visible) j["visible"] = false;
  if (!at.mask.empty()) j["mask"] = at.mask;
  return j;
}

}  // namespace vt::gen
