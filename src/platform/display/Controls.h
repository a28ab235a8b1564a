#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Art.h"
#include "platform/display/Container.h"
#include "platform/display/TextField.h"

namespace rt {

class RadioButtonGroup;

/// A radio button with a label and a value; a tap selects it within its group.
/// Built from a circle, a dot and a label text, so it needs no special drawing.
class RadioButton : public Container {
 public:
  RadioButton();
  ~RadioButton() override;
  std::string label;
  std::string value;
  bool selected() const { return selected_; }
  /// Selecting a grouped button deselects the others of its group.
  void setSelected(bool s);
  void setGroup(std::shared_ptr<RadioButtonGroup> group);
  RadioButtonGroup* group() const { return group_.get(); }
  /// Rebuilds the circle, dot and label art after label or style changes.
  void buildArt(const TextStyle& style, double diameter);

 private:
  friend class RadioButtonGroup;
  void onTap(Event&);
  void applySelected(bool s);
  bool selected_ = false;
  std::shared_ptr<RadioButtonGroup> group_;
  std::weak_ptr<DisplayObject> dot_;
};

/// Joins radio buttons: one selected at a time. Dispatches kClick and kTap
/// (target: the group) when a member is tapped.
class RadioButtonGroup : public EventDispatcher, public std::enable_shared_from_this<RadioButtonGroup> {
 public:
  explicit RadioButtonGroup(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  RadioButton* selection() const { return selection_; }
  /// Selects `rb` (a member, or null for none) and deselects the others. Dispatches nothing.
  void select(RadioButton* rb);
  void add(RadioButton* rb);
  void remove(RadioButton* rb);
  const std::vector<RadioButton*>& members() const { return members_; }

 private:
  std::string name_;
  RadioButton* selection_ = nullptr;
  std::vector<RadioButton*> members_;
};

/// Loads a picture asynchronously and shows it in a box; dispatches kComplete
/// or kIoError on the app thread.
class ImageLoader : public Container {
 public:
  double boxWidth = 100, boxHeight = 100;
  /// Starts loading `path` (relative to the app directory). A new load replaces the old picture.
  void load(const std::string& path);
  /// The loaded picture, or null before completion or after an error.
  Bitmap* content() const { return content_.get(); }
  Rect localBounds() const override;

 private:
  std::shared_ptr<Bitmap> content_;
  uint64_t loadSerial_ = 0;
  // Completions check it, so a loader that died before its load finished is left alone.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace rt
