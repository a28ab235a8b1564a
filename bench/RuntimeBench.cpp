// Costs of the runtime's hot paths: one frame tick over a populated tree, and
// a frame change that replaces many timeline children.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/content/Library.h"
#include "platform/display/Art.h"
#include "platform/display/Clip.h"
#include "platform/display/Stage.h"
#include "platform/runtime/Runtime.h"
#include "support/Symbols.h"

namespace {

using fixtures::place;

void addBox(rt::Library& library) { library.addSymbol(fixtures::shapeSymbol("box", 10, 10, 0x123456)); }

// 50 playing clips of 12 frames, each holding 38 shapes that stand on every frame
// and one that changes every frame, under a one-frame root: about 2,000 objects.
void BM_TickOfTwoThousandObjects(benchmark::State& state) {
  rt::Library library;
  addBox(library);
  rt::SymbolDef player;
  player.name = "player";
  player.kind = rt::SymbolDef::Kind::Clip;
  player.frames = 12;
  for (int i = 0; i < 38; ++i)
    player.placements.push_back(place(std::string("s").append(std::to_string(i)), "box", 1, 12, i, 0));
  for (int f = 1; f <= 12; ++f) player.placements.push_back(place("f", "box", f, f));
  library.addSymbol(player);
  rt::SymbolDef root;
  root.name = "root";
  root.kind = rt::SymbolDef::Kind::Clip;
  for (int i = 0; i < 50; ++i)
    root.placements.push_back(place(std::string("p").append(std::to_string(i)), "player", 1, 1, 0, i * 20));
  library.addSymbol(root);

  rt::Runtime runtime;
  runtime.setLibrary(&library);
  runtime.stage().addChild(library.instantiate("root"));
  runtime.flushCreated();
  int objects = 0;
  std::function<void(const rt::DisplayObject&)> count = [&](const rt::DisplayObject& o) {
    ++objects;
    if (auto* c = dynamic_cast<const rt::Container*>(&o))
      for (const auto& k : c->children()) count(*k);
  };
  count(runtime.stage());
  for (auto _ : state) {
    runtime.advanceTo(runtime.nextDueTime());
  }
  state.counters["objects"] = objects;
}
BENCHMARK(BM_TickOfTwoThousandObjects)->Unit(benchmark::kMicrosecond);

// A clip whose two frames hold 200 different children each: every go-to
// removes 200 and builds 200, then their first-frame scripts are flushed.
void BM_EnterFrameReplacingTwoHundredChildren(benchmark::State& state) {
  rt::Library library;
  addBox(library);
  rt::SymbolDef small;
  small.name = "small";
  small.kind = rt::SymbolDef::Kind::Clip;
  small.placements.push_back(place("art", "box", 1, 1));
  library.addSymbol(small);
  rt::SymbolDef pages;
  pages.name = "pages";
  pages.kind = rt::SymbolDef::Kind::Clip;
  pages.frames = 2;
  for (int f = 1; f <= 2; ++f) {
    for (int i = 0; i < 200; ++i) {
      pages.placements.push_back(
          place(std::string("c").append(std::to_string(i)), i % 4 == 0 ? "small" : "box", f, f, i, f));
    }
  }
  library.addSymbol(pages);

  rt::Runtime runtime;
  runtime.setLibrary(&library);
  auto clip = library.create<rt::Clip>("pages");
  runtime.stage().addChild(clip);
  runtime.flushCreated();
  int frame = 1;
  for (auto _ : state) {
    frame = 3 - frame;
    clip->gotoAndStop(frame);
    runtime.flushCreated();
  }
}
BENCHMARK(BM_EnterFrameReplacingTwoHundredChildren)->Unit(benchmark::kMicrosecond);

}  // namespace
