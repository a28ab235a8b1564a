/*
 * Each builder fills a fresh definition and returns it by value, so a caller can still adjust
 * fields before handing it to a library. Symbols refer to one another by name alone.
 */
#pragma once
// Builders for symbols made in code: the small libraries that tests and
// benchmarks use instead of a content pack.
#include <string>
#include <utility>
#include <vector>

#include "platform/content/Library.h"

namespace fixtures {

// The frame range counts from 1 and includes both ends: first 12 and last 12 means frame 12 only.
// The defaults suit a child of a one-frame clip.
inline rt::Placement place(std::string name, std::string symbol, int first = 1, int last = 1, double x = 0,
                           double y = 0) {
  rt::Placement p;
  p.name = std::move(name);
  p.symbol = std::move(symbol);
  p.firstFrame = first;
  p.lastFrame = last;
  p.transform.x = x;
  p.transform.y = y;
  return p;
}

inline rt::SymbolDef shapeSymbol(std::string name, double w, double h, uint32_t rgb = 0x336699) {
  rt::SymbolDef d;
  d.name = std::move(name);
  d.kind = rt::SymbolDef::Kind::Shape;
  rt::ShapeItem item;
  item.bounds = {0, 0, w, h};
  item.fill = rt::Color{rgb, 1.0};
  d.shapeItems.push_back(item);
  return d;
}

inline rt::SymbolDef clipSymbol(std::string name, int frames, std::vector<rt::Placement> children = {},
                                std::vector<std::pair<std::string, int>> labels = {}) {
  rt::SymbolDef d;
  d.name = std::move(name);
  d.kind = rt::SymbolDef::Kind::Clip;
  d.frames = frames;
  d.placements = std::move(children);
  d.labels = std::move(labels);
  return d;
}

// `art` names the symbol shown as the up state; no other state is set.
inline rt::SymbolDef buttonSymbol(std::string name, std::string art) {
  rt::SymbolDef d;
  d.name = std::move(name);
  d.kind = rt::SymbolDef::Kind::Button;
  d.upState = std::move(art);
  return d;
}

// The text and its style stay unset, so callers that need wording fill them in afterwards.
inline rt::SymbolDef textSymbol(std::string name, bool input) {
  rt::SymbolDef d;
  d.name = std::move(name);
  d.kind = rt::SymbolDef::Kind::Text;
  d.boxWidth = 100;
  d.boxHeight = 40;
  d.input = input;
  return d;
}

}  // namespace fixtures
