#pragma once
#include "platform/base/ColorScheme.h"
#include "platform/display/Container.h"

namespace rt {

class TextField;

/// The top of the display tree: a 750 x 1334 unit design stage (or what the
/// content says) that holds the root. Pointer events bubble up to it.
class Stage : public Container {
 public:
  Stage(int width = 750, int height = 1334) : width_(width), height_(height) {}
  int stageWidth() const { return width_; }
  int stageHeight() const { return height_; }
  void setSize(int w, int h) {
    width_ = w;
    height_ = h;
  }

  enum class ScaleMode { ShowAll, NoScale };
  ScaleMode scaleMode = ScaleMode::ShowAll;

  /// The scheme the whole tree is drawn in (what the renderer maps the
  /// authored colours through); a change repaints everything.
  ColorScheme colorScheme() const { return colorScheme_; }
  void setColorScheme(ColorScheme scheme);

  /// The input field that receives typed text, or null.
  TextField* focus() const;
  void setFocus(TextField* field);

  /// The stage itself takes input where nothing else is under the point.
  DisplayObject* hitTest(Point p) override;

  /// A path of instance names from the stage's root child to `object` ("" for the root).
  static std::string pathOf(const DisplayObject* object);

 private:
  int width_, height_;
  ColorScheme colorScheme_ = ColorScheme::Light;
  std::weak_ptr<DisplayObject> focus_;
};

}  // namespace rt
