#include "lessons/SelfTestSwitch.h"

#include <charconv>

#include "book/mcCon_18.h"
#include "catalogue/ChapterCatalogue.h"
#include "catalogue/ContentNames.h"
#include "catalogue/LayoutCatalogue.h"
#include "lessons/LessonLayout.h"
#include "lessons/SelfTest.h"
#include "platform/base/StaticsRegistry.h"
#include "platform/display/Art.h"
#include "platform/display/TextField.h"
#include "shared/RootStatics.h"

namespace vt {

namespace {
constexpr double kLeft = 12, kTop = 1136, kWidth = 150, kHeight = 52, kRadius = 18;
constexpr rt::Color kOff{0x1f5f56, 0.92};
constexpr rt::Color kOn{0xffd166, 1.0};
constexpr rt::Color kInkOff{0xffffff, 1.0};
constexpr rt::Color kInkOn{0x1b2b3a, 1.0};

}  // namespace

std::shared_ptr<SelfTestSwitch> SelfTestSwitch::create() {
  std::shared_ptr<SelfTestSwitch> made(new SelfTestSwitch());
  made->name = kName;
  made->build();
  return made;
}

void SelfTestSwitch::build() {
  x = kLeft;
  y = kTop;
  mouseChildren = false;
  auto ground = std::make_shared<rt::Shape>();
  ground->name = "chip";
  addChild(ground);
  auto icon = std::make_shared<rt::Shape>();
  icon->name = "icon";
  icon->x = 14;
  icon->y = 13;
  addChild(icon);
  auto label = std::make_shared<rt::TextField>();
  label->name = kText;
  label->x = 40;
  label->y = (kHeight - 30) / 2;
  label->boxWidth = kWidth - 46;
  label->boxHeight = 30;
  label->style.font = "Noto Sans Devanagari";
  label->style.size = 22;
  label->style.align = rt::TextAlign::Center;
  label->style.lineSpacing = 1.35;
  label->setText("मुझे परखें");
  addChild(label);
  addEventListener(rt::EventType::kTap, rt::ListenerKey::tagged(this, 0), [this](rt::Event&) {
    if (LessonLayout* layout = shownLayout(); layout && layout->testable()) layout->toggleTest();
    refresh();
  });
  paint(false);
}

LessonLayout* SelfTestSwitch::shownLayout() {
  rt::Clip* root = RootStatics::ROOT;
  auto* book = root ? root->child<mcCon_18>(names::kBook) : nullptr;
  if (!book) return nullptr;
  for (std::string_view name : {kLayoutInstance, kScrollContent})
    if (auto* layout = dynamic_cast<LessonLayout*>(book->getChildByName(std::string(name)))) return layout;
  return nullptr;
}

void SelfTestSwitch::refresh() {
  LessonLayout* layout = shownLayout();
  const bool shown = layout && layout->testable();
  if (visible != shown) {
    visible = shown;
    rt::DisplayObject::markChanged();
  }
  const bool lit = layout && layout->testing();
  if (lit != lit_) paint(lit);
}

void SelfTestSwitch::paint(bool lit) {
  lit_ = lit;
  const rt::Color ground = lit ? kOn : kOff;
  const rt::Color ink = lit ? kInkOn : kInkOff;
  if (auto* shape = child<rt::Shape>("chip"))
    shape->items = {rt::ShapeItem::rect({0, 3, kWidth, kHeight}, kRadius, rt::Color{0x000000, 0.19}),
                    rt::ShapeItem::rect({0, 0, kWidth, kHeight}, kRadius, ground, rt::Color{0xffffff, 0.63}, 2)};
  // An ear-shaped question: a ring with a dot beneath it.
  if (auto* icon = child<rt::Shape>("icon")) {
    rt::ShapeItem ring = rt::ShapeItem::rect({0, 0, 18, 18}, 0, std::nullopt, ink, 3.5);
    ring.kind = rt::ShapeItem::Kind::Ellipse;
    rt::ShapeItem dot = rt::ShapeItem::rect({6.5, 21, 5, 5}, 0, ink);
    dot.kind = rt::ShapeItem::Kind::Ellipse;
    icon->items = {ring, dot};
  }
  if (auto* label = child<rt::TextField>(kText)) label->style.color = ink;
  rt::DisplayObject::markChanged();
}

void SelfTestSwitch::publishStatics() {
  auto& statics = rt::StaticsRegistry::instance();
  statics.add("testWord", [] {
    SelfTest* test = SelfTest::current();
    return test ? test->wordAsked() : std::string();
  });
  statics.add("testScore", [] {
    SelfTest* test = SelfTest::current();
    return test ? std::to_string(test->right()) + "/" + std::to_string(test->answered()) : std::string();
  });
  statics.add("testSeed", [] { return std::string(); });
  statics.addSetter("testSeed", [](const std::string& value) -> std::string {
    uint32_t seed = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seed);
    if (error != std::errc() || end != value.data() + value.size()) return "a whole number from 0 to 4294967295";
    SelfTest::seed(seed);
    return {};
  });
}

}  // namespace vt
