#pragma once
#include <cstdint>
#include <memory>

#include "platform/display/Clip.h"
#include "platform/display/Event.h"
#include "platform/runtime/KineticScroller.h"
#include "platform/runtime/Runtime.h"

namespace vt {

/// The book: one page a frame, as many as the pack's book clip has (the
/// shipped one has 64). Every page script stops the book there and stops all
/// sound; the scrollable pages make their `clip` scroll inside `mcMask` 50 ms
/// after entry; page 1 wires the chapter buttons; the last page the donation
/// buttons. Entering a page starts opening the recordings of the pages beside it.
class mcCon_18 : public rt::Clip {
 public:
  mcCon_18();
  ~mcCon_18() override;
  void onConstructed() override;

  void setClipScroll();
  void setScroller(rt::DisplayObject* content);
  void onTouchDown(rt::MouseEvent& event);
  void onTouchMove(rt::MouseEvent& event);
  void onTouchUp(rt::MouseEvent& event);
  /// How far the content moved vertically since the last tracked press; 0 on a page without `clip`.
  int32_t getDiff() const;

  void payPalHandler(rt::Event& event);
  void bankHandler(rt::Event& event);
  void downHandler(rt::MouseEvent& event);
  void gotoChapter(rt::MouseEvent& event);

  std::unique_ptr<rt::KineticScroller> _scroller;
  bool _mouseOver = false;
  int32_t stY = 0;
  int32_t _x = 0;
  int32_t _y = 0;

 private:
  void pageScript(int page);
  void prepareNeighbours(int page);
  void wireChapterButtons();
  void wireDonationButtons();
  /// The current page's scrollable content, or null.
  rt::DisplayObject* content() const;
  /// The content's vertical offset (0 without content).
  double contentOffset() const;

  /// Counts page entries, so a scroll set-up that falls due after its page was left does nothing.
  uint64_t pageEntry_ = 0;
};

}  // namespace vt
