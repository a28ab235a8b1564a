#include "platform/display/DamageTracker.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>

#include "platform/display/Art.h"
#include "platform/display/Container.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"

namespace rt {

namespace {

// What drawing skips: anything whose opacity rounds to nothing.
constexpr double kInvisibleAlpha = 0.5 / 255;

struct Digest {
  uint64_t value = 0xCBF29CE484222325ull;
  void bits(uint64_t v) { value ^= v + 0x9E3779B97F4A7C15ull + (value << 6) + (value >> 2); }
  void number(double d) {
    // memcpy, not std::bit_cast: the web build's standard library lacks it.
    uint64_t v;
    std::memcpy(&v, &d, sizeof v);
    bits(v);
  }
  void text(const std::string& s) {
    bits(std::hash<std::string>{}(s));
    bits(s.size());
  }
  void rect(const Rect& r) {
    number(r.x);
    number(r.y);
    number(r.width);
    number(r.height);
  }
  void color(const Color& c) {
    bits(c.rgb);
    number(c.alpha);
  }
};

// Undoes a scale and shift: x 10 with scale 2 becomes x -5 with scale 0.5, so 30 maps back to 10.
// A zero scale yields 0 instead of a division by zero.
Transform inverse(const Transform& t) {
  double sx = t.scaleX != 0 ? 1 / t.scaleX : 0, sy = t.scaleY != 0 ? 1 / t.scaleY : 0;
  return {-t.x * sx, -t.y * sy, sx, sy};
}

Rect grown(const Rect& r, double by) { return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by}; }

/// The clip a subtree is drawn under: none, or the masks above it.
struct MaskClip {
  // When set, empty bounds mean that nothing shows; when not set, the bounds have no meaning.
  bool clipped = false;
  Rect bounds;
  uint64_t digest = 0;
};

// Collects the leaves for one update. Transform, opacity and clip are passed down by value, so
// siblings do not affect each other.
class Walk {
 public:
  struct Leaf {
    const DisplayObject* object;
    uint64_t digest;
    Rect bounds;
    // Set when the bounds may not hold all that is drawn; a change to such a leaf damages
    // everything.
    bool anywhere;
  };

  Walk(const DisplayObject& root, std::vector<Leaf>& out)
      : treeToRoot_(inverse(root.concatenatedTransform())), stage_(root.stage()), out_(out) {}

  // The root's own position, opacity and visible flag are left out, so changing only those reports
  // no damage. Its mask does count.
  void top(const DisplayObject& root) {
    MaskClip clip;
    if (const DisplayObject* mask = root.mask()) clip = masked(clip, *mask);
    content(root, Transform{}, 1.0, clip);
  }

 private:
  void child(const DisplayObject& object, const Transform& parentToRoot, double parentAlpha, const MaskClip& clip) {
    if (!object.visible || object.isMask()) return;
    // Opacity multiplies down the tree: 0.1 inside 0.01 gives 0.001, below the limit of about
    // 0.002, and the subtree yields no leaves. Its leaves from the last update then count as gone,
    // and their old areas are redrawn.
    double alpha = parentAlpha * std::clamp(object.alpha, 0.0, 1.0);
    if (alpha <= kInvisibleAlpha) return;
    Transform toRoot = parentToRoot.compose(object.transform());
    if (const DisplayObject* mask = object.mask()) {
      content(object, toRoot, alpha, masked(clip, *mask));
      return;
    }
    content(object, toRoot, alpha, clip);
  }

  void content(const DisplayObject& object, const Transform& toRoot, double alpha, const MaskClip& clip) {
    if (clip.clipped && clip.bounds.empty()) return;
    if (auto* container = dynamic_cast<const Container*>(&object)) {
      for (const DisplayObjectPtr& c : container->children())
        if (c) child(*c, toRoot, alpha, clip);
      // A container adds no leaf of its own; its transform, opacity and mask show up in the
      // digests of the leaves below it.
      return;
    }
    // Whatever changes a leaf's looks has to enter this digest. A drawing property missing here
    // could change without causing a redraw.
    Digest d;
    d.bits(clip.digest);
    d.number(toRoot.x);
    d.number(toRoot.y);
    d.number(toRoot.scaleX);
    d.number(toRoot.scaleY);
    d.number(alpha);
    Rect extent;
    bool anywhere = false;
    if (auto* shape = dynamic_cast<const Shape*>(&object)) {
      // The leading number differs for each kind of leaf, and the 1 or 0 before each optional
      // colour keeps a fill apart from a stroke of the same colour.
      d.bits(1);
      for (const ShapeItem& item : shape->items) {
        d.bits(static_cast<uint64_t>(item.kind));
        d.rect(item.bounds);
        d.number(item.cornerRadius);
        d.bits(item.fill ? 1 : 0);
        if (item.fill) d.color(*item.fill);
        d.bits(item.stroke ? 1 : 0);
        if (item.stroke) d.color(*item.stroke);
        d.number(item.strokeWidth);
      }
      extent = shape->localBounds();
    } else if (auto* field = dynamic_cast<const TextField*>(&object)) {
      d.bits(2);
      textDigest(*field, d);
      // Vowel marks and overhangs reach past the box by less than the text's size.
      extent = grown(field->localBounds(), std::max(0.0, field->style.size));
      anywhere = caretShown(*field) && field->style.multiline;
    } else if (auto* bitmap = dynamic_cast<const Bitmap*>(&object)) {
      d.bits(3);
      d.text(bitmap->file);
      d.number(bitmap->boxWidth);
      d.number(bitmap->boxHeight);
      d.bits(bitmap->smoothing ? 1 : 0);
      extent = bitmap->localBounds();
      anywhere = bitmap->boxWidth <= 0 || bitmap->boxHeight <= 0;
    } else {
      return;  // nothing else draws
    }
    Rect bounds = toRoot.apply(extent);
    if (clip.clipped) {
      bounds = bounds.intersected(clip.bounds);
      anywhere = false;
      if (bounds.empty()) return;
    }
    // Nothing visible to redraw, so the leaf is not recorded.
    if (bounds.empty() && !anywhere) return;
    out_.push_back({&object, d.value, bounds, anywhere});
  }

  // Off the stage there is no focus and so no caret. Since the result enters the digest, gaining
  // or losing focus redraws the field.
  bool caretShown(const TextField& field) const {
    return field.input && field.boxWidth > 0 && stage_ && stage_->focus() == &field;
  }

  void textDigest(const TextField& field, Digest& d) const {
    const TextStyle& s = field.style;
    d.text(field.text());
    d.text(s.font);
    d.number(s.size);
    d.color(s.color);
    d.bits(static_cast<uint64_t>(s.align));
    d.bits(static_cast<uint64_t>(s.direction));
    // Each flag has its own bit, so combinations stay distinct: bold with a caret gives 5.
    d.bits((s.bold ? 1 : 0) | (s.multiline ? 2 : 0) | (caretShown(field) ? 4 : 0) | (field.allSelected() ? 8 : 0));
    d.number(s.lineSpacing);
    d.number(field.boxWidth);
    d.number(field.boxHeight);
  }

  // A mask clips to the filled outlines of its whole subtree, visible or not,
  // placed through the concatenated transforms wherever it lives.
  MaskClip masked(const MaskClip& outer, const DisplayObject& mask) const {
    Transform parentToRoot = treeToRoot_;
    // Stops at the parent's transform, because maskParts applies the mask's own. A mask without a
    // parent is placed by its own transform alone.
    if (const Container* parent = mask.parent()) parentToRoot = treeToRoot_.compose(parent->concatenatedTransform());
    Digest d;
    // Chains the digests of nested masks, so a change to an outer mask alters each leaf under it,
    // even one whose bounds stay the same.
    d.bits(outer.digest);
    Rect bounds;
    maskParts(mask, parentToRoot, d, bounds);
    MaskClip clip;
    clip.clipped = true;
    // Nested masks narrow each other: an outer span of 0 to 100 and an inner one of 50 to 150
    // leave 50 to 100.
    clip.bounds = outer.clipped ? outer.bounds.intersected(bounds) : bounds;
    clip.digest = d.value;
    return clip;
  }

  static void maskParts(const DisplayObject& object, const Transform& parentToRoot, Digest& d, Rect& bounds) {
    Transform t = parentToRoot.compose(object.transform());
    if (auto* shape = dynamic_cast<const Shape*>(&object)) {
      for (const ShapeItem& item : shape->items) {
        // Only fills clip; an item with just a stroke adds nothing to the mask.
        if (item.bounds.empty() || !item.fill) continue;
        Rect r = t.apply(item.bounds);
        d.bits(static_cast<uint64_t>(item.kind));
        d.rect(r);
        // The smaller scale decides the corner: radius 10 under scales 2 and 0.5 becomes 5. A
        // mirrored object has a negative scale, hence the absolute values.
        d.number(item.cornerRadius * std::min(std::abs(t.scaleX), std::abs(t.scaleY)));
        bounds = bounds.united(r);
      }
    } else if (auto* container = dynamic_cast<const Container*>(&object)) {
      for (const DisplayObjectPtr& c : container->children())
        if (c) maskParts(*c, t, d, bounds);
    } else {
      // Leaves other than shapes mask with their whole bounding rectangle.
      Rect b = object.localBounds();
      if (b.empty()) return;
      Rect r = t.apply(b);
      d.bits(0xB0);
      d.rect(r);
      bounds = bounds.united(r);
    }
  }

  Transform treeToRoot_;
  const Stage* stage_;
  std::vector<Leaf>& out_;
};

}  // namespace

// Once everything is damaged the list of areas stays empty; update keeps the same rule.
void DamageTracker::Damage::merge(const Damage& other) {
  everything = everything || other.everything;
  if (everything) {
    rects.clear();
    return;
  }
  rects.insert(rects.end(), other.rects.begin(), other.rects.end());
}

void DamageTracker::forget() {
  known_ = false;
  items_.clear();
  root_ = nullptr;
}

bool DamageTracker::same(const Item& a, const Item& b) {
  // Bounds are compared exactly, without tolerance, so the smallest shift counts as a change.
  return a.object == b.object && a.digest == b.digest && a.anywhere == b.anywhere && a.bounds.x == b.bounds.x &&
         a.bounds.y == b.bounds.y && a.bounds.width == b.bounds.width && a.bounds.height == b.bounds.height;
}

// The stored object pointers serve only as identities and are not followed, so an object may be
// destroyed between two updates.
DamageTracker::Damage DamageTracker::update(const DisplayObject& root) {
  std::vector<Walk::Leaf> leaves;
  leaves.reserve(items_.size() + 16);
  Walk(root, leaves).top(root);
  std::vector<Item> now;
  now.reserve(leaves.size());
  for (const Walk::Leaf& l : leaves) now.push_back({l.object, l.digest, l.bounds, l.anywhere});

  Damage damage;
  // Bounds are relative to the root, so a list made for another root cannot be compared.
  const bool firstLook = !known_ || root_ != &root;
  known_ = true;
  root_ = &root;
  // After the swap items_ holds the new list and `now` the old one, which the two names below put
  // straight.
  std::swap(items_, now);
  const std::vector<Item>& before = now;
  const std::vector<Item>& after = items_;
  if (firstLook) {
    damage.everything = true;
    return damage;
  }
  auto hit = [&damage](const Item& item) {
    if (item.anywhere)
      damage.everything = true;
    else
      damage.rects.push_back(item.bounds);
  };

  // The common case: the same leaves in the same order, a few of them changed.
  if (before.size() == after.size() && std::equal(before.begin(), before.end(), after.begin(),
                                                  [](const Item& a, const Item& b) { return a.object == b.object; })) {
    for (size_t i = 0; i < after.size(); ++i) {
      if (same(before[i], after[i])) continue;
      // Both places are needed: the old one to uncover what lay beneath, the new one to draw the
      // leaf. A 20-wide leaf moved from x 0 to 50 damages 0 to 20 and 50 to 70.
      hit(before[i]);
      hit(after[i]);
    }
  } else {
    // Leaves were added, removed or reordered, so they are matched by object instead of by
    // position.
    std::unordered_map<const DisplayObject*, size_t> earlier;
    earlier.reserve(before.size());
    for (size_t i = 0; i < before.size(); ++i) earlier.emplace(before[i].object, i);
    std::vector<bool> matched(before.size(), false), unchanged(before.size(), false);
    std::vector<size_t> keptBefore, keptAfter;  // unchanged leaves, by index into `before`, in each order
    for (size_t i = 0; i < after.size(); ++i) {
      auto it = earlier.find(after[i].object);
      if (it != earlier.end()) {
        matched[it->second] = true;
        if (same(before[it->second], after[i])) {
          unchanged[it->second] = true;
          keptAfter.push_back(it->second);
          continue;
        }
        // A changed leaf gives its old bounds here and its new ones below; a leaf that was not
        // there before gives only the new ones.
        hit(before[it->second]);
      }
      hit(after[i]);
    }
    for (size_t i = 0; i < before.size(); ++i) {
      // Not met in the new list: the leaf is gone and its old area has to be redrawn.
      if (!matched[i])
        hit(before[i]);
      else if (unchanged[i])
        keptBefore.push_back(i);
    }
    // Unchanged leaves that swapped places in the drawing order: only those
    // between the first and the last difference can have changed order
    // against each other.
    size_t first = 0, last = keptAfter.size();
    while (first < last && keptBefore[first] == keptAfter[first]) ++first;
    while (last > first && keptBefore[last - 1] == keptAfter[last - 1]) --last;
    // If B and C swap in A, B, C, D, the orders are 0 1 2 3 and 0 2 1 3. Trimming the equal ends
    // leaves positions 1 and 2, so only C and B are redrawn, each once because its bounds did not
    // change.
    for (size_t i = first; i < last; ++i) hit(before[keptAfter[i]]);
  }
  if (damage.everything) damage.rects.clear();
  return damage;
}

}  // namespace rt
