#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "PackJson.h"
#include "Speech.h"

namespace vt::gen {

/// One segment of a strip as the tables write it: what its button shows and
/// what the recording says.
struct SegmentRow {
  std::string label;       ///< frame label at the segment's first frame ("" for none)
  std::string shown;       ///< the button's face text
  bool arabicFace = true;  ///< the face is written in Arabic (else Hindi)
  Voice voice = Voice::Arabic;
  std::string said;        ///< what is spoken (defaults to the face text)
  int repeat = 1;          ///< how many times it is said in the segment
  std::string silentLike;  ///< a silent segment as long as this asset (full recitations)
  int frames = 0;          ///< the segment's exact length in frames (0: as long as its voice needs)
  std::string where;       ///< "strips.json: CLASS segment K" for messages
};

/// A strip class's rows: the segments in timeline order.
struct StripRow {
  std::string cls;
  bool stream = false;
  std::vector<SegmentRow> segments;
};

/// A page of the book: its title, chapter label, layout (or none) and the
/// blocks that make up its body, top to bottom.
struct PageRow {
  int page = 0;
  std::string chapter;                        ///< book frame label that starts a chapter here ("" for none)
  std::string contentsTitle;                  ///< the chapter's caption on the contents page
  std::string title;                          ///< the header band's text
  std::string layout;                         ///< layout class ("" for a page without one)
  std::map<std::string, std::string> strips;  ///< book instance name -> strip class
  std::string headHighlight;                  ///< a layout button the page's heading highlight surrounds
  std::string readAloud;                      ///< the button whose recording reads the page's printed Arabic
  Json blocks = Json::array();
  std::string file;  ///< where the row was read, for messages
};

/// Everything the tables say.
struct Tables {
  std::map<std::string, StripRow> strips;
  std::vector<PageRow> pages;  ///< ordered by page number
  Json screens;                ///< texts of the screens (start, credits, dialogs, donation)
  Json apps;                   ///< the more-apps entries
  std::filesystem::path dir;
};

/// Reads tools/pack (strips/*.json, screens.json, apps.json, pages/*.json).
/// Throws std::runtime_error naming the file and the field on any mistake.
Tables loadTables(const std::filesystem::path& dir);

}  // namespace vt::gen
