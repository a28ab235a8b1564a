/*
 * Draws message boxes as display objects on a stage of its own and turns pointer and key input
 * into the index of one chosen button. A request opens at once or queues behind the current one;
 * opening sets the focus, then measures the texts and lays everything out. Input handlers work on
 * the buttons that layout left behind and end in choose, which clears the dialog, opens the next
 * in the queue and then runs the answer. While a dialog is up, a button's index is the same in the
 * request, the button list and the rectangle list.
 */
#include "platform/desktop/InWindowDialog.h"

#include <algorithm>
#include <cmath>

#include "platform/display/Art.h"
#include "platform/display/Button.h"
#include "platform/display/Container.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"

namespace rt {

namespace {

// The dark scheme, in the greys of the rest of the desktop services.
constexpr uint32_t kPanel = 0x202124;
constexpr uint32_t kPanelEdge = 0x5f6368;
constexpr uint32_t kInk = 0xe8eaed;
constexpr uint32_t kButton = 0x303134;
constexpr uint32_t kButtonDown = 0x4a4d51;
constexpr uint32_t kFocus = 0x8ab4f8;
constexpr double kDim = 0.6;

// Sizes in stage units; a phone-shaped stage is about 750 wide.
constexpr double kMargin = 40;       // least room between the panel and the stage's sides
constexpr double kPanelWidth = 640;  // at most
constexpr double kPadding = 40;
constexpr double kRadius = 28;
constexpr double kTitleSize = 34;
constexpr double kMessageSize = 30;
constexpr double kLabelSize = 30;
constexpr double kLineSpacing = 1.3;
constexpr double kTitleGap = 24;
constexpr double kButtonsGap = 40;
constexpr double kButtonHeight = 88;
constexpr double kButtonGap = 20;
constexpr double kLabelPadding = 24;  // least room either side of a label
constexpr double kFocusInset = -6;    // the ring stands just outside the button
constexpr double kFocusWidth = 4;

// Hindi and Latin both read in the one family: the text engine takes the
// Devanagari runs from its Devanagari face.
const char* const kFamily = "Noto Sans";

// Measuring and drawing both take their style from here; if they differed, text would no longer
// fit the boxes computed for it.
TextStyle styleOf(double size, bool bold, bool multiline) {
  TextStyle s;
  s.font = kFamily;
  s.size = size;
  s.bold = bold;
  s.multiline = multiline;
  s.lineSpacing = kLineSpacing;
  s.color = Color{kInk, 1.0};
  s.align = TextAlign::Center;
  return s;
}

std::shared_ptr<Shape> box(Rect bounds, double radius, uint32_t fill, double fillAlpha,
                           std::optional<uint32_t> stroke = std::nullopt, double strokeWidth = 0) {
  auto shape = std::make_shared<Shape>();
  ShapeItem item;
  item.bounds = bounds;
  item.cornerRadius = radius;
  item.fill = Color{fill, fillAlpha};
  if (stroke) {
    item.stroke = Color{*stroke, 1.0};
    item.strokeWidth = strokeWidth;
  }
  shape->items.push_back(item);
  return shape;
}

std::shared_ptr<TextField> textAt(const std::string& text, TextStyle style, Rect bounds) {
  auto field = std::make_shared<TextField>();
  field->style = std::move(style);
  field->x = bounds.x;
  field->y = bounds.y;
  field->boxWidth = bounds.width;
  field->boxHeight = bounds.height;
  field->setText(text);
  return field;
}

// One state of a button: its face and its label, in the button's own space.
std::shared_ptr<Container> buttonFace(const std::string& label, double width, uint32_t fill) {
  auto face = std::make_shared<Container>();
  face->addChild(box({0, 0, width, kButtonHeight}, kButtonHeight / 4, fill, 1.0, kPanelEdge, 2));
  // A label line is 30 * 1.3 = 39 units high, so it starts (88 - 39) / 2 = 24.5 below the button's
  // top and sits centred.
  double lineHeight = kLabelSize * kLineSpacing;
  face->addChild(
      textAt(label, styleOf(kLabelSize, false, false), {0, (kButtonHeight - lineHeight) / 2, width, lineHeight}));
  return face;
}

// Counts the bytes that do not continue a UTF-8 sequence (those not of the form 10xxxxxx), so a
// Devanagari letter of three bytes counts as one.
size_t codepoints(const std::string& text) {
  return size_t(std::count_if(text.begin(), text.end(), [](char c) { return (uint8_t(c) & 0xc0) != 0x80; }));
}

}  // namespace

InWindowDialog::InWindowDialog(TextEngine* text, int stageWidth, int stageHeight)
    : text_(text),
      stageWidth_(stageWidth),
      stageHeight_(stageHeight),
      stage_(std::make_unique<Stage>(stageWidth, stageHeight)) {}

InWindowDialog::~InWindowDialog() = default;

void InWindowDialog::setStageSize(int width, int height) {
  if (width == stageWidth_ && height == stageHeight_) return;
  stageWidth_ = width;
  stageHeight_ = height;
  stage_->setSize(width, height);
  // An open dialog is laid out afresh for the new size. Focus and the pressed index are left
  // alone, and they stay valid because the request's buttons have not changed.
  if (current_) build();
}

void InWindowDialog::show(const MessageBoxRequest& request, Answer onChosen) {
  // Without buttons nothing could be pressed to close the dialog, and the layout divides by their
  // number, so such a request is answered as closed without a choice.
  if (request.buttons.empty()) {
    if (onChosen) onChosen(-1);
    return;
  }
  // The request is copied because it may wait in the queue after the caller's own has gone.
  Pending pending{request, std::move(onChosen)};
  if (current_)
    queue_.push_back(std::move(pending));
  else
    open(std::move(pending));
}

void InWindowDialog::open(Pending pending) {
  current_ = std::move(pending);
  const MessageBoxRequest& r = current_->request;
  int count = int(r.buttons.size());
  // The Return button merely sets where the focus starts; with -1 or an index out of range the
  // first button gets it.
  focus_ = r.returnKeyButton >= 0 && r.returnKeyButton < count ? r.returnKeyButton : 0;
  pressed_ = -1;
  build();
  // Called after the layout, so the listener finds the panel and buttons in place.
  if (onShown) onShown(*this);
}

double InWindowDialog::textWidth(double size, bool bold, const std::string& text) {
  if (text_) return text_->measure(styleOf(size, bold, false), text, 0).width;
  // Without a text engine a character is taken as 0.6 of the size wide: ten at size 30 make 180.
  return double(codepoints(text)) * size * 0.6;
}

// An empty text has no height, which tells the layout to leave out the block and the gap beside
// it. Without an engine, 40 characters at size 30 make 720 units; wrapped at 560 that is two
// lines, 78 high.
double InWindowDialog::textHeight(double size, bool bold, const std::string& text, double wrapWidth) {
  if (text.empty()) return 0;
  if (text_) return text_->measure(styleOf(size, bold, true), text, wrapWidth).height;
  double lines = std::max(1.0, std::ceil(textWidth(size, bold, text) / std::max(1.0, wrapWidth)));
  return lines * size * kLineSpacing;
}

// Needs a current request. It throws away all display objects and makes new ones, measuring before
// placing because the panel's height and its centring depend on the wrapped texts.
void InWindowDialog::build() {
  stage_->removeChildren();
  buttons_.clear();
  buttonRects_.clear();
  focusRing_.reset();
  const MessageBoxRequest& r = current_->request;
  int count = int(r.buttons.size());

  // A stage 750 wide gives the full 640 and 560 inside the padding; one 600 wide gives 520 and
  // 440.
  double panelWidth = std::min(kPanelWidth, stageWidth_ - 2 * kMargin);
  double inner = panelWidth - 2 * kPadding;
  double titleHeight = textHeight(kTitleSize, true, r.title, inner);
  double messageHeight = textHeight(kMessageSize, false, r.message, inner);

  double cell = (inner - kButtonGap * (count - 1)) / count;
  double widest = 0;
  for (const std::string& label : r.buttons) widest = std::max(widest, textWidth(kLabelSize, false, label));
  // The buttons stand in a row when the widest label fits, and in a column otherwise. Two buttons
  // in 560 units get (560 - 20) / 2 = 270 each, so a label wider than 222 stacks them, and they
  // then take 2 * 88 + 20 = 196 units of height.
  stacked_ = widest + 2 * kLabelPadding > cell;
  double buttonsHeight = stacked_ ? count * kButtonHeight + (count - 1) * kButtonGap : kButtonHeight;

  double height = kPadding + titleHeight + (titleHeight > 0 && messageHeight > 0 ? kTitleGap : 0) + messageHeight +
                  kButtonsGap + buttonsHeight + kPadding;
  // A panel taller than the stage is held at the top edge, so its title stays visible and the
  // excess runs off the bottom.
  panel_ = {std::round((stageWidth_ - panelWidth) / 2), std::round(std::max(0.0, (stageHeight_ - height) / 2)),
            panelWidth, height};

  // Children are added from back to front: the dimming sheet over the whole stage, the panel, the
  // texts, the focus ring and last the buttons.
  stage_->addChild(box({0, 0, double(stageWidth_), double(stageHeight_)}, 0, 0x000000, kDim));
  stage_->addChild(box(panel_, kRadius, kPanel, 1.0, kPanelEdge, 2));
  double y = panel_.y + kPadding;
  if (titleHeight > 0) {
    stage_->addChild(textAt(r.title, styleOf(kTitleSize, true, true), {panel_.x + kPadding, y, inner, titleHeight}));
    y += titleHeight + (messageHeight > 0 ? kTitleGap : 0);
  }
  if (messageHeight > 0) {
    stage_->addChild(
        textAt(r.message, styleOf(kMessageSize, false, true), {panel_.x + kPadding, y, inner, messageHeight}));
    y += messageHeight;
  }
  y += kButtonsGap;

  // The ring lies under the buttons and stands out round their edges, so it
  // never covers the button it marks when a tap looks for what lies under it.
  focusRing_ = std::make_shared<Shape>();
  stage_->addChild(focusRing_);
  double width = stacked_ ? inner : cell;
  for (int i = 0; i < count; ++i) {
    auto button = std::make_shared<Button>();
    button->name = "button" + std::to_string(i);
    button->setStates(buttonFace(r.buttons[i], width, kButton), buttonFace(r.buttons[i], width, kButtonDown), nullptr);
    button->x = stacked_ ? panel_.x + kPadding : panel_.x + kPadding + i * (cell + kButtonGap);
    button->y = stacked_ ? y + i * (kButtonHeight + kButtonGap) : y;
    buttonRects_.push_back({button->x, button->y, width, kButtonHeight});
    stage_->addChild(button);
    buttons_.push_back(button);
  }
  placeFocusRing();
  DisplayObject::markChanged();
}

void InWindowDialog::placeFocusRing() {
  if (!focusRing_ || focus_ < 0 || focus_ >= int(buttons_.size())) return;
  const Rect& b = buttonRects_[focus_];
  ShapeItem ring;
  // The inset is negative, so the ring grows outwards: a 270x88 button gets one of 282x100. The
  // corner radius grows by the same 6 units, from 22 to 28, which keeps the gap even round the
  // corners.
  ring.bounds = {b.x + kFocusInset, b.y + kFocusInset, b.width - 2 * kFocusInset, b.height - 2 * kFocusInset};
  ring.cornerRadius = kButtonHeight / 4 - kFocusInset;
  ring.stroke = Color{kFocus, 1.0};
  ring.strokeWidth = kFocusWidth;
  // Replacing the ring's one item moves it without a new layout, so the buttons keep their pressed
  // look.
  focusRing_->items = {ring};
  DisplayObject::markChanged();
}

Rect InWindowDialog::panelBounds() const { return current_ ? panel_ : Rect{}; }

std::vector<Rect> InWindowDialog::buttonBounds() const { return buttonRects_; }

int InWindowDialog::buttonAt(Point stagePoint) const {
  if (!current_) return -1;
  // A button counts when the hit test returns the Button object itself; the sheet, the panel and
  // the texts all give -1.
  DisplayObject* hit = stage_->hitTest(stagePoint);
  for (size_t i = 0; i < buttons_.size(); ++i)
    if (buttons_[i].get() == hit) return int(i);
  return -1;
}

void InWindowDialog::choose(int index) {
  // An index of -1 is valid and means closed without a choice; other indexes out of range are
  // ignored.
  if (!current_ || index < -1 || index >= int(current_->request.buttons.size())) return;
  // Moved out before the reset below destroys the request that holds it. As a local it also
  // outlives whatever the answer does to this dialog, such as calling show.
  Answer answer = std::move(current_->onChosen);
  current_.reset();
  stage_->removeChildren();
  buttons_.clear();
  buttonRects_.clear();
  focusRing_.reset();
  panel_ = {};
  pressed_ = -1;
  DisplayObject::markChanged();
  // The next dialog comes up before the answer runs, so an answer that asks
  // again waits its turn behind the ones already waiting.
  if (!queue_.empty()) {
    // Taken off the queue before opening, since onShown runs inside open and may itself queue
    // another request.
    Pending next = std::move(queue_.front());
    queue_.pop_front();
    open(std::move(next));
  }
  if (answer) answer(index);
}

void InWindowDialog::moveFocus(int step, bool wrap) {
  int count = int(buttons_.size());
  if (count == 0) return;
  int next = focus_ + step;
  // The remainder of a negative number is negative in C++, so count is added: from button 0 of
  // three, a step of -1 gives (-1 + 3) % 3 = 2. Without wrapping it stays at 0.
  next = wrap ? (next % count + count) % count : std::clamp(next, 0, count - 1);
  if (next == focus_) return;
  focus_ = next;
  placeFocusRing();
}

void InWindowDialog::pointerDown(Point stagePoint) {
  if (!current_) return;
  // A press off the buttons stores -1, and its moves and release are then ignored, so dragging
  // onto a button does not choose it.
  pressed_ = buttonAt(stagePoint);
  if (pressed_ >= 0) buttons_[pressed_]->setState(Button::State::Down);
}

void InWindowDialog::pointerMove(Point stagePoint) {
  if (!current_ || pressed_ < 0) return;
  // The pressed button looks pressed only while the pointer is on it.
  buttons_[pressed_]->setState(buttonAt(stagePoint) == pressed_ ? Button::State::Down : Button::State::Up);
}

void InWindowDialog::pointerUp(Point stagePoint) {
  if (!current_ || pressed_ < 0) return;
  int pressed = pressed_;
  // The press is cleared and the button restored before choose, which empties the list and may
  // already fill it with the next dialog's buttons. Releasing elsewhere cancels the press.
  pressed_ = -1;
  buttons_[pressed]->setState(Button::State::Up);
  if (buttonAt(stagePoint) == pressed) choose(pressed);
}

// Return and Space choose the focused button, which the arrows or Tab may have moved. Escape and
// the back keys take the request's escape button, or close without a choice if it has none.
// DesktopInput passes on no key repeats, so a held Return does not also answer the next dialog.
void InWindowDialog::keyDown(SDL_Keycode key, Uint16 modifiers) {
  if (!current_) return;
  switch (key) {
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER:
    case SDLK_SPACE: choose(focus_); return;
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_AC_BACK: {
      int escape = current_->request.escapeKeyButton;
      choose(escape >= 0 && escape < int(buttons_.size()) ? escape : -1);
      return;
    }
    // Both arrow pairs work in a row and in a column alike and stop at the ends, while Tab goes
    // round.
    case SDLK_LEFT:
    case SDLK_UP: moveFocus(-1, false); return;
    case SDLK_RIGHT:
    case SDLK_DOWN: moveFocus(1, false); return;
    case SDLK_TAB: moveFocus(modifiers & KMOD_SHIFT ? -1 : 1, true); return;
    default: return;
  }
}

}  // namespace rt
