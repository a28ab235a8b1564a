#include "book/ReadingProgress.h"

#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "platform/base/Log.h"
#include "platform/storage/SharedStorage.h"

namespace vt {

namespace {
constexpr char kRecord[] = "progress";
constexpr char kPlaceKey[] = "place";
constexpr char kPagesKey[] = "pages";
// A page number past any book is no page of this one; nor is a score of more
// questions than a round ever asks.
constexpr double kLargestPage = 10000;
constexpr double kMostAsked = 1000;

struct PageProgress {
  bool heard = false;
  std::optional<ReadingProgress::Score> best;
};

struct State {
  bool loaded = false;
  std::optional<ReadingProgress::Place> place;
  /// The place as the record holds it.
  std::optional<ReadingProgress::Place> written;
  std::map<int, PageProgress> pages;
  std::map<int, std::set<std::string>> tapped;
  /// Something noted that the record does not hold yet.
  bool dirty = false;
};

State& state() {
  static State s;
  return s;
}

std::optional<int> wholeIn(const rt::StoredValue* value, double lowest, double highest) {
  const double* number = value ? value->asNumber() : nullptr;
  if (!number || !std::isfinite(*number) || std::floor(*number) != *number || *number < lowest || *number > highest)
    return std::nullopt;
  return static_cast<int>(*number);
}

const rt::StoredValue* field(const rt::StoredValue::Object& object, const std::string& key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &it->second;
}

std::optional<int> pageNumber(const std::string& key) {
  int page = 0;
  auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), page);
  if (error != std::errc() || end != key.data() + key.size() || page < 1 || page > kLargestPage) return std::nullopt;
  return page;
}

/// Reads one page's entry; what does not read is added to `dropped`.
PageProgress readPage(const std::string& key, const rt::StoredValue& value, std::string& dropped) {
  PageProgress out;
  const auto* object = value.asObject();
  if (!object) {
    dropped += " pages." + key;
    return out;
  }
  if (const rt::StoredValue* heard = field(*object, "heard")) {
    if (const bool* flag = heard->asBool())
      out.heard = *flag;
    else
      dropped += " pages." + key + ".heard";
  }
  const rt::StoredValue* best = field(*object, "best");
  const rt::StoredValue* asked = field(*object, "asked");
  if (best || asked) {
    std::optional<int> of = wholeIn(asked, 1, kMostAsked);
    std::optional<int> right = of ? wholeIn(best, 0, *of) : std::nullopt;
    if (right)
      out.best = ReadingProgress::Score{*right, *of};
    else
      dropped += " pages." + key + ".best";
  }
  return out;
}

void load() {
  State& s = state();
  if (s.loaded) return;
  s.loaded = true;
  auto record = rt::SharedStorage::getLocal(kRecord);
  std::string dropped;
  if (std::optional<rt::StoredValue> place = record->get(kPlaceKey)) {
    const auto* object = place->asObject();
    std::optional<int> page = object ? wholeIn(field(*object, "page"), 1, kLargestPage) : std::nullopt;
    const rt::StoredValue* scroll = object ? field(*object, "scroll") : nullptr;
    const double* offset = scroll ? scroll->asNumber() : nullptr;
    if (page) {
      s.place = ReadingProgress::Place{*page, offset && std::isfinite(*offset) ? *offset : 0};
      s.written = s.place;
    } else
      dropped += " place";
  }
  if (std::optional<rt::StoredValue> pages = record->get(kPagesKey)) {
    if (const auto* object = pages->asObject()) {
      for (const auto& [key, value] : *object) {
        std::optional<int> page = pageNumber(key);
        if (!page) {
          dropped += " pages." + key;
          continue;
        }
        s.pages[*page] = readPage(key, value, dropped);
      }
    } else {
      dropped += " pages";
    }
  }
  if (!dropped.empty()) {
    rt::logWarning(std::string(kRecord) + " record: left out what does not read as progress:" + dropped);
    record->keepAsideBeforeNextWrite("entries that do not read as progress:" + dropped);
  }
}

void write() {
  State& s = state();
  auto record = rt::SharedStorage::getLocal(kRecord);
  if (s.place) {
    rt::StoredValue::Object place;
    place["page"] = rt::StoredValue(s.place->page);
    place["scroll"] = rt::StoredValue(s.place->scroll);
    record->set(kPlaceKey, rt::StoredValue(std::move(place)));
    s.written = s.place;
  }
  rt::StoredValue::Object pages;
  for (const auto& [page, progress] : s.pages) {
    rt::StoredValue::Object entry;
    if (progress.heard) entry["heard"] = rt::StoredValue(true);
    if (progress.best) {
      entry["best"] = rt::StoredValue(progress.best->right);
      entry["asked"] = rt::StoredValue(progress.best->asked);
    }
    if (!entry.empty()) pages[std::to_string(page)] = rt::StoredValue(std::move(entry));
  }
  record->set(kPagesKey, rt::StoredValue(std::move(pages)));
  s.dirty = false;
  if (!record->flush())
    rt::logWarning(std::string(kRecord) + " record could not be written; it holds until the app ends");
}
}  // namespace

void ReadingProgress::reset() { state() = State{}; }

std::optional<ReadingProgress::Place> ReadingProgress::lastPlace() {
  load();
  return state().place;
}

void ReadingProgress::notePlace(Place place) {
  load();
  // Scroll positions are kept to the unit: a fraction more is no other place.
  place.scroll = std::round(place.scroll);
  state().place = place;
}

void ReadingProgress::keepPlace() {
  load();
  State& s = state();
  if (!s.place && !s.dirty) return;
  if (!s.dirty && s.written && s.written->page == s.place->page && s.written->scroll == s.place->scroll) return;
  write();
}

bool ReadingProgress::heard(int page) {
  load();
  auto it = state().pages.find(page);
  return it != state().pages.end() && it->second.heard;
}

void ReadingProgress::markHeard(int page) {
  if (heard(page)) return;
  state().pages[page].heard = true;
  // Written with the next change of page or place, not in the middle of a tap.
  state().dirty = true;
}

void ReadingProgress::keepNoted() {
  if (state().dirty) write();
}

void ReadingProgress::noteTapped(int page, const std::string& button, size_t buttons) {
  std::set<std::string>& tapped = state().tapped[page];
  tapped.insert(button);
  if (buttons > 0 && tapped.size() >= buttons) markHeard(page);
}

std::optional<ReadingProgress::Score> ReadingProgress::best(int page) {
  load();
  auto it = state().pages.find(page);
  return it == state().pages.end() ? std::nullopt : it->second.best;
}

bool ReadingProgress::keepScore(int page, Score score) {
  if (score.asked <= 0) return false;
  std::optional<Score> before = best(page);
  // A better share wins; of equal shares, the longer round.
  if (before && static_cast<int64_t>(score.right) * before->asked < static_cast<int64_t>(before->right) * score.asked)
    return false;
  if (before &&
      static_cast<int64_t>(score.right) * before->asked == static_cast<int64_t>(before->right) * score.asked &&
      score.asked <= before->asked)
    return false;
  state().pages[page].best = score;
  write();
  return true;
}

}  // namespace vt
