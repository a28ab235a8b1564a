#include "WordFields.h"

#include <map>

#include "Generator.h"
#include "Speech.h"

namespace vt::gen {

std::string wordField(size_t k) { return "w" + std::to_string(k + 1); }

WordLayout layWords(Generator& gen, const TextSpec& spec, double width, double x, double y) {
  const std::vector<std::string> words = Speech::words(Voice::Arabic, spec.text);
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
  for (const std::string& w : words) widths.push_back(widthOf(w));

  // Lines, greedily, as wrapping breaks them.
  std::vector<std::pair<size_t, size_t>> lines;  // [first, last)
  double used = 0;
  size_t first = 0;
  for (size_t i = 0; i < words.size(); ++i) {
    double need = (i == first ? 0 : used + space) + widths[i];
    if (spec.multiline && i > first && need > width) {
      lines.push_back({first, i});
      first = i;
      need = widths[i];
    }
    used = need;
  }
  if (first < words.size()) lines.push_back({first, words.size()});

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
      t.text = words[i];
      t.multiline = false;
      t.align = "center";
      t.width = widths[i] + 2 * pad;
      t.height = step;
      right -= widths[i];
      out.fields.push_back(place(wordField(i), text(t), {x + right - pad, y + l * step}));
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
