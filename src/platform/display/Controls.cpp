/*
 * Implements radio buttons that select one another off through a shared group, and a picture
 * loader that finishes on a posted callback. A tap or setSelected on a grouped button goes to the
 * group's select, which calls applySelected on the members whose state differs. Buttons own their
 * group through a shared pointer while the group holds plain pointers back, so a button must leave
 * its group before it dies.
 */
#include "platform/display/Controls.h"

#include <algorithm>
#include <filesystem>

#include "platform/base/AppContext.h"
#include "platform/storage/Files.h"

namespace rt {

// --- RadioButton ---

RadioButton::RadioButton() {
  // The whole button (circle, dot and label) takes the tap.
  mouseChildren = false;
  addEventListener(EventType::kTap, this, &RadioButton::onTap);
}

RadioButton::~RadioButton() {
  if (group_) group_->remove(this);
}

void RadioButton::setSelected(bool s) {
  if (s && group_) {
    group_->select(this);
    return;
  }
  // Deselecting the group's current choice has to clear it in the group too, or selection() would
  // still name this button.
  if (!s && group_ && group_->selection() == this) {
    group_->select(nullptr);
    return;
  }
  applySelected(s);
}

// Changes this button alone. The dot may not exist yet; buildArt copies selected_ into the one it
// makes.
void RadioButton::applySelected(bool s) {
  selected_ = s;
  if (auto dot = dot_.lock()) dot->visible = s;
  markChanged();
}

void RadioButton::setGroup(std::shared_ptr<RadioButtonGroup> group) {
  if (group == group_) return;
  // Leaves the old group before the pointer is overwritten, which may destroy that group.
  // selected_ survives the move, so a selected button takes over the selection in its new group.
  if (group_) group_->remove(this);
  group_ = std::move(group);
  if (group_) group_->add(this);
}

// All sizes follow the diameter: 24 gives a ring stroke of 2 and a dot 12 wide at offset 6.
void RadioButton::buildArt(const TextStyle& style, double diameter) {
  removeChildren();
  auto circle = std::make_shared<Shape>();
  ShapeItem ring;
  ring.kind = ShapeItem::Kind::Ellipse;
  ring.bounds = {0, 0, diameter, diameter};
  ring.fill = Color{0xFFFFFF, 1.0};
  ring.stroke = style.color;
  ring.strokeWidth = std::max(1.0, diameter / 12);
  circle->items.push_back(ring);
  addChild(circle);

  auto dot = std::make_shared<Shape>();
  ShapeItem inner;
  inner.kind = ShapeItem::Kind::Ellipse;
  inner.bounds = {diameter * 0.25, diameter * 0.25, diameter * 0.5, diameter * 0.5};
  inner.fill = style.color;
  dot->items.push_back(inner);
  dot->visible = selected_;
  addChild(dot);
  dot_ = dot;

  auto text = std::make_shared<TextField>();
  text->style = style;
  text->setText(label);
  text->x = diameter + diameter * 0.3;
  text->boxHeight = std::max(diameter, style.size * style.lineSpacing);
  text->y = (diameter - text->boxHeight) / 2;
  double measured = text->textWidth();
  // Without a measured width, estimates 0.6 of the text size per byte of the label: size 20 and 5
  // bytes give 64.
  text->boxWidth = measured > 0 ? measured + 4 : style.size * 0.6 * static_cast<double>(label.size()) + 4;
  addChild(text);
}

void RadioButton::onTap(Event&) {
  if (!group_) {
    applySelected(true);
    return;
  }
  // A listener may move this button to another group; the local copy keeps this one alive until
  // both events are out.
  std::shared_ptr<RadioButtonGroup> group = group_;
  group->select(this);
  // The group reports the tap as its own, so one listener serves every member.
  Event tap(EventType::kTap);
  group->dispatchEvent(tap);
  Event click(EventType::kClick);
  group->dispatchEvent(click);
}

// --- RadioButtonGroup ---

void RadioButtonGroup::select(RadioButton* rb) {
  if (rb && std::find(members_.begin(), members_.end(), rb) == members_.end()) return;
  selection_ = rb;
  for (RadioButton* m : members_) {
    if (m->selected_ != (m == rb)) m->applySelected(m == rb);
  }
}

void RadioButtonGroup::add(RadioButton* rb) {
  if (!rb || std::find(members_.begin(), members_.end(), rb) != members_.end()) return;
  members_.push_back(rb);
  if (rb->selected_) select(rb);
}

// The group is left without a selection if the chosen button goes; no other member steps in.
void RadioButtonGroup::remove(RadioButton* rb) {
  std::erase(members_, rb);
  if (selection_ == rb) selection_ = nullptr;
}

// --- ImageLoader ---

void ImageLoader::load(const std::string& path) {
  // Outdates completions still pending from earlier calls, which compare their own number with
  // this one.
  uint64_t serial = ++loadSerial_;
  if (content_) {
    removeChild(content_.get());
    content_.reset();
  }
  if (!AppContext::exists()) return;
  AppContext& rt = appContext();
  std::optional<std::filesystem::path> resolved = Files::resolve(path);
  std::weak_ptr<int> alive = alive_;
  rt.beginLoad();
  // Completion always arrives later on the app thread, never inside load().
  rt.post([this, alive, serial, resolved, &rt] {
    // Pairs with beginLoad even when the result is dropped, so it comes before the early return.
    // The alive test must precede the serial test, which reads a member of a loader that may be
    // gone.
    rt.endLoad();
    if (alive.expired() || serial != loadSerial_) return;
    std::error_code ec;
    if (!resolved || !std::filesystem::is_regular_file(*resolved, ec)) {
      Event failed(EventType::kIoError);
      dispatchEvent(failed);
      return;
    }
    content_ = std::make_shared<Bitmap>();
    content_->file = resolved->string();
    // The box size is copied once; later changes to the loader's box do not reach this picture.
    content_->boxWidth = boxWidth;
    content_->boxHeight = boxHeight;
    addChild(content_);
    Event done(EventType::kComplete);
    dispatchEvent(done);
  });
}

Rect ImageLoader::localBounds() const {
  Rect r = Container::localBounds();
  return r.united({0, 0, boxWidth, boxHeight});
}

}  // namespace rt
