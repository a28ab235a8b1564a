#pragma once
#include <memory>
#include <string>

namespace rt {

class DisplayObject;
class Sound;

/// Makes instances of the content's symbols and hands out the sounds laid
/// along their timelines. The content library implements it; a clip builds
/// the children of its frames through it, so the display tree does not
/// depend on how content is loaded.
class SymbolFactory {
 public:
  virtual ~SymbolFactory() = default;

  /// A new instance of `symbol` with its first frame built down to the leaves,
  /// or null when the symbol is unknown.
  virtual std::shared_ptr<DisplayObject> instantiate(const std::string& symbol) = 0;
  /// The sound of an asset, or null when it is missing or cannot be decoded.
  virtual std::shared_ptr<const Sound> sound(const std::string& name) = 0;
};

}  // namespace rt
