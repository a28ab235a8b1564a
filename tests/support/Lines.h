#pragma once
// Text as lines and back, for tests that compare what was printed.
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

/// The lines of `text`; the last newline ends the last line.
inline std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

/// `lines`, each followed by a newline.
inline std::string joinLines(const std::vector<std::string>& lines) {
  std::ostringstream out;
  for (const auto& line : lines) out << line << '\n';
  return out.str();
}

}  // namespace testing_support
