// The strip classes: segment counts, end frames, segment lengths, recordings
// and indicator twins.
#include "checker/Checker.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vt::checker {

namespace {

std::set<std::string> labelNames(const SymbolDef& d) {
  std::set<std::string> out;
  for (const auto& [l, f] : d.labels) out.insert(l);
  return out;
}

}  // namespace

void Checker::checkStrips() {
  for (const auto& cls : stripCatalogue()) {
    const SymbolDef* d = def(cls.name);
    if (!d) {
      problem(cls.name, "strip class missing (expected a clip of " + std::to_string(cls.segments) + " segments)");
      continue;
    }
    if (!placed_.count(std::string(cls.name)))
      problem(cls.name, "strip class not placed anywhere (expected on at least one page or screen)");
    checkStripFrames(cls, *d);
    checkStripRecording(cls, *d);
    if (cls.kind == StripKind::Indicator && !cls.twin.empty())
      if (const SymbolDef* twin = def(cls.twin)) checkTwin(cls, *d, *twin);
  }
}

void Checker::checkStripFrames(const StripClass& cls, const SymbolDef& d) {
  std::vector<int> ends = endFrames(d);
  if (static_cast<int>(ends.size()) != cls.segments) {
    problem(cls.name, "has " + std::to_string(ends.size()) + " segments (expected " + std::to_string(cls.segments) +
                          ": end frames after frame 1 in scriptFrames)");
    return;
  }
  if (!std::is_sorted(ends.begin(), ends.end()) || std::adjacent_find(ends.begin(), ends.end()) != ends.end()) {
    problem(cls.name, "end frames are not strictly ascending (expected f1 < f2 < ... < fn)");
    return;
  }
  if (ends.back() > d.frames)
    problem(cls.name, "last end frame " + std::to_string(ends.back()) + " lies beyond its " + std::to_string(d.frames) +
                          " frames");
  for (const auto& fixed : cls.fixedEnds) {
    int actual = ends[fixed.segment - 1];
    if (actual != fixed.frame)
      problem(cls.name, "segment " + std::to_string(fixed.segment) + " ends on frame " + std::to_string(actual) +
                            " (expected " + std::to_string(fixed.frame) + ")");
  }
  if (cls.lengths) checkSegmentLengths(cls, ends);
}

/// Every segment within the catalogue's range, and the range's two ends
/// reached: the figures are the strip's own, not loose bounds.
void Checker::checkSegmentLengths(const StripClass& cls, const std::vector<int>& ends) {
  const SegmentLengths& range = *cls.lengths;
  std::string expected = " (expected segments " + std::to_string(range.shortest) + " to " +
                         std::to_string(range.longest) + " frames long)";
  int previous = 1, shortest = 0, longest = 0;
  bool outside = false;  // one line for the first segment out of range is enough
  for (size_t i = 0; i < ends.size(); ++i) {
    int length = ends[i] - previous;
    previous = ends[i];
    if ((length < range.shortest || length > range.longest) && !std::exchange(outside, true))
      problem(cls.name, "segment " + std::to_string(i + 1) + " ends on frame " + std::to_string(ends[i]) + ", " +
                            std::to_string(length) + " frames long" + expected);
    shortest = i == 0 ? length : std::min(shortest, length);
    longest = std::max(longest, length);
  }
  if (ends.empty()) return;
  if (shortest > range.shortest)
    problem(cls.name, "shortest segment is " + std::to_string(shortest) + " frames long" + expected);
  if (longest < range.longest)
    problem(cls.name, "longest segment is " + std::to_string(longest) + " frames long" + expected);
}

void Checker::checkStripRecording(const StripClass& cls, const SymbolDef& d) {
  if (cls.kind == StripKind::Indicator) {
    if (!d.recording.empty())
      problem(cls.name, "indicator strip carries the recording " + inQuotes(d.recording) + " (expected none)");
    return;
  }
  if (d.recording.empty())
    problem(cls.name, "no recording (expected a sound laid along its frames)");
  else if (!lib_.soundDef(d.recording))
    problem(cls.name, "recording " + inQuotes(d.recording) + " is not among the sounds");
}

void Checker::checkTwin(const StripClass& cls, const SymbolDef& indicator, const SymbolDef& sound) {
  std::vector<int> mine = endFrames(indicator), theirs = endFrames(sound);
  if (mine.size() != theirs.size())
    problem(cls.name, "has " + std::to_string(mine.size()) + " segments, its twin " + std::string(cls.twin) + " " +
                          std::to_string(theirs.size()) + " (expected the same)");
  auto a = labelNames(indicator), b = labelNames(sound);
  if (a != b) {
    std::vector<std::string> onlyMine, onlyTheirs;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(onlyMine));
    std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(onlyTheirs));
    std::string detail;
    for (const auto& l : onlyMine) detail += " +" + inQuotes(l);
    for (const auto& l : onlyTheirs) detail += " -" + inQuotes(l);
    problem(cls.name, "labels differ from its twin " + std::string(cls.twin) + ":" + detail +
                          " (expected the same segment labels)");
  }
  size_t n = std::min(mine.size(), theirs.size());
  for (size_t i = 0; i < n; ++i) {
    int k = static_cast<int>(i) + 1;
    if (twinEndFrameMustMatch(cls, k) && mine[i] != theirs[i]) {
      problem(cls.name, "segment " + std::to_string(k) + " ends on frame " + std::to_string(mine[i]) + " (expected " +
                            std::to_string(theirs[i]) + ", as its twin " + std::string(cls.twin) + ")");
    }
  }
}

}  // namespace vt::checker
