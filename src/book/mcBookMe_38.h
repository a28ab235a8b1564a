#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Clip.h"
#include "platform/display/Event.h"
#include "platform/runtime/KineticScroller.h"
#include "platform/storage/SharedStorage.h"

namespace vt {

/// A row of the bookmark list: one marked page.
class BarBgBookRow : public rt::Clip {
 public:
  int num = 0;
};

/// The caption clips that exist in several languages: they show the frame
/// labelled with the interface language.
class LanguageCaption : public rt::Clip {
 public:
  LanguageCaption();
};

/// The bookmark control of the book: the page mark, the list window with its
/// rows, and the storage record that keeps the marks across restarts.
class mcBookMe_38 : public rt::Clip {
 public:
  mcBookMe_38();
  ~mcBookMe_38() override;
  void onConstructed() override;

  void callMeDelay();
  void setUpArray();
  void saveToDisk();
  void enterFrameHnadler(rt::Event& event);
  void clickHandler(rt::Event& event);
  void showBookListHandler(rt::Event& event);
  void manageTop2Buttons();
  void openPageHandler(rt::Event& event);
  void deleteBookBarkHandler(rt::Event& event);
  void addBookmarkHandler(rt::Event& event);
  void removeBookmarkHandler(rt::Event& event);
  void closeHandler(rt::Event& event);
  /// Whether the list window shows (over its shade).
  bool listShown() const;
  void closeList();

  /// The marks a stored value stands for, fitted to `count` entries.
  struct Reconciled {
    std::vector<bool> marks;
    /// The record must be written back (its marks differ from what is stored).
    bool write = false;
    /// What the write loses of the stored value, "" for nothing: the record
    /// is kept aside first (see SharedStorage::keepAsideBeforeNextWrite).
    std::string altered;
  };
  /// true and false are marks, and so are 1 and 0 and the texts "true" and
  /// "false", as other writers kept them; any other entry is an unmarked
  /// page; page 0 is never marked.
  static Reconciled reconcile(const rt::StoredValue* stored, size_t count);

  rt::Clip* parentRef = nullptr;
  int frameNumber = 0;
  std::unique_ptr<rt::KineticScroller> _scroller;
  bool _mouseOver = false;

 private:
  void firstFrame();
  void grayRedCommonTask();
  void toggleMark();
  std::string markState() const;
  rt::Clip* mark() const;
  rt::Container* window() const;
  /// The book the page-change listener was added to; it is removed from there
  /// when this clip goes, which is after the book has already let go of it.
  std::weak_ptr<rt::DisplayObject> listenedBook_;
  rt::Container* rows() const;
  void onListDown(rt::MouseEvent& event);
  void onListMove(rt::MouseEvent& event);
  void onStageUp(rt::MouseEvent& event);
};

}  // namespace vt
