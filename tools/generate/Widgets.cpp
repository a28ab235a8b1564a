#include "Widgets.h"

#include <algorithm>

#include "Theme.h"
#include "WordFields.h"

namespace vt::gen {

Look wordLook() { return {theme::kWordFace, theme::kWordDown, theme::kWordEdge, 22, 3}; }
Look hindiLook() { return {theme::kHindiFace, theme::kHindiDown, theme::kHindiEdge, 18, 2}; }
Look soundLook() { return {theme::kPillFace, theme::kPillDown, "", 26, 0}; }
Look headingLook() { return {theme::kHeadFace, theme::kHeadDown, "", 24, 0}; }
Look pillLook() { return {theme::kPillFace, theme::kPillDown, "", 38, 0}; }

TextSpec arabicText(const std::string& s, double size) {
  TextSpec t;
  t.text = s;
  t.font = theme::kArabicFont;
  t.size = size;
  t.color = theme::kInk;
  t.align = "center";
  t.direction = "rtl";
  t.lineSpacing = 1.5;
  return t;
}

TextSpec hindiText(const std::string& s, double size, const std::string& colour) {
  TextSpec t;
  t.text = s;
  t.font = theme::kHindiFont;
  t.size = size;
  t.color = colour;
  t.lineSpacing = 1.35;
  return t;
}

Json faceArt(Generator& gen, const Look& look, TextSpec label, double w, double h, bool pressed,
             const std::string& iconFile, double iconSize) {
  std::vector<Json> items;
  // A darker lip under the face reads as a raised, pressable key.
  if (!pressed) items.push_back(rectItem(0, 4, w, h, "#00000022", look.radius));
  items.push_back(
      rectItem(0, pressed ? 3 : 0, w, h, pressed ? look.down : look.face, look.radius, look.edge, look.edgeWidth));
  std::vector<Json> children{place("", shape(items))};
  double left = 16, room = w - 32;
  if (!iconFile.empty()) {
    children.push_back(place("", bitmap(iconFile, iconSize, iconSize), {18, (h - iconSize) / 2 + (pressed ? 3 : 0)}));
    left = 18 + iconSize + 10;
    room = w - left - 16;
  }
  label.align = "center";
  const double dy = pressed ? 3 : 0;
  // Several Arabic words: one field each ("w1" ...), so the word being heard can light on its own.
  if (label.font == theme::kArabicFont && Speech::words(Voice::Arabic, label.text).size() > 1) {
    WordLayout words = layWords(gen, label, room, left, (h - wordsHeight(gen, label, room)) / 2 + dy);
    for (Json& f : words.fields) children.push_back(std::move(f));
    return clip(children);
  }
  Box m = gen.measure(label, label.multiline ? room : 0);
  label.width = room;
  label.height = m.h;
  children.push_back(place("", text(label), {left, (h - m.h) / 2 + dy}));
  return clip(children);
}

Json faceButton(Generator& gen, const Look& look, TextSpec label, double w, double h, const std::string& iconFile,
                double iconSize) {
  return button(faceArt(gen, look, label, w, h, false, iconFile, iconSize),
                faceArt(gen, look, label, w, h, true, iconFile, iconSize));
}

Json iconButton(const std::string& iconFile, double size, const std::string& disc, const std::string& discDown) {
  auto state = [&](const std::string& colour, double dy) {
    return clip({place("", shape({ellipseItem(0, 3, size, size, "#00000030"), ellipseItem(0, dy, size, size, colour)})),
                 place("", bitmap(iconFile, size * 0.6, size * 0.6), {size * 0.2, size * 0.2 + dy})});
  };
  return button(state(disc, 0), state(discDown, 2));
}

Json card(double w, double h, double radius) {
  return shape(
      {rectItem(4, 8, w, h, "#0000001f", radius), rectItem(0, 0, w, h, theme::kCard, radius, theme::kCardEdge, 2)});
}

}  // namespace vt::gen
