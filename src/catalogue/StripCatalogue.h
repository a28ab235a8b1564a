#pragma once
#include <optional>
#include <string_view>
#include <vector>

namespace vt {

/// What a strip class is: a sound strip carries a recording, an indicator strip
/// only moves a highlight alongside its sound twin, and the alphabet strip is the
/// root's own strip whose every segment is heard once.
enum class StripKind { Sound, Indicator, Alphabet };

/// An end frame the code relies on: segment `segment` (from 1) ends on `frame`.
struct FixedEnd {
  int segment = 0;
  int frame = 0;
};

/// The lengths of a class's segments where the catalogue gives them as a
/// range: every segment is between `shortest` and `longest` frames long (both
/// inclusive), and both lengths occur, so the range is exactly the strip's.
struct SegmentLengths {
  int shortest = 0;
  int longest = 0;
};

/// One strip class of the content: a clip whose idle frame is frame 1 and whose
/// end frames f1 < ... < fn (after frame 1) cut it into n segments; segment k runs
/// from f(k-1)+1 to fk. A segment not listed in `stopEnds` ends in a loop end.
struct StripClass {
  std::string_view name;
  StripKind kind = StripKind::Sound;
  int segments = 0;
  std::vector<int> stopEnds;              ///< segments (from 1, ascending) that end in a stop end
  std::string_view twin;                  ///< the paired sound/indicator class, "" for none
  std::vector<FixedEnd> fixedEnds;        ///< end frames the content must carry exactly (ascending segment)
  std::optional<SegmentLengths> lengths;  ///< the exact range of segment lengths, when given
};

/// The 57 strip classes, in a fixed order (alphabetical as listed for the content).
const std::vector<StripClass>& stripCatalogue();

/// The class named `name` (exact, case-sensitive), or null.
const StripClass* findStripClass(std::string_view name);

/// Whether segment `k` (from 1) of `cls` ends in a stop end. False for k outside
/// 1..segments. Every segment of the alphabet strip ends in a stop end.
bool segmentEndsInStop(const StripClass& cls, int k);

/// The end frame the content must give segment `k` of `cls`, or none when the
/// content chooses it. For the indicator of a twin pair, an unfixed end frame
/// equals the sound twin's (see twinEndFrameMustMatch).
std::optional<int> fixedEndFrame(const StripClass& cls, int k);

/// For an indicator class: whether its end frame of segment k must equal its sound
/// twin's actual end frame k (true wherever the catalogue fixes no offset). False
/// for classes without a twin and for sound classes.
bool twinEndFrameMustMatch(const StripClass& indicator, int k);

/// Sum of the segments of all classes (687).
int totalStripSegments();

}  // namespace vt
