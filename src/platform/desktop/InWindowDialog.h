#pragma once
#include <SDL.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/DesktopServices.h"

namespace rt {

class Button;
class Shape;
class Stage;
class TextEngine;

/// A modal dialog drawn inside the app's window with the app's own text
/// engine, so Hindi and Arabic read as they do everywhere else in the app
/// (the system's message boxes have no such fonts).
///
/// It is a display tree of its own, on a stage the size of the app's, which
/// the app's tree never contains: the backend draws it over the app's stage
/// while it shows and hands it all input meanwhile. The stage is dimmed, a
/// dark rounded panel is centred on it with the title, the wrapped message
/// and the buttons: side by side when every label fits its share of the row,
/// otherwise one under another, in the request's order. It is always dark;
/// the request's `dark` is for the system's boxes.
///
/// Input: a press and release on the same button chooses it; Return, Enter
/// and Space choose the focused button (the request's Return button at first,
/// else the first); Escape, Backspace and the back key choose the request's
/// Escape button (or close without a choice when it has none); Left and
/// Right (Up and Down) move the focus, Tab and Shift+Tab move it round. A
/// ring shows the focus. Presses outside the buttons do nothing.
///
/// One dialog shows at a time; a request made while one shows waits in turn.
/// Everything runs on the app thread.
class InWindowDialog : public ModalInput {
 public:
  /// Called once with the chosen button's index, or -1 when the dialog was
  /// closed without a choice.
  using Answer = std::function<void(int chosen)>;

  /// `text` measures the title, message and labels for the layout; without
  /// one a rough estimate is used. Not owned; it must outlive this object.
  explicit InWindowDialog(TextEngine* text = nullptr, int stageWidth = 750, int stageHeight = 1334);
  ~InWindowDialog() override;
  InWindowDialog(const InWindowDialog&) = delete;
  InWindowDialog& operator=(const InWindowDialog&) = delete;

  /// The size of the app's stage, in stage units; the dialog showing now is
  /// laid out again when it changes.
  void setStageSize(int width, int height);

  /// Shows `request` at once, or after the dialogs already waiting when one
  /// shows. A request without buttons gets no dialog: `onChosen` is called
  /// at once with -1. Never calls `onChosen` from inside this call otherwise.
  void show(const MessageBoxRequest& request, Answer onChosen);

  /// Whether a dialog shows now.
  bool active() const override { return current_.has_value(); }
  /// Requests waiting behind the one that shows.
  size_t waiting() const { return queue_.size(); }
  /// The request that shows now, or null.
  const MessageBoxRequest* request() const { return current_ ? &current_->request : nullptr; }

  /// The tree to draw over the app's stage while active(); empty otherwise.
  const Stage& stage() const { return *stage_; }

  /// Layout of the dialog that shows, in stage units (empty when none shows).
  Rect panelBounds() const;
  std::vector<Rect> buttonBounds() const;  ///< left to right, or top to bottom when stacked
  /// Whether the buttons stand one under another.
  bool stacked() const { return stacked_; }
  /// The index of the button under `stagePoint`, or -1.
  int buttonAt(Point stagePoint) const;
  /// The index of the focused button, or -1 when none shows.
  int focused() const { return current_ ? focus_ : -1; }

  /// Chooses button `index` (-1: closed without a choice) of the dialog that
  /// shows: the next waiting dialog comes up, then its answer is called.
  /// Does nothing when none shows or `index` is out of range.
  void choose(int index);

  /// Called every time a dialog comes up (the backend logs its layout).
  std::function<void(const InWindowDialog&)> onShown;

  void pointerDown(Point stagePoint) override;
  void pointerMove(Point stagePoint) override;
  void pointerUp(Point stagePoint) override;
  void keyDown(SDL_Keycode key, Uint16 modifiers) override;

 private:
  struct Pending {
    MessageBoxRequest request;
    Answer onChosen;
  };

  void open(Pending pending);
  void build();
  void moveFocus(int step, bool wrap);
  void placeFocusRing();
  double textWidth(double size, bool bold, const std::string& text);
  double textHeight(double size, bool bold, const std::string& text, double wrapWidth);

  TextEngine* text_;
  int stageWidth_, stageHeight_;
  std::unique_ptr<Stage> stage_;
  std::optional<Pending> current_;
  std::deque<Pending> queue_;
  std::vector<std::shared_ptr<Button>> buttons_;
  std::vector<Rect> buttonRects_;
  std::shared_ptr<Shape> focusRing_;
  Rect panel_;
  bool stacked_ = false;
  int focus_ = 0;
  int pressed_ = -1;
};

}  // namespace rt
