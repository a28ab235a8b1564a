#pragma once
#include <cstddef>
#include <optional>
#include <string>

namespace vt {

/// What the learner has done in the book, kept in the "progress" record: the
/// place last open (page and scroll), and for each page whether it was heard
/// (every word button tapped, or the whole recording heard to its end) and
/// its best self-test score.
///
/// The record is read once a launch, at its first use. It is written whole
/// through the shared storage, so a write is atomic and a record that does not
/// parse is set aside and read as empty, as the bookmarks' is; an entry of the
/// wrong form costs only itself, and the record is kept aside before it is
/// next written without it.
class ReadingProgress {
 public:
  struct Place {
    int page = 1;
    double scroll = 0;  ///< the page's scroller position (0 at its top)
  };
  struct Score {
    int right = 0;
    int asked = 0;
  };

  /// Forgets what was read (a new launch reads the record again).
  static void reset();

  static std::optional<Place> lastPlace();
  /// Notes the place open now, for the next write.
  static void notePlace(Place place);
  /// Writes the place noted, when it moved since the last write.
  static void keepPlace();

  static bool heard(int page);
  /// Notes the page heard; the record holds it from the next write on.
  static void markHeard(int page);
  /// Writes what was noted since the last write, if anything.
  static void keepNoted();
  /// Notes a tap on word button `button` of `page`, which has `buttons` of
  /// them: once every one has been tapped this launch, the page is heard.
  static void noteTapped(int page, const std::string& button, size_t buttons);

  static std::optional<Score> best(int page);
  /// Keeps `score` when it beats the best so far (more right of the same
  /// number asked, or a better share). Whether it did.
  static bool keepScore(int page, Score score);
};

}  // namespace vt
