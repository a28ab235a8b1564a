#pragma once
#include <string>

#include "platform/base/Geometry.h"
#include "platform/display/DisplayObject.h"

namespace rt {

enum class TextAlign { Left, Center, Right };
enum class TextDirection { LeftToRight, RightToLeft };

/// How a text is drawn. `font` is a family name found through fontconfig.
struct TextStyle {
  std::string font = "Noto Sans";
  double size = 24;
  Color color{0x000000, 1.0};
  TextAlign align = TextAlign::Left;
  TextDirection direction = TextDirection::LeftToRight;
  bool bold = false;
  bool multiline = false;
  double lineSpacing = 1.2;  ///< line height as a multiple of the size
  bool operator==(const TextStyle&) const = default;
};

/// Measures shaped text; the backend provides it (SDL_ttf with HarfBuzz).
class TextEngine {
 public:
  virtual ~TextEngine() = default;
  /// Width and height of `text` drawn in `style`, in stage units, on one line
  /// (or wrapped to `wrapWidth` when the style is multiline and wrapWidth > 0).
  virtual Rect measure(const TextStyle& style, const std::string& text, double wrapWidth) = 0;
  /// Whether a font for the family can be found.
  virtual bool hasFont(const std::string& family) = 0;
};

/// A text box: static, dynamic or input. Input fields take focus on a tap and
/// accept typed text restricted to a character set and a length.
class TextField : public DisplayObject {
 public:
  TextStyle style;
  /// The box; setting width on a text field sets the box, not a scale.
  double boxWidth = 100, boxHeight = 30;

  const std::string& text() const { return text_; }
  void setText(std::string text);
  /// Appends a line break and `line` (multiline log fields).
  void appendText(const std::string& more);

  bool input = false;
  /// Allowed characters in the syntax "0-9", "A-Za-z", "0-9." ("" allows all).
  void setRestrict(std::string spec) { restrict_ = std::move(spec); }
  const std::string& restrict() const { return restrict_; }
  int maxChars = 0;  ///< 0: no limit
  /// Whether `codepoint` may be typed into the field.
  bool accepts(char32_t codepoint) const;
  /// Inserts typed text at the end, dropping characters the field refuses;
  /// a selected text is replaced by what is kept (and stays when nothing is).
  /// Dispatches kChange when the text changed. Returns whether anything was kept.
  bool typeText(const std::string& utf8);
  /// Removes the last character, or the selected text (a backspace while the
  /// field has focus).
  void deleteBackward();
  /// Removes the selected text; with none nothing follows the caret, so
  /// nothing is removed (a delete while the field has focus).
  void deleteForward();
  /// Return while the field has focus: dispatches kEnter, which bubbles.
  void enter();

  /// The whole text is selected, so typing replaces it, as a phone selects a
  /// kept entry. The caret stands after the last character otherwise: there
  /// is no caret movement. An empty text has nothing to select.
  void selectAll();
  void clearSelection();
  bool allSelected() const { return selected_; }

  /// Measured size of the text in its style (0 without a text engine).
  double textWidth() const;
  double textHeight() const;

  Rect localBounds() const override { return {0, 0, boxWidth, boxHeight}; }
  bool hitTestArt(Point local) const override { return localBounds().contains(local); }
  /// Only input fields are pointer targets; other text belongs to its parent.
  bool isInteractive() const override { return input; }

 private:
  void changedByInput();

  std::string text_;
  std::string restrict_;
  bool selected_ = false;
};

}  // namespace rt
