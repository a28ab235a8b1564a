#include "platform/content/Library.h"

#include "platform/base/AppContext.h"
#include "platform/display/Button.h"
#include "platform/display/Clip.h"
#include "platform/display/Controls.h"

#include <set>

namespace rt {

namespace {

// Empty parts are left out, and an empty file reads as "library". File "a", symbol "Menu", field
// "x" and problem "missing" give: a: symbol "Menu", field "x": missing.
std::string contentErrorMessage(const std::string& file, const std::string& symbol, const std::string& field,
                                const std::string& problem) {
  std::string m = file.empty() ? std::string("library") : file;
  m += ": ";
  if (!symbol.empty()) m += "symbol \"" + symbol + (field.empty() ? "\": " : "\", ");
  if (!field.empty()) m += "field \"" + field + "\": ";
  return m + problem;
}

std::shared_ptr<DisplayObject> defaultInstance(SymbolDef::Kind kind) {
  switch (kind) {
    case SymbolDef::Kind::Clip: return std::make_shared<Clip>();
    case SymbolDef::Kind::Button: return std::make_shared<Button>();
    case SymbolDef::Kind::Text: return std::make_shared<TextField>();
    case SymbolDef::Kind::Shape: return std::make_shared<Shape>();
    case SymbolDef::Kind::Bitmap: return std::make_shared<Bitmap>();
    case SymbolDef::Kind::Radio: return std::make_shared<RadioButton>();
    case SymbolDef::Kind::Loader: return std::make_shared<ImageLoader>();
  }
  // A kind without a case above ends here, and instantiate() passes the null on to its caller.
  return nullptr;
}

}  // namespace

// The base class is initialised first, so the message is composed while the arguments are still
// intact; only then do the members move them away.
ContentError::ContentError(std::string file_, std::string symbol_, std::string field_, std::string what)
    : std::runtime_error(contentErrorMessage(file_, symbol_, field_, what)),
      file(std::move(file_)),
      symbol(std::move(symbol_)),
      field(std::move(field_)),
      problem(std::move(what)) {}

void Library::addSymbol(SymbolDef def) {
  std::string key = def.name;
  symbols_[key] = std::move(def);
  // The recordingUsers_ data is dropped whenever a symbol is added or replaced, and the flag is
  // reset along with it so that emptied data does not count as built.
  recordingUsersBuilt_ = false;
  recordingUsers_.clear();
}

void Library::addSound(SoundDef def) {
  std::string key = def.name;
  sounds_[key] = std::move(def);
}

const SymbolDef* Library::symbol(const std::string& name) const {
  auto it = symbols_.find(name);
  if (it != symbols_.end()) return &it->second;
  if (!onDemand_ || !readOnDemand(name)) return nullptr;  // never built: the whole reading says why
  it = symbols_.find(name);
  return it == symbols_.end() ? nullptr : &it->second;
}

// Walks the definitions from the root symbol without creating objects, so pictures that a
// registered class adds in its own code are not listed. The pending list is a stack: with
// placements A then B, B's pictures come out before A's.
std::vector<std::string> Library::firstFramePictures() const {
  // A symbol's first frame shows the same files wherever it is placed, so
  // each symbol is looked into once.
  std::vector<std::string> files;
  std::set<std::string> seenSymbols, seenFiles;
  std::vector<std::string> pending = {rootSymbol_};
  while (!pending.empty()) {
    std::string name = std::move(pending.back());
    pending.pop_back();
    // Marking the name before its contents are pushed also ends the walk when symbols contain one
    // another.
    if (!seenSymbols.insert(name).second) continue;
    const SymbolDef* def = symbol(name);
    if (!def) continue;
    switch (def->kind) {
      case SymbolDef::Kind::Bitmap:
        // Two bitmap symbols may share a file, so files are deduplicated separately from symbols.
        if (!def->file.empty() && seenFiles.insert(def->file).second) files.push_back(def->file);
        break;
      // Only the up state is followed; art used solely for the down or hit state is not listed.
      case SymbolDef::Kind::Button: pending.push_back(def->upState); break;
      case SymbolDef::Kind::Clip:
        // Frames count from 1 here: a visible placement spanning 1 to 5 is followed, one spanning
        // 2 to 5 is not.
        for (const Placement& p : def->placements)
          if (p.firstFrame <= 1 && p.lastFrame >= 1 && p.visible) pending.push_back(p.symbol);
        break;
      default: break;
    }
  }
  return files;
}

const SoundDef* Library::soundDef(const std::string& name) const {
  auto it = sounds_.find(name);
  return it == sounds_.end() ? nullptr : &it->second;
}

// Returns null for an unknown name. A button state naming an unknown symbol therefore becomes a
// null state rather than an error.
std::shared_ptr<DisplayObject> Library::instantiate(const std::string& name) {
  const SymbolDef* def = symbol(name);
  if (!def) return nullptr;
  std::shared_ptr<DisplayObject> obj;
  // A factory may return null, in which case the plain class for the kind is used instead.
  if (const ClassRegistry::Factory* factory = ClassRegistry::instance().find(name)) obj = (*factory)();
  if (!obj) obj = defaultInstance(def->kind);
  if (!obj) return nullptr;
  obj->className = name;

  // Lowers the depth on every way out of the scope, exceptions included; a count left raised would
  // stop later clips from being queued.
  struct DepthGuard {
    int& depth;
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
  };

  // Loading refuses a registered class of another kind than its symbol
  // (checkClasses), so the casts below fail only for a library built in code
  // that was never checked; such an instance is left as its class made it.
  switch (def->kind) {
    case SymbolDef::Kind::Clip:
      // A registered class need not match the symbol's kind. If the cast fails, the object is
      // still returned, with its className set but none of the definition's settings; the other
      // kinds behave the same way.
      if (auto clip = std::dynamic_pointer_cast<Clip>(obj)) {
        // Read before the guard raises the count. For clip A containing clip B, A sees 0 and B
        // sees 1, so only A is queued, once its subtree is built.
        bool top = buildDepth_ == 0;
        {
          DepthGuard guard(buildDepth_);
          clip->bindSymbol(def, this);
          clip->onConstructed();
        }
        // Clips made while building this one are part of its subtree and run
        // their first-frame scripts in its order.
        if (top && AppContext::exists()) appContext().queueCreated(clip);
      }
      break;
    case SymbolDef::Kind::Button:
      if (auto* button = dynamic_cast<Button*>(obj.get())) {
        // State art is built at the caller's depth: a clip in it is queued on
        // its own when the button is the top of what is being made.
        DisplayObjectPtr up = def->upState.empty() ? nullptr : instantiate(def->upState);
        DisplayObjectPtr down = def->downState.empty() ? nullptr : instantiate(def->downState);
        DisplayObjectPtr hit = def->hitState.empty() ? nullptr : instantiate(def->hitState);
        button->setStates(up, down, hit);
      }
      break;
    case SymbolDef::Kind::Text:
      if (auto* text = dynamic_cast<TextField*>(obj.get())) {
        text->style = def->textStyle;
        // setText() applies neither the restrict set nor maxChars, so the definition's text is
        // kept as written; those two act on typed input.
        text->setText(def->text);
        text->boxWidth = def->boxWidth;
        text->boxHeight = def->boxHeight;
        text->input = def->input;
        text->setRestrict(def->restrict);
        text->maxChars = def->maxChars;
      }
      break;
    case SymbolDef::Kind::Shape:
      if (auto* shape = dynamic_cast<Shape*>(obj.get())) shape->items = def->shapeItems;
      break;
    case SymbolDef::Kind::Bitmap:
      if (auto* bitmap = dynamic_cast<Bitmap*>(obj.get())) {
        bitmap->file = def->file;
        bitmap->boxWidth = def->boxWidth;
        bitmap->boxHeight = def->boxHeight;
      }
      break;
    case SymbolDef::Kind::Radio:
      if (auto* radio = dynamic_cast<RadioButton*>(obj.get())) {
        radio->label = def->radioLabel;
        radio->value = def->radioValue;
        radio->buildArt(def->textStyle, def->radioDiameter);
        radio->setSelected(def->radioSelected);
      }
      break;
    case SymbolDef::Kind::Loader:
      if (auto* loader = dynamic_cast<ImageLoader*>(obj.get())) {
        loader->boxWidth = def->boxWidth;
        loader->boxHeight = def->boxHeight;
      }
      break;
  }
  return obj;
}

}  // namespace rt
