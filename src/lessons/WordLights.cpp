#include "lessons/WordLights.h"

#include <array>

#include "book/mcCon_18.h"
#include "catalogue/ChapterCatalogue.h"
#include "catalogue/LayoutCatalogue.h"
#include "lessons/HeardHighlight.h"
#include "platform/base/AppContext.h"
#include "platform/content/Library.h"
#include "platform/display/Art.h"
#include "platform/display/Clip.h"

namespace vt {

namespace {

// The ring of a heard tap (HeardHighlight), drawn as two bands of stroke
// around the word instead of two fills under it, so the letters stay clear.
constexpr double kBand = 7, kRadius = 30;
constexpr rt::Color kSoft{0xffb703, 0.45};
constexpr rt::Color kStrong{0xffb703, 1.0};

// The strips of the page whose recordings can say the words of a layout.
constexpr std::array<std::string_view, 5> kPageStrips{"mcSound1", "mcSound2", "mcSound3", "no1", "chSnd"};

rt::ShapeItem band(const rt::Rect& around, double middle, rt::Color colour) {
  rt::ShapeItem item;
  item.bounds = {around.x - middle, around.y - middle, around.width + 2 * middle, around.height + 2 * middle};
  item.cornerRadius = kRadius - kBand + middle;
  item.stroke = colour;
  item.strokeWidth = kBand;
  return item;
}

int64_t milliseconds(const rt::Mixer& mixer, const rt::Channel& channel) {
  const int64_t samples = mixer.position(channel);
  return samples < 0 ? -1 : samples * 1000 / mixer.sampleRate();
}

}  // namespace

std::string WordLights::lightName(std::string_view path) {
  std::string name(path);
  std::replace(name.begin(), name.end(), '/', '.');
  return name;
}

void WordLights::attach(rt::Clip& layout, mcCon_18* book) {
  layout_ = layout.weak_from_this();
  book_ = book ? book->weak_from_this() : std::weak_ptr<rt::DisplayObject>();
  symbol_ = layout.symbol() ? layout.symbol()->name : layout.className;
}

void WordLights::heardAsset(std::string asset, rt::Channel channel, const rt::DisplayObject* tapped) {
  asset_ = std::move(asset);
  assetChannel_ = channel;
  heardStrip(tapped);
}

void WordLights::heardStrip(const rt::DisplayObject* tapped) {
  tapped_ = tapped ? tapped->weak_from_this() : std::weak_ptr<const rt::DisplayObject>();
  clear();
}

bool WordLights::currentVoice(const rt::Mixer& mixer, const rt::Library& library, Voice& voice) const {
  auto hasTimings = [&](const std::string& sound) {
    const rt::SoundDef* def = library.soundDef(sound);
    return def && def->words.contains(symbol_);
  };
  // A tap's own recording first: a full recitation runs its strip's silent
  // segment alongside, and the words are the recording's.
  if (!asset_.empty() && mixer.isPlaying(assetChannel_) && hasTimings(asset_)) {
    voice = {asset_, assetChannel_};
    return true;
  }
  auto book = std::dynamic_pointer_cast<rt::Container>(book_.lock());
  if (!book) return false;
  for (std::string_view name : kPageStrips) {
    const auto* strip = book->child<rt::Clip>(std::string(name));
    if (!strip || !strip->symbol() || !strip->recordingActive()) continue;
    if (!hasTimings(strip->symbol()->recording)) continue;
    voice = {strip->symbol()->recording, strip->recordingChannel()};
    return true;
  }
  return false;
}

void WordLights::update() {
  if (!rt::AppContext::exists()) return;
  const rt::Mixer* mixer = rt::appContext().mixer();
  const auto* library = dynamic_cast<const rt::Library*>(rt::appContext().symbols());
  auto layout = layout_.lock();
  Voice voice;
  if (!mixer || !library || !layout || !currentVoice(*mixer, *library, voice)) {
    clear();
    return;
  }
  const rt::WordTiming* word = nullptr;
  if (int64_t ms = milliseconds(*mixer, voice.channel); ms >= 0)
    word = rt::wordAt(library->soundDef(voice.sound)->words.find(symbol_)->second, static_cast<int>(ms));
  if (!word) {
    clear();
    return;
  }
  if (word->path != litPath_) light(word->path);
}

std::optional<rt::Rect> WordLights::litBounds(const rt::DisplayObject* space) const {
  auto lit = lit_.lock();
  if (!lit || !lit->visible) return std::nullopt;
  return lit->boundsIn(space);
}

void WordLights::light(const std::string& path) {
  clear();
  litPath_ = path;
  auto shape = lightFor(path);
  if (!shape) return;
  lit_ = shape;
  shape->visible = true;
  rt::DisplayObject::markChanged();
}

void WordLights::clear() {
  litPath_.clear();
  auto lit = lit_.lock();
  lit_.reset();
  if (!lit || !lit->visible) return;
  lit->visible = false;
  rt::DisplayObject::markChanged();
}

std::shared_ptr<rt::Shape> WordLights::lightFor(const std::string& path) {
  auto layout = std::dynamic_pointer_cast<rt::Container>(layout_.lock());
  if (!layout) return nullptr;
  // A path that names nothing on this page lights nothing, nor does one that
  // names a button lit already: the one tapped, or one whose own segment is
  // being heard (its glow, HeardHighlight's, is on).
  rt::DisplayObject* word = rt::objectAtPath(*layout, path);
  if (!word || word == tapped_.lock().get()) return nullptr;
  if (rt::Container* parent = word->parent())
    if (const auto* glow = parent->getChildByName(HeardHighlight::glowName(word->name)); glow && glow->visible)
      return nullptr;
  auto lights = lights_.lock();
  if (!lights) {
    // Over the words, under the translation panel that covers the page when shown.
    lights = std::make_shared<rt::Container>();
    lights->name = std::string(kLightsName);
    lights->mouseEnabled = false;
    lights->mouseChildren = false;
    int at = layout->numChildren();
    if (auto* panel = layout->getChildByName(std::string(kTranslationPanel))) at = layout->getChildIndex(panel);
    layout->addChildAt(lights, at);
    lights_ = lights;
  }
  const std::string name = lightName(path);
  if (auto* found = dynamic_cast<rt::Shape*>(lights->getChildByName(name)))
    return std::static_pointer_cast<rt::Shape>(found->shared_from_this());
  auto shape = std::make_shared<rt::Shape>();
  shape->name = name;
  shape->mouseEnabled = false;
  shape->visible = false;
  const rt::Rect around = word->boundsIn(layout.get());
  shape->items = {band(around, kBand * 1.5, kSoft), band(around, kBand / 2, kStrong)};
  lights->addChild(shape);
  return shape;
}

}  // namespace vt
