// Reading each kind of symbol of the library file (see LibraryJsonReader.h):
// clips with their labels, children and recordings, buttons, text fields,
// shapes, bitmaps, radio buttons and image loaders.

#include "platform/content/LibraryJsonReader.h"

namespace rt::library_json {

namespace {

std::string span(int first, int last) {
  return first == last ? "frame " + std::to_string(first)
                       : "frames " + std::to_string(first) + "-" + std::to_string(last);
}

}  // namespace

void Reader::parseSymbol(const std::string& name, const Json& value, const Where& at) {
  if (!value.is_object())
    fail(at, "", "a symbol definition must be an object with a \"kind\", found " + typeName(value));
  const Json* kindField = member(value, "kind");
  if (!kindField) fail(at, "kind", "missing (clip, button, text, shape, bitmap, radio or loader)");
  SymbolDef def;
  def.name = name;
  def.kind = choice<SymbolDef::Kind>(*kindField, at, "kind",
                                     {{"clip", SymbolDef::Kind::Clip},
                                      {"button", SymbolDef::Kind::Button},
                                      {"text", SymbolDef::Kind::Text},
                                      {"shape", SymbolDef::Kind::Shape},
                                      {"bitmap", SymbolDef::Kind::Bitmap},
                                      {"radio", SymbolDef::Kind::Radio},
                                      {"loader", SymbolDef::Kind::Loader}});
  switch (def.kind) {
    case SymbolDef::Kind::Clip: parseClip(def, value, at); break;
    case SymbolDef::Kind::Button: parseButton(def, value, at); break;
    case SymbolDef::Kind::Text: parseText(def, value, at); break;
    case SymbolDef::Kind::Shape: parseShape(def, value, at); break;
    case SymbolDef::Kind::Bitmap: parseBitmap(def, value, at); break;
    case SymbolDef::Kind::Radio: parseRadio(def, value, at); break;
    case SymbolDef::Kind::Loader: parseLoader(def, value, at); break;
  }
  symbols[name] = std::move(def);
  places_[name] = at;
}

std::string Reader::symbolRef(const Json& v, const std::string& owner, const std::string& inlineName, const Where& at,
                              const std::string& field) {
  if (v.is_string()) {
    std::string target = v.get<std::string>();
    if (target.empty()) fail(at, field, "a symbol name is needed, found \"\"");
    references_out_->push_back({owner, target, at, field});
    return target;
  }
  if (v.is_object()) {
    // Inline symbols are read by recursion: stop before it runs deeper than
    // any tree that could be built from them.
    if (inlineDepth_ + 1 >= Library::kMaxNesting) fail(outermostInline_, "", nestingProblem());
    if (inlineDepth_++ == 0) outermostInline_ = at.inside(field);
    parseSymbol(inlineName, v, at.inside(field));
    --inlineDepth_;
    references_out_->push_back({owner, inlineName, at, field});
    return inlineName;
  }
  fail(at, field, "expected a symbol name or an inline symbol object, found " + typeName(v));
}

void Reader::parseClip(SymbolDef& def, const Json& v, const Where& at) {
  onlyFields(v, at, {"kind", "frames", "labels", "children", "recording", "scriptFrames", "comment"});
  if (const Json* frames = member(v, "frames")) def.frames = integerIn(*frames, at, "frames", 1, 100000);

  if (const Json* labels = member(v, "labels")) {
    object(*labels, at, "labels");
    std::map<int, std::string> onFrame;
    for (const auto& [label, frameValue] : inWrittenOrder(*labels)) {
      const std::string field = "labels." + label;
      if (label.empty()) fail(at, "labels", "a label needs a name (found \"\")");
      int frame = integerIn(*frameValue, at, field, 1, def.frames);
      auto [it, fresh] = onFrame.emplace(frame, label);
      if (!fresh)
        fail(at, field,
             "frame " + std::to_string(frame) + " already carries the label " + inQuotes(it->second) +
                 " (a frame carries at most one)");
      def.labels.push_back({label, frame});
    }
  }

  if (const Json* children = member(v, "children")) {
    array(*children, at, "children");
    for (size_t i = 0; i < children->size(); ++i) def.placements.push_back(parsePlacement(def, (*children)[i], i, at));
    checkSiblings(def, at);
  }

  if (const Json* recording = member(v, "recording")) {
    const Where in = at.inside("recording");
    object(*recording, at, "recording");
    onlyFields(*recording, in, {"sound", "firstFrame", "comment"});
    const Json* sound = member(*recording, "sound");
    if (!sound) fail(in, "sound", "missing (the sound asset laid along the frames)");
    def.recording = text(*sound, in, "sound");
    if (!sounds.count(def.recording)) fail(in, "sound", "unknown sound " + inQuotes(def.recording));
    if (const Json* first = member(*recording, "firstFrame"))
      def.recordingFirstFrame = integerIn(*first, in, "firstFrame", 1, def.frames);
  }

  if (const Json* scripts = member(v, "scriptFrames")) {
    array(*scripts, at, "scriptFrames");
    for (size_t i = 0; i < scripts->size(); ++i) {
      const std::string field = "scriptFrames[" + std::to_string(i) + "]";
      int frame = integerIn((*scripts)[i], at, field, 1, def.frames);
      if (!def.scriptFrames.empty() && frame <= def.scriptFrames.back())
        fail(at, field,
             "frame " + std::to_string(frame) + " comes after frame " + std::to_string(def.scriptFrames.back()) +
                 " (script frames are listed once each, ascending)");
      def.scriptFrames.push_back(frame);
    }
  }
}

Placement Reader::parsePlacement(const SymbolDef& parent, const Json& v, size_t index, const Where& clipAt) {
  const std::string base = "children[" + std::to_string(index) + "]";
  const Where at = clipAt.inside(base);
  object(v, clipAt, base);
  onlyFields(v, at, {"name", "symbol", "frames", "x", "y", "scaleX", "scaleY", "alpha", "visible", "mask", "comment"});
  Placement p;
  p.firstFrame = 1;
  p.lastFrame = parent.frames;
  if (const Json* name = member(v, "name")) p.name = text(*name, at, "name");
  const Json* symbol = member(v, "symbol");
  if (!symbol) fail(at, "symbol", "missing (a symbol name or an inline symbol)");
  p.symbol = symbolRef(*symbol, parent.name, parent.name + "#" + std::to_string(index), at, "symbol");
  if (const Json* frames = member(v, "frames")) {
    if (!frames->is_array() || frames->size() != 2)
      fail(at, "frames",
           "expected [first, last], found " +
               (frames->is_array() ? "an array of " + std::to_string(frames->size()) : typeName(*frames)));
    p.firstFrame = integer((*frames)[0], at, "frames[0]");
    p.lastFrame = integer((*frames)[1], at, "frames[1]");
    if (p.firstFrame < 1 || p.lastFrame > parent.frames || p.firstFrame > p.lastFrame)
      fail(at, "frames",
           "[" + std::to_string(p.firstFrame) + ", " + std::to_string(p.lastFrame) + "] is not a span inside 1.." +
               std::to_string(parent.frames));
  }
  if (const Json* x = member(v, "x")) p.transform.x = number(*x, at, "x");
  if (const Json* y = member(v, "y")) p.transform.y = number(*y, at, "y");
  if (const Json* sx = member(v, "scaleX")) p.transform.scaleX = number(*sx, at, "scaleX");
  if (const Json* sy = member(v, "scaleY")) p.transform.scaleY = number(*sy, at, "scaleY");
  if (const Json* alpha = member(v, "alpha")) {
    p.alpha = number(*alpha, at, "alpha");
    if (p.alpha < 0 || p.alpha > 1) fail(at, "alpha", "opacity must lie in 0..1");
  }
  if (const Json* visible = member(v, "visible")) p.visible = boolean(*visible, at, "visible");
  if (const Json* mask = member(v, "mask")) {
    p.mask = text(*mask, at, "mask");
    if (p.mask.empty()) fail(at, "mask", "an instance name is needed, found \"\"");
  }
  return p;
}

void Reader::checkSiblings(const SymbolDef& def, const Where& at) const {
  const auto& ps = def.placements;
  for (size_t j = 0; j < ps.size(); ++j) {
    const Placement& p = ps[j];
    const std::string base = "children[" + std::to_string(j) + "]";
    if (!p.name.empty()) {
      for (size_t i = 0; i < j; ++i) {
        if (ps[i].name == p.name && ps[i].firstFrame <= p.lastFrame && p.firstFrame <= ps[i].lastFrame)
          fail(at, base + ".name",
               "instance name " + inQuotes(p.name) + " already stands on " + span(ps[i].firstFrame, ps[i].lastFrame) +
                   " (children[" + std::to_string(i) + "]); a name must name one instance per frame");
      }
    }
    if (!p.mask.empty()) {
      if (p.mask == p.name) fail(at, base + ".mask", "an instance cannot mask itself");
      bool found = false;
      for (size_t i = 0; i < ps.size() && !found; ++i)
        found = i != j && ps[i].name == p.mask && ps[i].firstFrame <= p.firstFrame && ps[i].lastFrame >= p.lastFrame;
      if (!found)
        fail(at, base + ".mask",
             "no sibling named " + inQuotes(p.mask) + " stands on " + span(p.firstFrame, p.lastFrame));
    }
  }
}

void Reader::parseButton(SymbolDef& def, const Json& v, const Where& at) {
  onlyFields(v, at, {"kind", "up", "down", "hit", "comment"});
  const Json* up = member(v, "up");
  if (!up) fail(at, "up", "missing (the art of the button's up state)");
  def.upState = symbolRef(*up, def.name, def.name + "#up", at, "up");
  // Absent states show the up art, as the format promises.
  const Json* down = member(v, "down");
  def.downState = down ? symbolRef(*down, def.name, def.name + "#down", at, "down") : def.upState;
  const Json* hit = member(v, "hit");
  def.hitState = hit ? symbolRef(*hit, def.name, def.name + "#hit", at, "hit") : def.upState;
}

void Reader::parseFont(SymbolDef& def, const Json& v, const Where& at) {
  TextStyle& s = def.textStyle;
  if (const Json* font = member(v, "font")) {
    s.font = text(*font, at, "font");
    if (s.font.empty()) fail(at, "font", "a font family is needed, found \"\"");
  }
  if (const Json* size = member(v, "size")) s.size = numberAtLeast(*size, at, "size", 0, false);
  if (const Json* color = member(v, "color")) s.color = colour(*color, at, "color");
}

void Reader::parseText(SymbolDef& def, const Json& v, const Where& at) {
  onlyFields(v, at,
             {"kind", "width", "height", "text", "font", "size", "color", "align", "direction", "bold", "multiline",
              "lineSpacing", "input", "restrict", "maxChars", "comment"});
  def.boxWidth = 100;
  def.boxHeight = 30;
  if (const Json* w = member(v, "width")) def.boxWidth = numberAtLeast(*w, at, "width", 0, true);
  if (const Json* h = member(v, "height")) def.boxHeight = numberAtLeast(*h, at, "height", 0, true);
  if (const Json* t = member(v, "text")) def.text = text(*t, at, "text");
  parseFont(def, v, at);
  TextStyle& s = def.textStyle;
  if (const Json* align = member(v, "align"))
    s.align = choice<TextAlign>(
        *align, at, "align", {{"left", TextAlign::Left}, {"center", TextAlign::Center}, {"right", TextAlign::Right}});
  if (const Json* dir = member(v, "direction"))
    s.direction = choice<TextDirection>(*dir, at, "direction",
                                        {{"ltr", TextDirection::LeftToRight}, {"rtl", TextDirection::RightToLeft}});
  if (const Json* bold = member(v, "bold")) s.bold = boolean(*bold, at, "bold");
  if (const Json* multi = member(v, "multiline")) s.multiline = boolean(*multi, at, "multiline");
  if (const Json* spacing = member(v, "lineSpacing"))
    s.lineSpacing = numberAtLeast(*spacing, at, "lineSpacing", 0, false);
  if (const Json* input = member(v, "input")) def.input = boolean(*input, at, "input");
  if (const Json* restrict = member(v, "restrict")) def.restrict = text(*restrict, at, "restrict");
  if (const Json* maxChars = member(v, "maxChars")) def.maxChars = integerIn(*maxChars, at, "maxChars", 0, 1000000);
}

void Reader::parseShape(SymbolDef& def, const Json& v, const Where& at) {
  onlyFields(v, at, {"kind", "items", "comment"});
  const Json* items = member(v, "items");
  if (!items) fail(at, "items", "missing (the rectangles and ellipses of the shape)");
  array(*items, at, "items");
  for (size_t i = 0; i < items->size(); ++i) {
    const std::string base = "items[" + std::to_string(i) + "]";
    const Where in = at.inside(base);
    const Json& item = (*items)[i];
    object(item, at, base);
    onlyFields(item, in, {"type", "x", "y", "width", "height", "radius", "fill", "stroke", "strokeWidth", "comment"});
    ShapeItem s;
    const Json* type = member(item, "type");
    if (!type) fail(in, "type", "missing (\"rect\" or \"ellipse\")");
    s.kind = choice<ShapeItem::Kind>(*type, in, "type",
                                     {{"rect", ShapeItem::Kind::Rect}, {"ellipse", ShapeItem::Kind::Ellipse}});
    if (const Json* x = member(item, "x")) s.bounds.x = number(*x, in, "x");
    if (const Json* y = member(item, "y")) s.bounds.y = number(*y, in, "y");
    const Json* w = member(item, "width");
    const Json* h = member(item, "height");
    if (!w) fail(in, "width", "missing");
    if (!h) fail(in, "height", "missing");
    s.bounds.width = numberAtLeast(*w, in, "width", 0, true);
    s.bounds.height = numberAtLeast(*h, in, "height", 0, true);
    if (const Json* r = member(item, "radius")) {
      if (s.kind != ShapeItem::Kind::Rect) fail(in, "radius", "only a rect has rounded corners");
      s.cornerRadius = numberAtLeast(*r, in, "radius", 0, true);
    }
    if (const Json* fill = member(item, "fill")) s.fill = colour(*fill, in, "fill");
    if (const Json* stroke = member(item, "stroke")) {
      s.stroke = colour(*stroke, in, "stroke");
      s.strokeWidth = 1;  // a stroke named without a width is a hairline, not nothing
    }
    if (const Json* sw = member(item, "strokeWidth")) s.strokeWidth = numberAtLeast(*sw, in, "strokeWidth", 0, true);
    def.shapeItems.push_back(s);
  }
}

void Reader::parseBitmap(SymbolDef& def, const Json& v, const Where& at) {
  onlyFields(v, at, {"kind", "file", "width", "height", "comment"});
  const Json* file = member(v, "file");
  if (!file) fail(at, "file", "missing (a PNG of the pack)");
  def.file = packFile(*file, at, "file");
  const Json* w = member(v, "width");
  const Json* h = member(v, "height");
  if (!w) fail(at, "width", "missing (the drawn width)");
  if (!h) fail(at, "height", "missing (the drawn height)");
  def.boxWidth = numberAtLeast(*w, at, "width", 0, true);
  def.boxHeight = numberAtLeast(*h, at, "height", 0, true);
}

void Reader::parseRadio(SymbolDef& def, const Json& v, const Where& at) {
  onlyFields(v, at, {"kind", "label", "value", "selected", "font", "size", "color", "diameter", "comment"});
  if (const Json* label = member(v, "label")) def.radioLabel = text(*label, at, "label");
  if (const Json* value = member(v, "value")) def.radioValue = text(*value, at, "value");
  if (const Json* selected = member(v, "selected")) def.radioSelected = boolean(*selected, at, "selected");
  parseFont(def, v, at);
  if (const Json* d = member(v, "diameter")) def.radioDiameter = numberAtLeast(*d, at, "diameter", 0, false);
}

void Reader::parseLoader(SymbolDef& def, const Json& v, const Where& at) {
  onlyFields(v, at, {"kind", "width", "height", "comment"});
  const Json* w = member(v, "width");
  const Json* h = member(v, "height");
  if (!w) fail(at, "width", "missing (the box the image is drawn in)");
  if (!h) fail(at, "height", "missing (the box the image is drawn in)");
  def.boxWidth = numberAtLeast(*w, at, "width", 0, true);
  def.boxHeight = numberAtLeast(*h, at, "height", 0, true);
}

}  // namespace rt::library_json
