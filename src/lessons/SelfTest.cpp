#include "lessons/SelfTest.h"

#include <random>

#include "book/ReadingProgress.h"
#include "book/mcCon_18.h"
#include "lessons/LessonLayout.h"
#include "platform/display/Art.h"
#include "platform/display/Clip.h"
#include "platform/display/TextField.h"
#include "platform/runtime/Runtime.h"
#include "shared/RootStatics.h"

namespace vt {

namespace {
// How long a verdict shows before the next question, once the word is heard.
constexpr int64_t kVerdictMs = 900;
constexpr int64_t kFirstQuestionMs = 300;
constexpr int64_t kPollMs = 50;

constexpr rt::Color kRight{0x2a9d5c, 1.0};
constexpr rt::Color kRightSoft{0x2a9d5c, 0.35};
constexpr rt::Color kWrong{0xd1495b, 1.0};
constexpr rt::Color kWrongSoft{0xd1495b, 0.35};

SelfTest* running = nullptr;

std::mt19937& draws() {
  static std::mt19937 generator{std::random_device{}()};
  return generator;
}

std::shared_ptr<rt::TextField> text(const std::string& name, const std::string& value, double size, rt::Rect at,
                                    rt::Color colour) {
  auto field = std::make_shared<rt::TextField>();
  field->name = name;
  field->x = at.x;
  field->y = at.y;
  field->boxWidth = at.width;
  field->boxHeight = at.height;
  field->style.font = "Noto Sans Devanagari";
  field->style.size = size;
  field->style.color = colour;
  field->style.align = rt::TextAlign::Center;
  field->style.lineSpacing = 1.35;
  field->setText(value);
  return field;
}

std::shared_ptr<rt::Container> panelButton(const std::string& name, const std::string& label, rt::Rect at,
                                           rt::Color fill, rt::Color ink) {
  auto button = std::make_shared<rt::Container>();
  button->name = name;
  button->x = at.x;
  button->y = at.y;
  button->mouseChildren = false;
  auto ground = std::make_shared<rt::Shape>();
  ground->items = {rt::ShapeItem::rect({0, 4, at.width, at.height}, 24, rt::Color{0x000000, 0.19}),
                   rt::ShapeItem::rect({0, 0, at.width, at.height}, 24, fill)};
  button->addChild(ground);
  button->addChild(text("label", label, 30, {0, (at.height - 40) / 2, at.width, 40}, ink));
  return button;
}
}  // namespace

SelfTest::SelfTest(LessonLayout& layout, std::vector<Word> words) : layout_(layout), words_(std::move(words)) {
  running = this;
}

SelfTest::~SelfTest() {
  if (running == this) running = nullptr;
  if (timer_ && rt::Runtime::exists()) rt::runtime().clearTimeout(timer_);
  clearMarks();
  if (auto panel = panel_.lock())
    if (auto* parent = panel->parent()) parent->removeChild(panel.get());
}

void SelfTest::seed(uint32_t value) { draws().seed(value); }

SelfTest* SelfTest::current() { return running; }

std::string SelfTest::markName(const std::string& button, bool right) { return button + (right ? "Right" : "Wrong"); }

void SelfTest::start() {
  clearMarks();
  if (auto panel = panel_.lock())
    if (auto* parent = panel->parent()) parent->removeChild(panel.get());
  // Every word once, in an order of their own; a round takes the first ten.
  order_.clear();
  for (size_t i = 0; i < words_.size(); ++i) order_.push_back(i);
  for (size_t i = order_.size(); i > 1; --i) std::swap(order_[i - 1], order_[draws()() % i]);
  if (order_.size() > static_cast<size_t>(kQuestionsInARound)) order_.resize(kQuestionsInARound);
  asked_ = 0;
  right_ = 0;
  answered_ = false;
  finished_ = false;
  RootStatics::stopAllSound();
  std::weak_ptr<bool> alive = alive_;
  if (timer_) rt::runtime().clearTimeout(timer_);
  timer_ = rt::runtime().setTimeout(kFirstQuestionMs, [this, alive] {
    if (alive.expired()) return;
    timer_ = 0;
    ask();
  });
}

rt::DisplayObject* SelfTest::buttonAt(size_t index) const {
  if (index >= order_.size()) return nullptr;
  return words_[order_[index]].button.lock().get();
}

std::string SelfTest::wordAsked() const {
  if (!asking()) return {};
  rt::DisplayObject* button = buttonAt(asked_);
  return button ? button->name : std::string();
}

void SelfTest::ask() {
  clearMarks();
  answered_ = false;
  say(asked_);
}

void SelfTest::say(size_t index) {
  if (index >= order_.size()) return;
  const Word& word = words_[order_[index]];
  if (auto button = word.button.lock()) layout_.sayWord(*button, word.container);
}

void SelfTest::answer(rt::DisplayObject& button) {
  if (!asking()) return;
  rt::DisplayObject* asked = buttonAt(asked_);
  if (!asked) return;
  answered_ = true;
  if (&button == asked) {
    ++right_;
    RootStatics::stopAllSound();
    mark(button, true);
    afterHeard(kVerdictMs, &SelfTest::next);
    return;
  }
  // The right tile shows, and the word comes again for the ear to match it.
  mark(button, false);
  mark(*asked, true);
  say(asked_);
  afterHeard(kVerdictMs, &SelfTest::next);
}

void SelfTest::afterHeard(int64_t extraMs, void (SelfTest::*then)()) {
  std::weak_ptr<bool> alive = alive_;
  if (timer_) rt::runtime().clearTimeout(timer_);
  timer_ = rt::runtime().setTimeout(kPollMs, [this, alive, extraMs, then] {
    if (alive.expired()) return;
    timer_ = 0;
    const Word& word = words_[order_[asked_]];
    rt::Clip* strip = layout_.stripOf(word.container);
    if (strip && strip->isPlaying()) {
      afterHeard(extraMs, then);
      return;
    }
    timer_ = rt::runtime().setTimeout(extraMs, [this, alive, then] {
      if (alive.expired()) return;
      timer_ = 0;
      (this->*then)();
    });
  });
}

void SelfTest::next() {
  ++asked_;
  if (asked_ >= order_.size()) {
    finish();
    return;
  }
  ask();
}

void SelfTest::finish() {
  clearMarks();
  finished_ = true;
  if (layout_.parents) ReadingProgress::keepScore(layout_.parents->currentFrame(), {right_, questions()});
  showScore();
}

void SelfTest::showScore() {
  rt::Clip* root = RootStatics::ROOT;
  if (!root || !layout_.parents) return;
  auto panel = std::make_shared<rt::Container>();
  panel->name = kScorePanel;
  // The shade takes the taps meant for the page under it.
  auto shade = std::make_shared<rt::Shape>();
  shade->items = {rt::ShapeItem::rect({0, 0, 750, 1196}, 0, rt::Color{0x1b2b3a, 0.55})};
  panel->addChild(shade);
  auto card = std::make_shared<rt::Shape>();
  card->items = {rt::ShapeItem::rect({95, 392, 560, 420}, 36, rt::Color{0x000000, 0.2}),
                 rt::ShapeItem::rect({95, 386, 560, 420}, 36, rt::Color{0xfffaf0, 1.0}, rt::Color{0x1f5f56, 1.0}, 4)};
  panel->addChild(card);
  panel->addChild(text("title", "परख पूरी हुई", 34, {95, 420, 560, 50}, rt::Color{0x1f5f56, 1.0}));
  panel->addChild(text(kScoreText, std::to_string(questions()) + " में से " + std::to_string(right_) + " सही", 52,
                       {95, 490, 560, 80}, rt::Color{0x1b2b3a, 1.0}));
  std::string verdict = right_ == questions() ? "शाबाश! सब सही।" : "फिर से सुनकर पहचानिए।";
  panel->addChild(text("verdict", verdict, 26, {95, 580, 560, 40}, rt::Color{0x455a64, 1.0}));
  auto again =
      panelButton(kAgainButton, "फिर से", {130, 660, 230, 96}, rt::Color{0xffd166, 1.0}, rt::Color{0x1b2b3a, 1.0});
  auto onward =
      panelButton(kNextPageButton, "अगला पेज", {390, 660, 230, 96}, rt::Color{0x1f5f56, 1.0}, rt::Color{0xffffff, 1.0});
  std::weak_ptr<bool> alive = alive_;
  again->addEventListener(rt::EventType::kTap, rt::ListenerKey::tagged(this, 1), [this, alive](rt::Event&) {
    if (!alive.expired()) start();
  });
  onward->addEventListener(rt::EventType::kTap, rt::ListenerKey::tagged(this, 2), [this, alive](rt::Event&) {
    if (alive.expired() || !layout_.parents) return;
    mcCon_18* book = layout_.parents;
    if (book->currentFrame() >= book->totalFrames()) return;
    // The page change takes this round away with its layout: nothing after it here.
    RootStatics::stopAllSound();
    book->gotoAndStop(book->currentFrame() + 1);
    requestManageNP(*book);
  });
  panel->addChild(again);
  panel->addChild(onward);
  rt::DisplayObject* book = root->getChildByName("mcCon");
  root->addChildAt(panel, book ? root->getChildIndex(book) + 1 : root->numChildren());
  panel_ = panel;
  rt::DisplayObject::markChanged();
}

void SelfTest::mark(rt::DisplayObject& button, bool right) {
  rt::Container* parent = button.parent();
  if (!parent) return;
  auto shape = std::make_shared<rt::Shape>();
  shape->name = markName(button.name, right);
  shape->mouseEnabled = false;
  const rt::Rect around = button.boundsIn(parent);
  const rt::Rect outer{around.x - 12, around.y - 12, around.width + 24, around.height + 24};
  const rt::Rect inner{around.x - 6, around.y - 6, around.width + 12, around.height + 12};
  shape->items = {rt::ShapeItem::rect(outer, 30, right ? kRightSoft : kWrongSoft),
                  rt::ShapeItem::rect(inner, 26, right ? kRight : kWrong)};
  parent->addChildAt(shape, parent->getChildIndex(&button));
  marks_.push_back(shape);
  rt::DisplayObject::markChanged();
}

void SelfTest::clearMarks() {
  for (const auto& weak : marks_)
    if (auto shape = weak.lock())
      if (auto* parent = shape->parent()) parent->removeChild(shape.get());
  if (!marks_.empty()) rt::DisplayObject::markChanged();
  marks_.clear();
}

}  // namespace vt
