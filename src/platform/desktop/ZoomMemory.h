#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/base/Geometry.h"
#include "platform/storage/JsonFile.h"

namespace rt {

/// The enlargement a learner chose, kept for each size of the window (in
/// output pixels): a small laptop window wants a larger page than a tall
/// screen does, and going back to a size finds what was chosen there.
class ZoomMemory {
 public:
  struct Choice {
    double factor = 1;
    Point origin;  ///< the shown part's top-left corner, in the page's own units
    bool operator==(const Choice& o) const {
      return factor == o.factor && origin.x == o.origin.x && origin.y == o.origin.y;
    }
  };

  /// Keeps the choices in `file` (a small JSON file of the data folder).
  explicit ZoomMemory(std::filesystem::path file) : file_(std::move(file)) {}

  /// Reads the file. One that does not parse is set aside and reads as no
  /// choices; an entry whose size or values are not what they must be is
  /// left out. Either way `problem` says what was wrong.
  void load(std::string* problem = nullptr);
  /// Writes every choice (whole, atomically), when any changed since the
  /// last load or save. Returns false with the reason in `problem` when the
  /// file could not be written.
  bool save(std::string* problem = nullptr);

  /// The choice made at this window size, if any.
  std::optional<Choice> at(int width, int height) const;
  /// Notes the choice at this size; 100 % forgets the size.
  void remember(int width, int height, const Choice& choice);

  const std::filesystem::path& file() const { return file_.file(); }

 private:
  static std::string key(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

  JsonFile file_;
  std::map<std::string, Choice> choices_;
  bool changed_ = false;
};

}  // namespace rt
