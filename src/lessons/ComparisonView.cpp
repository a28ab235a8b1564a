#include "lessons/ComparisonView.h"

#include <algorithm>
#include <cstdio>

#include "platform/display/Art.h"
#include "platform/display/TextField.h"

namespace vt {

namespace {

constexpr double kLeft = 20, kTop = 700, kWidth = 710, kHeight = 560;
// The two rows of loudness, inside the panel.
constexpr double kRowsLeft = 100, kRowsWidth = 580, kRowHeight = 90;
constexpr double kReciterRowTop = 130, kAttemptRowTop = 250;
// Loudness shown from this far below full scale up to full scale.
constexpr double kQuietestDb = -60;

constexpr rt::Color kInk{0x1b2b3a, 1.0};
constexpr rt::Color kPaper{0xfffaf0, 1.0};
constexpr rt::Color kReciter{0x2a6f97, 1.0};
constexpr rt::Color kAttempt{0xe76f51, 1.0};
constexpr rt::Color kDivider{0x1b2b3a, 0.35};
constexpr rt::Color kParting{0xffb703, 0.45};

constexpr char kWhatItCompares[] =
    "यह आपकी आवाज़ को क़ारी की आवाज़ के साथ शब्द-ब-शब्द रखकर हर शब्द की लंबाई और आवाज़ की ऊँचाई मिलाता है। "
    "यह सही या ग़लत नहीं बताता: सुनकर ख़ुद परखें।";
constexpr char kNothingHeard[] = "कुछ सुनाई नहीं दिया। बटन दबाकर फिर से बोलें।";

rt::ShapeItem rect(rt::Rect bounds, rt::Color fill, double radius = 0) {
  rt::ShapeItem item;
  item.bounds = bounds;
  item.fill = fill;
  item.cornerRadius = radius;
  return item;
}

std::shared_ptr<rt::TextField> text(const std::string& words, double size, rt::Rect box, rt::TextAlign align,
                                    bool multiline = false, rt::Color colour = kInk) {
  auto t = std::make_shared<rt::TextField>();
  t->style.font = "Noto Sans Devanagari";
  t->style.size = size;
  t->style.color = colour;
  t->style.align = align;
  t->style.multiline = multiline;
  t->x = box.x;
  t->y = box.y;
  t->boxWidth = box.width;
  t->boxHeight = box.height;
  t->setText(words);
  return t;
}

std::string lengthNote(const rt::WordComparison& w) {
  char ratio[16];
  std::snprintf(ratio, sizeof ratio, "%.1f×", w.lengthRatio);
  switch (w.length) {
    case rt::WordLength::AsLong: return "उतना ही लंबा";
    case rt::WordLength::Longer: return std::string("लंबा ") + ratio;
    case rt::WordLength::Shorter: return std::string("छोटा ") + ratio;
  }
  return {};
}

double barHeight(float levelDb) {
  return std::clamp((static_cast<double>(levelDb) - kQuietestDb) / -kQuietestDb, 0.02, 1.0) * kRowHeight;
}

// A small button of the panel: a pill with its words, taking the tap itself.
std::shared_ptr<rt::Container> pill(const std::string& name, const std::string& words, rt::Rect box) {
  auto button = std::make_shared<rt::Container>();
  button->name = name;
  button->mouseChildren = false;
  button->x = box.x;
  button->y = box.y;
  auto back = std::make_shared<rt::Shape>();
  rt::ShapeItem item = rect({0, 0, box.width, box.height}, kPaper, box.height / 2);
  item.stroke = kInk;
  item.strokeWidth = 3;
  back->items = {item};
  button->addChild(back);
  button->addChild(text(words, 24, {0, (box.height - 36) / 2, box.width, 36}, rt::TextAlign::Center));
  return button;
}

}  // namespace

ComparisonView::ComparisonView(std::shared_ptr<const rt::VoiceComparison> comparison, std::function<void()> onAgain,
                               std::function<void()> onClose)
    : comparison_(std::move(comparison)), onAgain_(std::move(onAgain)), onClose_(std::move(onClose)) {
  name = kName;
  className = "ComparisonView";
  x = kLeft;
  y = kTop;
  auto panel = std::make_shared<rt::Shape>();
  rt::ShapeItem back = rect({0, 0, kWidth, kHeight}, kPaper, 24);
  back.stroke = kInk;
  back.strokeWidth = 3;
  panel->items = {back};
  addChild(panel);
  addChild(text(kWhatItCompares, 21, {24, 14, kWidth - 124, 100}, rt::TextAlign::Left, true));
  auto close = pill("btnClose", "बंद", {kWidth - 92, 14, 74, 52});
  close->addEventListener(rt::EventType::kTap, rt::ListenerKey::tagged(this, 1), [this](rt::Event&) {
    if (onClose_) onClose_();
  });
  addChild(close);
  auto again = pill("btnAgain", "फिर सुनें", {kWidth / 2 - 90, kHeight - 72, 180, 56});
  again->addEventListener(rt::EventType::kTap, rt::ListenerKey::tagged(this, 2), [this](rt::Event&) {
    if (onAgain_) onAgain_();
  });
  addChild(again);
  if (!comparison_->heard) {
    addChild(text(kNothingHeard, 26, {24, 220, kWidth - 48, 60}, rt::TextAlign::Center, true));
    return;
  }
  addChild(text("क़ारी", 24, {16, kReciterRowTop + kRowHeight / 2 - 18, 80, 36}, rt::TextAlign::Left, false, kReciter));
  addChild(text("आप", 24, {16, kAttemptRowTop + kRowHeight / 2 - 18, 80, 36}, rt::TextAlign::Left, false, kAttempt));
  drawContours(*comparison_);
  drawNotes(*comparison_);
}

void ComparisonView::drawContours(const rt::VoiceComparison& c) {
  const int frames = std::max(1, c.reciterFeatures.frames);
  const double step = kRowsWidth / frames;
  auto xOf = [&](int frame) { return kRowsLeft + step * frame; };
  auto art = std::make_shared<rt::Shape>();
  // Where the two part most, behind everything else.
  if (c.partsMost >= 0) {
    const rt::WordComparison& w = c.words[static_cast<size_t>(c.partsMost)];
    const int from = w.reciterStartMs / rt::VoiceFeatures::kHopMs, to = w.reciterEndMs / rt::VoiceFeatures::kHopMs;
    art->items.push_back(
        rect({xOf(from), kReciterRowTop - 8, step * (to - from), kAttemptRowTop + kRowHeight - kReciterRowTop + 16},
             kParting, 8));
  }
  const double bar = std::max(1.0, step * 0.8);
  for (int f = 0; f < c.reciterFeatures.frames; ++f) {
    const double h = barHeight(c.reciterFeatures.levelDb[static_cast<size_t>(f)]);
    art->items.push_back(rect({xOf(f), kReciterRowTop + kRowHeight - h, bar, h}, kReciter));
  }
  // The attempt on the reciter's time: each of its frames where the alignment
  // lays it, so its words stand under the reciter's.
  int lastAttempt = -1;
  for (auto [i, j] : c.alignment.path) {
    if (j == lastAttempt) continue;
    lastAttempt = j;
    const double h = barHeight(c.attemptFeatures.levelDb[static_cast<size_t>(j)]);
    art->items.push_back(rect({xOf(i), kAttemptRowTop, bar, h}, kAttempt));
  }
  for (const rt::WordComparison& w : c.words) {
    for (int ms : {w.reciterStartMs, w.reciterEndMs}) {
      art->items.push_back(rect({xOf(ms / rt::VoiceFeatures::kHopMs) - 1, kReciterRowTop - 4, 2,
                                 kAttemptRowTop + kRowHeight - kReciterRowTop + 8},
                                kDivider));
    }
  }
  addChild(art);
}

void ComparisonView::drawNotes(const rt::VoiceComparison& c) {
  const int frames = std::max(1, c.reciterFeatures.frames);
  const double step = kRowsWidth / frames;
  const double top = kAttemptRowTop + kRowHeight + 14;
  for (size_t k = 0; k < c.words.size(); ++k) {
    const rt::WordComparison& w = c.words[k];
    const int firstFrame = w.reciterStartMs / rt::VoiceFeatures::kHopMs;
    const int frameCount = (w.reciterEndMs - w.reciterStartMs) / rt::VoiceFeatures::kHopMs;
    const double from = kRowsLeft + step * firstFrame;
    const double width = std::max(90.0, step * frameCount);
    const double centre = std::clamp(from + width / 2, kRowsLeft, kRowsLeft + kRowsWidth);
    std::string note = lengthNote(w);
    if (w.quieter) note += "\nधीमा";
    if (static_cast<int>(k) == c.partsMost) note += "\nयहाँ सबसे अलग";
    auto field = text(note, 19, {centre - 70, top, 140, 110}, rt::TextAlign::Center, true);
    field->name = "note" + std::to_string(k + 1);
    addChild(field);
  }
}

}  // namespace vt
