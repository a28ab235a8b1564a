#include "outreach/RecordingsEraser.h"

#include "platform/display/Art.h"
#include "platform/display/TextField.h"
#include "platform/storage/VoiceRecordings.h"

namespace vt {

namespace {
constexpr char kName[] = "btnEraseRecordings";
constexpr rt::Rect kBox{95, 1236, 560, 72};
constexpr rt::Color kInk{0x1b2b3a, 1.0};
constexpr char kErased[] = "आपकी रिकॉर्डिंग मिटा दी गईं";

rt::TextField* labelOf(rt::Container& button) { return button.child<rt::TextField>("txtLabel"); }
}  // namespace

void addRecordingsEraser(rt::Container& screen) {
  const int kept = rt::VoiceRecordings::ofApp().count();
  if (kept == 0 || screen.getChildByName(kName)) return;
  auto button = std::make_shared<rt::Container>();
  button->name = kName;
  button->mouseChildren = false;
  button->x = kBox.x;
  button->y = kBox.y;
  auto back = std::make_shared<rt::Shape>();
  rt::ShapeItem pill;
  pill.bounds = {0, 0, kBox.width, kBox.height};
  pill.cornerRadius = kBox.height / 2;
  pill.stroke = kInk;
  pill.strokeWidth = 3;
  back->items = {pill};
  button->addChild(back);
  auto label = std::make_shared<rt::TextField>();
  label->name = "txtLabel";
  label->style.font = "Noto Sans Devanagari";
  label->style.size = 26;
  label->style.color = kInk;
  label->style.align = rt::TextAlign::Center;
  label->y = (kBox.height - 40) / 2;
  label->boxWidth = kBox.width;
  label->boxHeight = 40;
  label->setText("मेरी रिकॉर्डिंग मिटाएँ (" + std::to_string(kept) + ")");
  button->addChild(label);
  rt::Container* added = static_cast<rt::Container*>(screen.addChild(button));
  added->addEventListener(rt::EventType::kTap, rt::ListenerKey::tagged(added, 1), [added](rt::Event&) {
    rt::VoiceRecordings::ofApp().removeAll();
    if (rt::TextField* l = labelOf(*added)) l->setText(kErased);
    added->mouseEnabled = false;
  });
}

}  // namespace vt
