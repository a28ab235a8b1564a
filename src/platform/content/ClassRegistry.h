#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/display/DisplayObject.h"
#include "platform/display/SymbolDef.h"

namespace rt {

class Clip;
class Button;
class TextField;
class Shape;
class Bitmap;
class RadioButton;
class ImageLoader;

/// The kind of symbol whose display class T derives from: the only kind an
/// instance of T can be built as. Nothing for a class derived from none of
/// them (a plain Container).
template <class T>
constexpr std::optional<SymbolDef::Kind> symbolKindOf() {
  if constexpr (std::is_base_of_v<Clip, T>) {
    return SymbolDef::Kind::Clip;
  } else if constexpr (std::is_base_of_v<Button, T>) {
    return SymbolDef::Kind::Button;
  } else if constexpr (std::is_base_of_v<TextField, T>) {
    return SymbolDef::Kind::Text;
  } else if constexpr (std::is_base_of_v<Shape, T>) {
    return SymbolDef::Kind::Shape;
  } else if constexpr (std::is_base_of_v<Bitmap, T>) {
    return SymbolDef::Kind::Bitmap;
  } else if constexpr (std::is_base_of_v<RadioButton, T>) {
    return SymbolDef::Kind::Radio;
  } else if constexpr (std::is_base_of_v<ImageLoader, T>) {
    return SymbolDef::Kind::Loader;
  } else {
    return std::nullopt;
  }
}

/// Maps symbol names to the C++ classes that give them behaviour.
class ClassRegistry {
 public:
  using Factory = std::function<std::shared_ptr<DisplayObject>()>;

  /// A registered class: how to make one, and what its factory's type says
  /// it is.
  struct Entry {
    Factory factory;
    /// False for a factory typed only as making a DisplayObject: what it
    /// makes is known only once made.
    bool typed = false;
    /// The kind of symbol the class can be built as (symbolKindOf); nothing
    /// for a typed class of no kind.
    std::optional<SymbolDef::Kind> kind;
  };

  static ClassRegistry& instance();

  /// Registers `factory`, anything callable that returns a shared_ptr to a
  /// display object, for `symbol`; the type it returns tells which kind of
  /// symbol the class can be built as, which the library checks at load.
  template <class MakeFn>
  void add(const std::string& symbol, MakeFn factory) {
    using Made = std::remove_cv_t<typename std::invoke_result_t<MakeFn&>::element_type>;
    static_assert(std::is_base_of_v<DisplayObject, Made>, "a registered class is a display object");
    entries_[symbol] = Entry{Factory(std::move(factory)), !std::is_same_v<Made, DisplayObject>, symbolKindOf<Made>()};
  }
  const Factory* find(const std::string& symbol) const;
  const Entry* entry(const std::string& symbol) const;
  std::vector<std::string> names() const;

 private:
  std::map<std::string, Entry> entries_;
};

/// Registers class T for symbol `name` at static-initialisation time:
///   static rt::Registration<mcCon_18> reg("mcCon_18");
template <class T>
struct Registration {
  explicit Registration(const char* name) {
    ClassRegistry::instance().add(name, [] { return std::make_shared<T>(); });
  }
};

}  // namespace rt
