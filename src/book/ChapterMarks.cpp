#include "book/ChapterMarks.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "book/ReadingProgress.h"
#include "book/mcCon_18.h"
#include "catalogue/ChapterCatalogue.h"
#include "platform/content/Library.h"
#include "platform/display/TextField.h"

namespace vt {

namespace {
// The title band's text stands at the top of the page, above everything else.
constexpr double kTitleBandBottom = 110;
constexpr double kMarkLeft = 25, kMarkTop = 64, kMarkWidth = 560, kMarkHeight = 26;
constexpr rt::Color kNotStarted{0x8a969c, 1.0};
constexpr rt::Color kHeard{0x2a7a6f, 1.0};
constexpr rt::Color kTested{0xb7791f, 1.0};
}  // namespace

std::string chapterMarkText(int first, int last) {
  int right = 0, asked = 0;
  bool heard = false;
  for (int page = first; page <= last; ++page) {
    heard = heard || ReadingProgress::heard(page);
    if (std::optional<ReadingProgress::Score> best = ReadingProgress::best(page)) {
      right += best->right;
      asked += best->asked;
    }
  }
  if (asked > 0) return "परखा: " + std::to_string(asked) + " में से " + std::to_string(right) + " सही";
  if (heard) return "सुना हुआ";
  return "अभी शुरू नहीं";
}

void showChapterMarks(mcCon_18& book, rt::Container& buttons) {
  // The chapters in the book's order, each up to the next one's first page.
  std::vector<int> starts;
  for (const ChapterButton& chapter : chapterButtons())
    if (int frame = book.frameOfLabel(chapter.label)) starts.push_back(frame);
  std::sort(starts.begin(), starts.end());
  const int lastLesson = book.totalFrames() - 1;
  for (const ChapterButton& chapter : chapterButtons()) {
    rt::DisplayObject* button = buttons.getChildByName(std::string(chapter.button));
    const int first = book.frameOfLabel(chapter.label);
    if (!button || !first) continue;
    auto after = std::upper_bound(starts.begin(), starts.end(), first);
    const int last = after == starts.end() ? lastLesson : *after - 1;
    const std::string name = std::string(chapter.button) + "Mark";
    auto* mark = buttons.child<rt::TextField>(name);
    if (!mark) {
      auto made = std::make_shared<rt::TextField>();
      made->name = name;
      made->mouseEnabled = false;
      made->style.font = "Noto Sans Devanagari";
      made->style.size = 18;
      made->style.lineSpacing = 1.35;
      const rt::Rect at = button->boundsIn(&buttons);
      made->x = at.x + kMarkLeft;
      made->y = at.y + kMarkTop;
      made->boxWidth = kMarkWidth;
      made->boxHeight = kMarkHeight;
      buttons.addChild(made);
      mark = made.get();
    }
    const std::string text = chapterMarkText(first, last);
    mark->style.color = text.rfind("परखा", 0) == 0 ? kTested : text == "सुना हुआ" ? kHeard : kNotStarted;
    mark->setText(text);
  }
}

std::string pageTitle(const rt::Library& library, int page) {
  const rt::SymbolDef* book = library.symbol("mcCon_18");
  if (!book) return {};
  for (const rt::Placement& placement : book->placements) {
    if (placement.firstFrame > page || placement.lastFrame < page || placement.transform.y > kTitleBandBottom) continue;
    const rt::SymbolDef* def = library.symbol(placement.symbol);
    if (def && def->kind == rt::SymbolDef::Kind::Text && !def->text.empty()) return def->text;
  }
  return {};
}

}  // namespace vt
