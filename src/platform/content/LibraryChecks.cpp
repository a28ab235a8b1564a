#include "platform/content/LibraryChecks.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace rt::library_json {

namespace {

/// The word the library file spells a kind with.
const char* kindWord(SymbolDef::Kind kind) {
  switch (kind) {
    case SymbolDef::Kind::Clip: return "clip";
    case SymbolDef::Kind::Button: return "button";
    case SymbolDef::Kind::Text: return "text";
    case SymbolDef::Kind::Shape: return "shape";
    case SymbolDef::Kind::Bitmap: return "bitmap";
    case SymbolDef::Kind::Radio: return "radio";
    case SymbolDef::Kind::Loader: return "loader";
  }
  return "?";
}

/// The display class a kind of symbol is built as.
const char* kindClass(SymbolDef::Kind kind) {
  switch (kind) {
    case SymbolDef::Kind::Clip: return "Clip";
    case SymbolDef::Kind::Button: return "Button";
    case SymbolDef::Kind::Text: return "TextField";
    case SymbolDef::Kind::Shape: return "Shape";
    case SymbolDef::Kind::Bitmap: return "Bitmap";
    case SymbolDef::Kind::Radio: return "RadioButton";
    case SymbolDef::Kind::Loader: return "ImageLoader";
  }
  return "?";
}

Where placeOf(const ReadSymbols& read, const std::string& symbol) {
  auto it = read.places.find(symbol);
  return it == read.places.end() ? Where{symbol, ""} : it->second;
}

/// What one instance of a symbol builds, from its parts'.
struct Tree {
  int depth = 0;         ///< levels of symbols, counting itself
  uint64_t objects = 0;  ///< display objects on its fullest frame, at most kMaxInstances + 1
};

/// A symbol as the walk below sees it.
struct Node {
  const std::string* name = nullptr;
  const SymbolDef* def = nullptr;
  std::vector<std::pair<const Reference*, size_t>> out;  ///< references and the nodes they name
  enum class Mark { Unseen, Open, Done } mark = Mark::Unseen;
  Tree tree;
};

/// A symbol on the path the walk stands on.
struct Step {
  size_t node;
  size_t next = 0;  ///< the next of its references to follow
};

/// Walks the symbol graph once, depth first without recursion: a symbol that
/// contains itself would be built without end, and a tree too deep or too
/// large to build is refused here rather than exhausting the stack or the
/// memory when it is first shown.
class TreeWalk {
 public:
  explicit TreeWalk(const ReadSymbols& read) : read_(read) {}

  void run() {
    nodes_.reserve(read_.symbols.size());
    for (const auto& [name, def] : read_.symbols) {
      index_.emplace(name, nodes_.size());
      Node& node = nodes_.emplace_back();
      node.name = &name;
      node.def = &def;
    }
    for (const Reference& ref : read_.references)
      nodes_[index_.at(ref.from)].out.emplace_back(&ref, index_.at(ref.target));

    std::vector<Step> trail;
    for (size_t start = 0; start < nodes_.size(); ++start) {
      if (nodes_[start].mark != Node::Mark::Unseen) continue;
      nodes_[start].mark = Node::Mark::Open;
      trail.push_back({start});
      while (!trail.empty()) {
        Step& step = trail.back();
        Node& node = nodes_[step.node];
        if (step.next < node.out.size()) {
          const auto [ref, target] = node.out[step.next++];
          if (nodes_[target].mark == Node::Mark::Open) failCycle(*ref, trail);
          if (nodes_[target].mark == Node::Mark::Unseen) {
            nodes_[target].mark = Node::Mark::Open;
            trail.push_back({target});
          }
          continue;
        }
        node.tree = measure(node);
        node.mark = Node::Mark::Done;
        trail.pop_back();
      }
    }
  }

 private:
  [[noreturn]] void failCycle(const Reference& ref, const std::vector<Step>& trail) const {
    std::string chain;
    bool inCycle = false;
    for (const Step& step : trail) {
      const std::string& name = *nodes_[step.node].name;
      inCycle = inCycle || name == ref.target;
      if (inCycle) chain += inQuotes(name) + " -> ";
    }
    fail(read_.file, ref.where, ref.field,
         "symbol " + inQuotes(ref.target) + " would contain itself (" + chain + inQuotes(ref.target) + ")");
  }

  /// The tree of `node` once the trees of everything it refers to are known.
  Tree measure(const Node& node) const {
    const SymbolDef& def = *node.def;
    Tree tree;
    const Reference* deepest = nullptr;
    for (const auto& [ref, target] : node.out) {
      const int depth = nodes_[target].tree.depth;
      if (depth + 1 > tree.depth) {
        tree.depth = depth + 1;
        deepest = ref;
      }
    }
    tree.depth = std::max(tree.depth, 1);
    if (tree.depth > Library::kMaxNesting) fail(read_.file, deepest->where, deepest->field, nestingProblem());

    // Counts are capped just past the bound, so sums of them never overflow.
    constexpr uint64_t kCap = Library::kMaxInstances + 1;
    auto objects = [&](const std::string& symbol) { return nodes_[index_.at(symbol)].tree.objects; };
    uint64_t built = 1;
    if (def.kind == SymbolDef::Kind::Button) {
      // Every state is built, and an absent one repeats the up art.
      built += objects(def.upState) + objects(def.downState) + objects(def.hitState);
    } else if (def.kind == SymbolDef::Kind::Clip) {
      built += fullestFrame(def, objects);
    }
    tree.objects = std::min(built, kCap);
    if (tree.objects > Library::kMaxInstances)
      fail(read_.file, placeOf(read_, *node.name), "",
           "an instance would build more than " + std::to_string(Library::kMaxInstances) +
               " display objects at once (every placement builds its symbol again, and a button's absent down "
               "and hit states each repeat its up art)");
    return tree;
  }

  /// The most objects the children of a clip build on any one of its frames.
  template <class Objects>
  static uint64_t fullestFrame(const SymbolDef& def, const Objects& objectsOf) {
    // A child enters at its first frame and leaves after its last; leaving
    // sorts first, as a frame removes children before it makes new ones.
    std::vector<std::pair<int64_t, int64_t>> changes;
    changes.reserve(def.placements.size() * 2);
    for (const Placement& p : def.placements) {
      const auto objects = static_cast<int64_t>(objectsOf(p.symbol));
      changes.emplace_back(p.firstFrame, objects);
      changes.emplace_back(int64_t(p.lastFrame) + 1, -objects);
    }
    std::sort(changes.begin(), changes.end());
    int64_t standing = 0, most = 0;
    for (const auto& [frame, change] : changes) {
      standing += change;
      most = std::max(most, standing);
    }
    return static_cast<uint64_t>(most);
  }

  const ReadSymbols& read_;
  std::vector<Node> nodes_;
  std::unordered_map<std::string_view, size_t> index_;
};

}  // namespace

void checkReferences(const ReadSymbols& read) {
  for (const Reference& ref : read.references)
    if (!read.symbols.count(ref.target))
      fail(read.file, ref.where, ref.field, "unknown symbol " + inQuotes(ref.target));
}

void checkTrees(const ReadSymbols& read) { TreeWalk(read).run(); }

void checkClassKinds(const ReadSymbols& read, const ClassRegistry& registry) {
  for (const auto& [name, def] : read.symbols) {
    const ClassRegistry::Entry* entry = registry.entry(name);
    if (!entry || !entry->typed || entry->kind == def.kind) continue;
    const std::string kind = inQuotes(kindWord(def.kind));
    std::string problem = "the pack makes " + inQuotes(name) + " a " + kind;
    problem += " symbol, but the class registered for it is ";
    if (entry->kind) {
      problem += "a " + inQuotes(kindWord(*entry->kind));
      problem += std::string(" class (derived from ") + kindClass(*entry->kind) + ")";
    } else {
      problem +=
          "of no symbol kind (derived from none of Clip, Button, TextField, Shape, Bitmap, RadioButton, "
          "ImageLoader)";
    }
    problem += "; a " + kind;
    problem += std::string(" symbol needs a class derived from ") + kindClass(def.kind);
    fail(read.file, placeOf(read, name), "kind", problem);
  }
}

}  // namespace rt::library_json
