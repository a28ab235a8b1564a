/*
 * Checks how events reach their listeners, first on a bare EventDispatcher and then through a tree
 * of containers. Listeners are registered under an event type plus a key, either an object with a
 * member function or an object with a number, and that key decides what counts as a duplicate and
 * what a removal hits. The tree tests send an event from an inner object up through its parents
 * and record what each listener sees on the way. Several listeners change the listener list or the
 * tree during the dispatch, which pins down what is fixed when a dispatch starts and what still
 * reacts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreFixture.h"
#include "platform/display/Container.h"
#include "platform/display/Event.h"
#include "platform/display/EventDispatcher.h"

using namespace rt;

namespace {

// Counts calls through two handler signatures that share one counter, so a test using both on one
// object could not tell them apart.
struct Counter {
  int hits = 0;
  void onEvent(Event&) { ++hits; }
  void onMouse(MouseEvent&) { ++hits; }
};

std::shared_ptr<Container> named(const std::string& name, double x = 0, double y = 0) {
  return core_fixture::container(name, x, y);
}

}  // namespace

TEST(EventTest, SameListenerKeyIsAddedOnceAndCanBeRemoved) {
  EventDispatcher d;
  Counter a, b;
  d.addEventListener("ping", &a, &Counter::onEvent);
  d.addEventListener("ping", &a, &Counter::onEvent);  // no second call
  d.addEventListener("ping", &b, &Counter::onEvent);
  int lambdaCalls = 0;
  // The key is the pair of address and number. It differs from the member function key of the same
  // object, so this lambda is added next to a's handler instead of being taken for a repeat.
  d.addEventListener("ping", ListenerKey::tagged(&a, 1), [&](Event&) { ++lambdaCalls; });
  // Adds 100 rather than 1 so the total shows which lambda ran: 1 means the first was kept, 100
  // that it was replaced, 101 that both were called.
  d.addEventListener("ping", ListenerKey::tagged(&a, 1), [&](Event&) { lambdaCalls += 100; });
  Event e("ping");
  d.dispatchEvent(e);
  EXPECT_EQ(a.hits, 1);
  EXPECT_EQ(b.hits, 1);
  EXPECT_EQ(lambdaCalls, 1) << "the second lambda with the same key must be ignored";

  d.removeEventListener("ping", &a, &Counter::onEvent);
  // The line before took away only the member function, so the tagged lambda is what is left for
  // &a. b is registered under its own address and goes on counting, hence its 2 after the second
  // dispatch.
  d.removeListenersOf(&a);  // removes the tagged lambda too
  Event again("ping");
  d.dispatchEvent(again);
  EXPECT_EQ(a.hits, 1);
  EXPECT_EQ(b.hits, 2);
  EXPECT_EQ(lambdaCalls, 1);
  EXPECT_TRUE(d.hasEventListener("ping"));
  EXPECT_FALSE(d.hasEventListener("pong"));
}

TEST(EventTest, TypedMemberHandlerSkipsOtherEventClasses) {
  EventDispatcher d;
  Counter c;
  d.addEventListener(EventType::kMouseDown, &c, &Counter::onMouse);
  // A plain Event carrying a mouse type name. The type matches the registration but the class does
  // not, so the handler must be skipped rather than called with a wrong reference.
  Event plain(EventType::kMouseDown);
  d.dispatchEvent(plain);
  EXPECT_EQ(c.hits, 0);
  MouseEvent mouse(EventType::kMouseDown, {1, 2});
  d.dispatchEvent(mouse);
  EXPECT_EQ(c.hits, 1);
}

TEST(EventTest, ListenersChangedDuringDispatchFollowTheSnapshot) {
  EventDispatcher d;
  std::vector<std::string> log;
  // Removal and addition act differently here. Listener 2 is removed before its turn and is not
  // called even in the running dispatch, while listener 3 has to wait for the next one.
  d.addEventListener("go", ListenerKey::tagged(&d, 1), [&](Event&) {
    log.push_back("first");
    d.addEventListener("go", ListenerKey::tagged(&d, 3), [&](Event&) { log.push_back("added"); });
    d.removeEventListener("go", ListenerKey::tagged(&d, 2));
  });
  d.addEventListener("go", ListenerKey::tagged(&d, 2), [&](Event&) { log.push_back("removed"); });
  Event e("go");
  d.dispatchEvent(e);
  EXPECT_EQ(log, (std::vector<std::string>{"first"}));
  Event e2("go");
  // The first listener runs again and adds key 3 once more, but that key is already registered, so
  // "added" is logged once and not twice.
  d.dispatchEvent(e2);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "first", "added"}));
}

TEST(EventTest, BubblingVisitsTargetThenParentsWithCurrentTargetAndLocalPoint) {
  Runtime runtime;
  auto outer = named("outer", 100, 50);
  auto inner = named("inner", 10, 20);
  outer->addChild(inner);
  runtime.stage().addChild(outer);

  struct Visit {
    std::string current;
    std::string target;
    Point local;
  };
  std::vector<Visit> visits;
  auto record = [&](Event& e) {
    // The cast is unchecked, so this recorder may be registered only where MouseEvents are
    // dispatched, as both dispatches below do.
    auto& m = static_cast<MouseEvent&>(e);
    // The stage is recognised by address because the test gives it no name, unlike the two
    // containers.
    std::string cur = e.currentTargetObject() == &runtime.stage() ? "stage" : e.currentTargetObject()->name;
    visits.push_back({cur, e.targetObject()->name, m.localPoint()});
  };
  inner->addEventListener(EventType::kMouseUp, ListenerKey::tagged(inner.get(), 0), record);
  outer->addEventListener(EventType::kMouseUp, ListenerKey::tagged(outer.get(), 0), record);
  runtime.stage().addEventListener(EventType::kMouseUp, ListenerKey::tagged(&runtime, 0), record);

  // The point is in stage coordinates and each level subtracts its own offset. Outer sees 115 -
  // 100 = 15 and 75 - 50 = 25; inner then sees 15 - 10 = 5 and 25 - 20 = 5.
  MouseEvent up(EventType::kMouseUp, {115, 75});
  inner->dispatchEvent(up);
  ASSERT_EQ(visits.size(), 3u);
  EXPECT_EQ(visits[0].current, "inner");
  EXPECT_EQ(visits[1].current, "outer");
  EXPECT_EQ(visits[2].current, "stage");
  for (const Visit& v : visits) EXPECT_EQ(v.target, "inner") << "at " << v.current;
  EXPECT_DOUBLE_EQ(visits[0].local.x, 5);
  EXPECT_DOUBLE_EQ(visits[0].local.y, 5);
  EXPECT_DOUBLE_EQ(visits[1].local.x, 15);
  EXPECT_DOUBLE_EQ(visits[1].local.y, 25);
  EXPECT_DOUBLE_EQ(visits[2].local.x, 115);

  visits.clear();
  MouseEvent quiet(EventType::kMouseUp, {115, 75}, /*bubbles=*/false);
  inner->dispatchEvent(quiet);
  ASSERT_EQ(visits.size(), 1u) << "an event that does not bubble stays at its target";
  EXPECT_EQ(visits[0].current, "inner");
}

TEST(EventTest, StopPropagationAndStopImmediatePropagation) {
  auto parent = named("parent");
  auto child = named("child");
  parent->addChild(child);

  struct Case {
    const char* name;
    bool immediate;
    std::vector<std::string> expected;
  };
  for (const Case& c :
       {Case{"stopPropagation", false, {"child1", "child2"}}, Case{"stopImmediatePropagation", true, {"child1"}}}) {
    std::vector<std::string> log;
    // The lambdas hold log and c by reference, and both end with the loop pass. The listeners must
    // therefore be removed at the end of each pass, which also keeps them from blocking the next
    // pass, whose keys are the same.
    child->addEventListener("e", ListenerKey::tagged(child.get(), 1), [&](Event& e) {
      log.push_back("child1");
      if (c.immediate)
        e.stopImmediatePropagation();
      else
        e.stopPropagation();
    });
    child->addEventListener("e", ListenerKey::tagged(child.get(), 2), [&](Event&) { log.push_back("child2"); });
    parent->addEventListener("e", ListenerKey::tagged(parent.get(), 1), [&](Event&) { log.push_back("parent"); });
    // Created as bubbling, so the parent would be reached if nothing stopped the event. Its
    // absence from both expected logs is what proves the stop.
    Event e("e", true);
    child->dispatchEvent(e);
    EXPECT_EQ(log, c.expected) << c.name;
    child->removeListenersOf(child.get());
    parent->removeListenersOf(parent.get());
  }
}

TEST(EventTest, PreventDefaultOnlyForCancelableEvents) {
  EventDispatcher d;
  d.addEventListener("x", ListenerKey::tagged(&d, 0), [](Event& e) { e.preventDefault(); });
  // The second argument is bubbling and the third is cancelable. dispatchEvent returns false when
  // a listener prevented the default, and true when the event could not be cancelled.
  Event cancelable("x", false, true);
  EXPECT_FALSE(d.dispatchEvent(cancelable));
  EXPECT_TRUE(cancelable.isDefaultPrevented());
  Event plain("x", false, false);
  EXPECT_TRUE(d.dispatchEvent(plain));
  EXPECT_FALSE(plain.isDefaultPrevented());
}

TEST(EventTest, ListenerMayRemoveItsObjectFromTheTreeWhileBubbling) {
  Runtime runtime;
  auto parent = named("parent");
  auto child = named("child");
  parent->addChild(child);
  runtime.stage().addChild(parent);
  // Needed because the listener resets child while the dispatch is running. The pointer is good
  // for starting the dispatch and must not be used after it, when the object may be gone.
  Container* rawChild = child.get();
  bool parentHeard = false;
  parent->addEventListener("gone", ListenerKey::tagged(&parentHeard, 0), [&](Event&) { parentHeard = true; });
  child->addEventListener("gone", ListenerKey::tagged(rawChild, 0), [&](Event&) {
    // Drops the last references to both objects on the path.
    runtime.stage().removeChild(parent.get());
    parent.reset();
    child.reset();
  });
  Event e("gone", true);
  rawChild->dispatchEvent(e);
  EXPECT_TRUE(parentHeard) << "the path is fixed, and held, when the dispatch starts";
}
