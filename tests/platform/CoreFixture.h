#pragma once
// Tiny content built in code for the runtime's own tests: a library of shapes,
// clips and buttons, a runtime per test and a few input helpers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/content/Library.h"
#include "platform/display/Art.h"
#include "platform/display/Button.h"
#include "platform/display/Clip.h"
#include "platform/display/Stage.h"
#include "platform/runtime/Runtime.h"
#include "support/Symbols.h"

namespace core_fixture {

using fixtures::place;

inline rt::SymbolDef box(std::string name, double w, double h) { return fixtures::shapeSymbol(std::move(name), w, h); }

inline rt::SymbolDef clip(std::string name, int frames, std::vector<rt::Placement> children = {},
                          std::vector<std::pair<std::string, int>> labels = {}) {
  return fixtures::clipSymbol(std::move(name), frames, std::move(children), std::move(labels));
}

inline rt::SymbolDef button(std::string name, std::string up) {
  return fixtures::buttonSymbol(std::move(name), std::move(up));
}

/// An empty named container at a position, made in code.
inline std::shared_ptr<rt::Container> container(const std::string& name, double x = 0, double y = 0) {
  auto c = std::make_shared<rt::Container>();
  c->name = name;
  c->x = x;
  c->y = y;
  return c;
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
