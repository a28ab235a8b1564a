#include "WordFields.h"

#include <map>
#include <optional>

#include "Generator.h"
#include "Speech.h"

namespace vt::gen {

std::string wordField(size_t k) { return std::string("w").append(std::to_string(k + 1)); }

WordLayout layWords(Generator& gen, const TextSpec& spec, double width, double x, double y) {
  // Each spoken word is one piece, and so is each sign that stands between
  // words (a pause sign, an end-of-verse sign): the word keeps its name for
  // the timings, and a sign shaped apart stands in the space where the text
  // puts it, rather than over the word it follows.
  struct Piece {
    std::string text;
    std::optional<size_t> word;  // the spoken word it is, or none for a sign
  };
  std::vector<Piece> pieces;
  const std::vector<std::string> words = Speech::words(Voice::Arabic, spec.text);
  for (size_t k = 0; k < words.size(); ++k) {
    std::string part;
    auto flush = [&] {
      if (part.empty()) return;
      const bool spoken = Speech::hasArabicLetter(part);
      pieces.push_back({part, spoken ? std::optional<size_t>(k) : std::nullopt});
      part.clear();
    };
    for (char c : words[k]) {
      if (c == ' ') {
        flush();
      } else {
        part += c;
      }
    }
    flush();
  }
  TextSpec one = spec;
  one.multiline = false;
  auto widthOf = [&](const std::string& s) {
    one.text = s;
    return gen.measure(one).w;
  };
  // The space between two words as the engine sets it: two letters apart less
  // the two letters.
  const double space = widthOf("\u0628 \u0628") - 2 * widthOf("\u0628");
  std::vector<double> widths;
  for (const Piece& p : pieces) widths.push_back(widthOf(p.text));
  // Lines, greedily, as wrapping breaks them; a sign stays on the line of the
  // word before it.
  std::vector<std::pair<size_t, size_t>> lines;  // [first, last)
  double used = 0;
  size_t first = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    double need = (i == first ? 0 : used + space) + widths[i];
    if (spec.multiline && i > first && need > width && pieces[i].word) {
      lines.push_back({first, i});
      first = i;
      need = widths[i];
    }
    used = need;
  }
  if (first < pieces.size()) lines.push_back({first, pieces.size()});
  WordLayout out;
  const double step = spec.size * spec.lineSpacing;
  // A field a little wider than its word, so a mark that overhangs the
  // letters is not cut at the field's edge.
  const double pad = 4;
  for (size_t l = 0; l < lines.size(); ++l) {
    auto [a, b] = lines[l];
    double length = 0;
    for (size_t i = a; i < b; ++i) length += widths[i] + (i > a ? space : 0);
    double left = spec.align == "center" ? (width - length) / 2 : spec.align == "right" ? width - length : 0;
    double right = left + length;  // the first word of a line stands at its right end
    for (size_t i = a; i < b; ++i) {
      TextSpec t = spec;
      t.text = pieces[i].text;
      t.multiline = false;
      t.align = "center";
      t.width = widths[i] + 2 * pad;
      t.height = step;
      right -= widths[i];
      const std::string name = pieces[i].word ? wordField(*pieces[i].word) : std::string();
      out.fields.push_back(place(name, text(t), {x + right - pad, y + l * step}));
      right -= space;
    }
  }
  out.height = lines.size() * step;
  return out;
}

}  // namespace vt::gen

namespace vt::gen {
double wordsHeight(Generator& gen, const TextSpec& spec, double width) { return layWords(gen, spec, width).height; }
}  // namespace vt::gen
