#include "Widgets.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "Theme.h"
#include "WordFields.h"
#include "platform/base/Utf8.h"
#include "platform/render/TextRuns.h"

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
  t.size = size * theme::kArabicFaceScale;
  t.color = theme::kInk;
  t.align = "center";
  t.direction = "rtl";
  t.lineSpacing = 1.5;
  return t;
}

TextSpec arabicLines(Generator& gen, const std::string& s, double size) {
  TextSpec t = arabicText(s, size);
  t.multiline = true;
  const Box band = markBand(gen, t);
  // In twentieths of the size, so the spacing written to the pack stays short.
  t.lineSpacing = std::max(t.lineSpacing, std::ceil((band.h + theme::kInkGap) / t.size * 20) / 20);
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

Box markBand(Generator& gen, const TextSpec& spec) {
  // Each word is drawn on a line of its own: where its ink lies on the line
  // does not depend on its neighbours, and a word met again is not drawn again.
  static std::map<std::tuple<std::string, double, double, bool, std::string>, Box> words;
  const std::u32string all = rt::decodeUtf8(spec.text);
  std::vector<std::u32string> pieces;
  std::u32string word;
  for (size_t i = 0; i <= all.size(); ++i) {
    const bool blank = i == all.size() || rt::isBlank(all[i]) || all[i] == '\n';
    if (!blank) {
      word += all[i];
      continue;
    }
    size_t next = i;
    while (next < all.size() && rt::isBlank(all[next])) ++next;
    // A mark after a blank (a pause sign) is drawn over that blank: it stays with the word before it.
    if (next < all.size() && next > i && rt::attachesToPrevious(all[next]) && !word.empty()) {
      word += all.substr(i, next - i);
      i = next - 1;
      continue;
    }
    if (!word.empty()) pieces.push_back(word);
    word.clear();
  }
  double top = 0, bottom = 0;
  bool inked = false;
  for (const std::u32string& piece : pieces) {
    TextSpec t = spec;
    t.text.clear();
    for (char32_t c : piece) rt::appendUtf8(t.text, c);
    t.multiline = false;
    auto key = std::make_tuple(t.font, t.size, t.lineSpacing, t.bold, t.text);
    auto it = words.find(key);
    if (it == words.end()) it = words.emplace(key, gen.ink(t)).first;
    const Box& ink = it->second;
    if (ink.h <= 0) continue;
    top = inked ? std::min(top, ink.y) : ink.y;
    bottom = inked ? std::max(bottom, ink.y + ink.h) : ink.y + ink.h;
    inked = true;
  }
  return {0, top, 0, bottom - top};
}

Box markExtent(Generator& gen, const TextSpec& spec, double wrapWidth) {
  Box box = gen.measure(spec, spec.multiline ? wrapWidth : 0);
  if (spec.font != theme::kArabicFont) return {0, 0, box.w, box.h};
  const Box band = markBand(gen, spec);
  const double lastLine = std::max(0.0, box.h - spec.size * spec.lineSpacing);
  double top = band.y, bottom = lastLine + band.y + band.h;
  Box ink = gen.ink(spec, spec.multiline ? wrapWidth : 0);
  if (ink.h > 0) {
    top = std::min(top, ink.y);
    bottom = std::max(bottom, ink.y + ink.h);
  }
  return {0, top, box.w, bottom - top};
}

Json faceArt(Generator& gen, const Look& look, TextSpec label, double w, double h, bool pressed,
             const std::string& iconFile, double iconSize, const Box* sharedMarks) {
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
  // Centred by where the marks reach, which for Arabic is not the box: the
  // marks over a line stand higher, and those under it lower, than its box.
  Box marks = sharedMarks ? *sharedMarks : markExtent(gen, label, room);
  // Several Arabic words: one field each ("w1" ...), so the word being heard can light on its own.
  if (label.font == theme::kArabicFont && Speech::words(Voice::Arabic, label.text).size() > 1) {
    WordLayout words = layWords(gen, label, room, left, (h - marks.h) / 2 - marks.y + dy);
    for (Json& f : words.fields) children.push_back(std::move(f));
    return clip(children);
  }
  Box m = gen.measure(label, label.multiline ? room : 0);
  label.width = room;
  label.height = m.h;
  children.push_back(place("", text(label), {left, (h - marks.h) / 2 - marks.y + dy}));
  return clip(children);
}

Json faceButton(Generator& gen, const Look& look, TextSpec label, double w, double h, const std::string& iconFile,
                double iconSize, const Box* sharedMarks) {
  return button(faceArt(gen, look, label, w, h, false, iconFile, iconSize, sharedMarks),
                faceArt(gen, look, label, w, h, true, iconFile, iconSize, sharedMarks));
}

Json iconButton(const std::string& iconFile, double size, const std::string& disc, const std::string& discDown) {
  auto state = [&](const std::string& colour, double dy) {
    // The picture takes 0.6 of the disc with 0.2 left on each side, and moves down with the disc
    // while the shadow stays put.
    return clip({place("", shape({ellipseItem(0, 3, size, size, "#00000030"), ellipseItem(0, dy, size, size, colour)})),
                 place("", bitmap(iconFile, size * 0.6, size * 0.6), {size * 0.2, size * 0.2 + dy})});
  };
  return button(state(disc, 0), state(discDown, 2));
}

Json card(double w, double h, double radius) {
  // The shadow is listed first so that it lies under the card. It reaches 4 units past w and 8
  // past h, which the layout around a card has to allow for.
  return shape(
      {rectItem(4, 8, w, h, "#0000001f", radius), rectItem(0, 0, w, h, theme::kCard, radius, theme::kCardEdge, 2)});
}

}  // namespace vt::gen
