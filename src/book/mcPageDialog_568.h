#pragma once
#include <string>

#include "platform/display/Clip.h"
#include "platform/display/Event.h"

namespace rt {
class TextField;
}

namespace vt {

class mcCon_18;

/// The page jump dialog: digits-only entry, Go (or Return in the entry)
/// opens the page when it is within 1 and the book's page count; any other
/// number is refused with a message that says which pages exist, kept until
/// the entry changes or the dialog hides. A tap on the background closes it.
/// The entry is never cleared: shown again, the dialog gives it the keyboard
/// with the kept entry selected, so typing replaces it.
class mcPageDialog_568 : public rt::Clip {
 public:
  mcPageDialog_568();
  void delayCall1();
  void goHandler(rt::Event& event);
  void closeHandler(rt::Event& event);

  /// Shows the dialog; its entry takes the keyboard with its text selected.
  void show();
  /// Hides the dialog; its entry gives the keyboard up.
  void hide();

  /// The entered page: decimal digits, leading zeros ignored, empty is 0;
  /// anything too long for a page number reads as out of range (-1).
  static int parseEntry(const std::string& text);
  /// What the dialog says to an entry outside the book's `pageCount` pages.
  static std::string rangeMessage(int pageCount);

  mcCon_18* mcCon = nullptr;
  int totalFrame = 0;

 private:
  void refuseEntry(rt::TextField* entry);
  void entryChanged(rt::Event& event);
  void clearMessage();
};

}  // namespace vt
