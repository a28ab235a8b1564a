#include "lessons/RepeatControl.h"

#include "catalogue/ContentNames.h"
#include "platform/base/StaticsRegistry.h"
#include "platform/display/Art.h"
#include "platform/display/Clip.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/runtime/Runtime.h"
#include "shared/RootStatics.h"

namespace vt {

namespace {
// The chips stand just above the navigation bar, over the loop toggle, so the
// two read as one family; they are as tall as a finger's tap needs.
constexpr double kLeft = 498, kTop = 1134, kChipWidth = 118, kChipHeight = 54, kSpacing = 4, kRadius = 18;
constexpr rt::Color kChipFill{0x1f5f56, 0.92};
constexpr rt::Color kChipLit{0xffd166, 1.0};
constexpr rt::Color kInkOnChip{0xffffff, 1.0};
constexpr rt::Color kInkOnLit{0x1b2b3a, 1.0};
constexpr double kDimmedAlpha = 0.35;
constexpr int kCountKeys[] = {'r', 'R'};
constexpr int kGapKeys[] = {'g', 'G'};

constexpr char kBackground[] = "chip";
constexpr char kIcon[] = "icon";

/// A circling arrow for the count: a ring broken by the arrow's head.
std::vector<rt::ShapeItem> repeatIcon(rt::Color ink, rt::Color ground) {
  return {rt::ShapeItem::ellipse({0, 0, 24, 24}, std::nullopt, ink, 3.5),
          rt::ShapeItem::rect({14, -2, 12, 10}, 0, ground), rt::ShapeItem::rect({17, -1, 8, 8}, 1, ink)};
}

/// Two bars of a rest for the gap.
std::vector<rt::ShapeItem> gapIcon(rt::Color ink) {
  return {rt::ShapeItem::rect({3, 2, 6, 20}, 2, ink), rt::ShapeItem::rect({15, 2, 6, 20}, 2, ink)};
}

template <size_t N>
bool oneOf(int code, const int (&codes)[N]) {
  for (int c : codes)
    if (c == code) return true;
  return false;
}
}  // namespace

std::string RepeatControl::countLabel(RepeatMode::Count count) {
  switch (count) {
    case RepeatMode::Count::Once: return "एक बार";
    case RepeatMode::Count::Three: return "3 बार";
    case RepeatMode::Count::Five: return "5 बार";
    case RepeatMode::Count::Ten: return "10 बार";
    case RepeatMode::Count::Forever: return "हमेशा";
  }
  return {};
}

std::string RepeatControl::gapLabel(RepeatMode::Gap gap) {
  switch (gap) {
    case RepeatMode::Gap::None: return "रुके बिना";
    case RepeatMode::Gap::Length: return "रुकें ×1";
    case RepeatMode::Gap::Twice: return "रुकें ×2";
  }
  return {};
}

void RepeatControl::publishStatics() {
  auto& statics = rt::StaticsRegistry::instance();
  statics.add("repeatCount", [] { return std::string(RepeatMode::name(RepeatMode::count)); });
  statics.add("repeatGap", [] { return std::string(RepeatMode::name(RepeatMode::gap)); });
  auto shown = [] {
    RepeatMode::keep();
    if (auto* root = RootStatics::ROOT)
      if (auto* control = root->child<RepeatControl>(kName)) control->showMode();
  };
  statics.addSetter("repeatCount", [shown](const std::string& value) -> std::string {
    auto count = RepeatMode::countNamed(value);
    if (!count) return "a repeat count: once, 3, 5, 10 or forever";
    RepeatMode::count = *count;
    shown();
    return {};
  });
  statics.addSetter("repeatGap", [shown](const std::string& value) -> std::string {
    auto gap = RepeatMode::gapNamed(value);
    if (!gap) return "a repeat gap: none, length or twice";
    RepeatMode::gap = *gap;
    shown();
    return {};
  });
}

std::shared_ptr<RepeatControl> RepeatControl::create() {
  std::shared_ptr<RepeatControl> control(new RepeatControl());
  control->name = kName;
  control->build();
  return control;
}

RepeatControl::~RepeatControl() {
  if (rt::Runtime::exists()) rt::runtime().application().removeListenersOf(this);
}

void RepeatControl::build() {
  RepeatMode::load();
  x = kLeft;
  y = kTop;
  const char* chips[] = {kCountButton, kGapButton};
  const char* texts[] = {kCountText, kGapText};
  for (int i = 0; i < 2; ++i) {
    auto chip = std::make_shared<rt::Container>();
    chip->name = chips[i];
    chip->x = i * (kChipWidth + kSpacing);
    // The chip takes the tap, not its icon or label.
    chip->mouseChildren = false;
    auto ground = std::make_shared<rt::Shape>();
    ground->name = kBackground;
    chip->addChild(ground);
    auto icon = std::make_shared<rt::Shape>();
    icon->name = kIcon;
    icon->x = 10;
    icon->y = (kChipHeight - 24) / 2;
    chip->addChild(icon);
    auto label = std::make_shared<rt::TextField>();
    label->name = texts[i];
    label->x = 38;
    label->boxWidth = kChipWidth - 42;
    label->boxHeight = kChipHeight;
    label->y = (kChipHeight - 27) / 2;
    label->style.font = "Noto Sans Devanagari";
    label->style.size = 20;
    label->style.align = rt::TextAlign::Center;
    label->style.lineSpacing = 1.35;
    chip->addChild(label);
    chip->addEventListener(rt::EventType::kTap, rt::ListenerKey::tagged(this, i), [this, i](rt::Event&) {
      if (!enabled_) return;
      if (i == 0)
        stepCount();
      else
        stepGap();
    });
    addChild(chip);
  }
  rt::runtime().application().addEventListener(rt::EventType::kKeyDown, this, &RepeatControl::keyHandler);
  showMode();
}

void RepeatControl::stepCount() {
  using Count = RepeatMode::Count;
  constexpr Count order[] = {Count::Once, Count::Three, Count::Five, Count::Ten, Count::Forever};
  size_t next = 0;
  for (size_t i = 0; i < std::size(order); ++i)
    if (order[i] == RepeatMode::count) next = (i + 1) % std::size(order);
  RepeatMode::count = order[next];
  // A number of passes asked for is loop mode asked for.
  if (RepeatMode::count != Count::Once && !RootStatics::LOOPING && RootStatics::ROOT) {
    if (auto* toggle = RootStatics::ROOT->child<rt::Clip>(names::kLoopToggle)) toggle->gotoAndStop(1);
  }
  RepeatMode::keep();
  showMode();
}

void RepeatControl::stepGap() {
  using Gap = RepeatMode::Gap;
  constexpr Gap order[] = {Gap::None, Gap::Length, Gap::Twice};
  size_t next = 0;
  for (size_t i = 0; i < std::size(order); ++i)
    if (order[i] == RepeatMode::gap) next = (i + 1) % std::size(order);
  RepeatMode::gap = order[next];
  RepeatMode::keep();
  showMode();
}

void RepeatControl::setEnabled(bool enabled) {
  enabled_ = enabled;
  alpha = enabled ? 1.0 : kDimmedAlpha;
}

void RepeatControl::showMode() {
  if (auto* chip = child<rt::Container>(kCountButton)) {
    if (auto* text = chip->child<rt::TextField>(kCountText)) text->setText(countLabel(RepeatMode::count));
    paintChip(*chip, RepeatMode::count != RepeatMode::Count::Forever);
  }
  if (auto* chip = child<rt::Container>(kGapButton)) {
    if (auto* text = chip->child<rt::TextField>(kGapText)) text->setText(gapLabel(RepeatMode::gap));
    paintChip(*chip, RepeatMode::gap != RepeatMode::Gap::None);
  }
  rt::DisplayObject::markChanged();
}

void RepeatControl::paintChip(rt::Container& chip, bool lit) {
  const rt::Color ground = lit ? kChipLit : kChipFill;
  const rt::Color ink = lit ? kInkOnLit : kInkOnChip;
  if (auto* shape = chip.child<rt::Shape>(kBackground))
    shape->items = {
        rt::ShapeItem::rect({0, 3, kChipWidth, kChipHeight}, kRadius, rt::Color{0x000000, 0.19}),
        rt::ShapeItem::rect({0, 0, kChipWidth, kChipHeight}, kRadius, ground, rt::Color{0xffffff, 0.63}, 2)};
  if (auto* icon = chip.child<rt::Shape>(kIcon))
    icon->items = chip.name == kCountButton ? repeatIcon(ink, ground) : gapIcon(ink);
  if (auto* text = chip.child<rt::TextField>(chip.name == kCountButton ? kCountText : kGapText))
    text->style.color = ink;
}

void RepeatControl::keyHandler(rt::KeyboardEvent& event) {
  if (event.key() != rt::Key::Other || !keyMayStep()) return;
  if (oneOf(event.rawCode(), kCountKeys)) stepCount();
  if (oneOf(event.rawCode(), kGapKeys)) stepGap();
}

bool RepeatControl::keyMayStep() const {
  if (!enabled_ || !visible || !stage() || stage()->focus() || RootStatics::creditWindow) return false;
  const rt::DisplayObject* dialog = RootStatics::ROOT ? RootStatics::ROOT->getChildByName(names::kPageDialog) : nullptr;
  return !(dialog && dialog->visible);
}

}  // namespace vt
