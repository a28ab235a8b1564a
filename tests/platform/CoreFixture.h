#pragma once
// Tiny content built in code for the runtime's own tests: a library of shapes,
// clips and buttons, a runtime per test and a few input helpers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Art.h"
#include "platform/Button.h"
#include "platform/Clip.h"
#include "platform/Library.h"
#include "platform/Runtime.h"
#include "platform/Stage.h"

namespace core_fixture {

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

inline rt::SymbolDef box(std::string name, double w, double h) {
  rt::SymbolDef d;
  d.name = std::move(name);
  d.kind = rt::SymbolDef::Kind::Shape;
  rt::ShapeItem item;
  item.bounds = {0, 0, w, h};
  item.fill = rt::Color{0x336699, 1.0};
  d.shapeItems.push_back(item);
  return d;
}

inline rt::SymbolDef clip(std::string name, int frames, std::vector<rt::Placement> children = {},
                          std::vector<std::pair<std::string, int>> labels = {}) {
  rt::SymbolDef d;
  d.name = std::move(name);
  d.kind = rt::SymbolDef::Kind::Clip;
  d.frames = frames;
  d.placements = std::move(children);
  d.labels = std::move(labels);
  return d;
}

inline rt::SymbolDef button(std::string name, std::string up) {
  rt::SymbolDef d;
  d.name = std::move(name);
  d.kind = rt::SymbolDef::Kind::Button;
  d.upState = std::move(up);
  return d;
}

inline std::shared_ptr<rt::Shape> shape(double x, double y, double w, double h) {
  auto s = std::make_shared<rt::Shape>();
  rt::ShapeItem item;
  item.bounds = {0, 0, w, h};
  item.fill = rt::Color{0, 1.0};
  s->items.push_back(item);
  s->x = x;
  s->y = y;
  return s;
}

/// A runtime with a library; tests add symbols, then put instances on the stage.
class CoreTest : public ::testing::Test {
 protected:
  rt::Library library;
  std::unique_ptr<rt::Runtime> runtime = std::make_unique<rt::Runtime>();

  void SetUp() override { runtime->setLibrary(&library); }

  rt::Stage& stage() { return runtime->stage(); }

  /// Instantiates `symbol` onto the stage and runs its first-frame scripts.
  template <class T = rt::Clip>
  std::shared_ptr<T> show(const std::string& symbol) {
    auto obj = library.create<T>(symbol);
    EXPECT_TRUE(obj) << "symbol " << symbol << " did not make the expected class";
    if (obj) stage().addChild(obj);
    runtime->flushCreated();
    return obj;
  }

  void tapAt(double x, double y) {
    runtime->pointerDown({x, y});
    runtime->pointerUp({x, y});
  }
};

}  // namespace core_fixture
