#include "lessons/HeardHighlight.h"

#include <algorithm>

#include "lessons/SoundStrip.h"
#include "platform/display/Art.h"
#include "platform/display/Clip.h"
#include "platform/display/SymbolDef.h"

namespace vt {

namespace {
// A warm ring around the word: wide enough to read at a glance on a phone,
// soft at its outer edge. It lies under the button, so only the ring shows.
constexpr double kOuter = 14, kInner = 7, kRadius = 30;
constexpr rt::Color kGlowSoft{0xffb703, 0.45};
constexpr rt::Color kGlowStrong{0xffb703, 1.0};

rt::ShapeItem ring(const rt::Rect& around, double margin, rt::Color colour) {
  rt::ShapeItem item;
  item.bounds = {around.x - margin, around.y - margin, around.width + 2 * margin, around.height + 2 * margin};
  item.cornerRadius = kRadius;
  item.fill = colour;
  return item;
}
}  // namespace

std::string HeardHighlight::glowName(const std::string& button) { return button + "Glow"; }

void HeardHighlight::addSegment(rt::DisplayObject& button, std::string strip, std::string label) {
  segments_.push_back({button.weak_from_this(), std::move(strip), std::move(label)});
}

void HeardHighlight::heard(rt::DisplayObject& button, rt::Channel channel) {
  heardButton_ = button.weak_from_this();
  heardChannel_ = channel;
}

void HeardHighlight::addDrawn(rt::Clip& glow, std::string strip) {
  drawn_.push_back({glow.weak_from_this(), std::move(strip), {}});
}

void HeardHighlight::drawnHeard(rt::Clip& glow, rt::Channel channel) {
  auto same = std::find_if(drawn_.begin(), drawn_.end(), [&](const Drawn& d) { return d.clip.lock().get() == &glow; });
  if (same != drawn_.end()) {
    same->channel = channel;
    return;
  }
  drawn_.push_back({glow.weak_from_this(), {}, channel});
}

bool HeardHighlight::playsSegment(const rt::Clip& strip, const std::string& label) {
  const int start = strip.frameOfLabel(label);
  // Between two passes of a repeat the word stays lit, so the learner knows what to say back.
  const auto* segmented = dynamic_cast<const SoundStrip*>(&strip);
  const bool waiting = segmented && segmented->inGap();
  if (!start || (!waiting && (!strip.isPlaying() || !strip.recordingActive()))) return false;
  const int frame = strip.currentFrame();
  if (frame < start) return false;
  // The segment ends on the first end frame at or after its label.
  int end = strip.totalFrames();
  if (const rt::SymbolDef* def = strip.symbol())
    for (int f : def->scriptFrames)
      if (f >= start && f < end) end = f;
  return frame <= end;
}

void HeardHighlight::update(const rt::Container* book, const rt::Mixer* mixer) {
  std::vector<rt::DisplayObject*> lit;
  for (const Segment& s : segments_) {
    auto button = s.button.lock();
    if (!button || !book) continue;
    const auto* strip = book->child<rt::Clip>(s.strip);
    if (strip && playsSegment(*strip, s.label)) lit.push_back(button.get());
  }
  auto heard = heardButton_.lock();
  if (heard && mixer && mixer->isPlaying(heardChannel_)) lit.push_back(heard.get());

  for (const Glow& g : glows_) {
    auto button = g.button.lock();
    if (button && std::find(lit.begin(), lit.end(), button.get()) == lit.end()) show(*button, false);
  }
  for (rt::DisplayObject* button : lit) show(*button, true);
  for (Drawn& d : drawn_) showDrawn(d, book, mixer);
}

void HeardHighlight::showDrawn(Drawn& drawn, const rt::Container* book, const rt::Mixer* mixer) {
  auto object = drawn.clip.lock();
  rt::Clip* clip = object ? object->asClip() : nullptr;
  if (!clip) return;
  bool heard = false;
  if (!drawn.strip.empty()) {
    const auto* strip = book ? book->child<rt::Clip>(drawn.strip) : nullptr;
    const auto* segmented = dynamic_cast<const SoundStrip*>(strip);
    heard = strip && ((strip->isPlaying() && strip->recordingActive()) || (segmented && segmented->inGap()));
  } else {
    heard = mixer && mixer->isPlaying(drawn.channel);
  }
  // The idle frame draws nothing, so a clip standing there is left as it is.
  const bool lit = clip->currentFrame() == 1 || heard;
  if (lit == !drawn.hidden) return;
  if (!lit && !clip->visible) return;
  drawn.hidden = !lit;
  clip->visible = lit;
  rt::DisplayObject::markChanged();
}

std::optional<rt::Rect> HeardHighlight::litBounds(const rt::DisplayObject* space) const {
  std::optional<rt::Rect> out;
  auto add = [&](const rt::DisplayObject& lit) {
    const rt::Rect r = lit.boundsIn(space);
    if (!r.empty()) out = out ? out->united(r) : r;
  };
  for (const Glow& g : glows_)
    if (auto shape = g.shape.lock(); shape && shape->visible) add(*shape);
  for (const Drawn& d : drawn_) {
    auto object = d.clip.lock();
    const rt::Clip* clip = object ? object->asClip() : nullptr;
    // On its idle frame the clip draws nothing, whatever bounds it has.
    if (clip && clip->visible && clip->currentFrame() > 1) add(*clip);
  }
  return out;
}

void HeardHighlight::clear() {
  for (const Glow& g : glows_)
    if (auto button = g.button.lock()) show(*button, false);
}

void HeardHighlight::show(rt::DisplayObject& button, bool lit) {
  auto glow =
      std::find_if(glows_.begin(), glows_.end(), [&](const Glow& g) { return g.button.lock().get() == &button; });
  std::shared_ptr<rt::Shape> shape = glow != glows_.end() ? glow->shape.lock() : nullptr;
  if (!shape) {
    rt::Container* parent = button.parent();
    if (!lit || !parent) return;
    // Made the first time the button is heard, just below it among its siblings.
    shape = std::make_shared<rt::Shape>();
    shape->name = glowName(button.name);
    shape->mouseEnabled = false;
    rt::Rect around = button.boundsIn(parent);
    shape->items = {ring(around, kOuter, kGlowSoft), ring(around, kInner, kGlowStrong)};
    shape->visible = false;
    parent->addChildAt(shape, parent->getChildIndex(&button));
    if (glow != glows_.end())
      glow->shape = shape;
    else
      glows_.push_back({button.weak_from_this(), shape});
  }
  if (shape->visible == lit) return;
  shape->visible = lit;
  rt::DisplayObject::markChanged();
}

}  // namespace vt
