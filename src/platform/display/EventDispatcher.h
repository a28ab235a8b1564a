#pragma once
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/display/Event.h"

namespace rt {

/// Identity of a listener, so that adding the same handler twice changes
/// nothing and a handler can be removed again. For member handlers it is the
/// object and the member function; for plain functions the caller picks a key.
struct ListenerKey {
  const void* owner = nullptr;
  std::array<unsigned char, 16> method{};
  bool operator==(const ListenerKey&) const = default;

  template <class T, class M>
  static ListenerKey of(const T* owner, M method) {
    static_assert(sizeof(M) <= 16, "member function pointer too large");
    ListenerKey k;
    k.owner = owner;
    std::memcpy(k.method.data(), &method, sizeof(M));
    return k;
  }
  /// A key from an owner and a small number, for lambdas.
  static ListenerKey tagged(const void* owner, int tag) {
    ListenerKey k;
    k.owner = owner;
    std::memcpy(k.method.data(), &tag, sizeof(tag));
    k.method[15] = 0xA5;  // never equal to a member function's bytes with the same prefix
    return k;
  }
};

/// Something events can be dispatched to. Display objects, timers-free
/// helpers such as radio button groups and the application object are dispatchers.
class EventDispatcher {
 public:
  using Handler = std::function<void(Event&)>;

  EventDispatcher() = default;
  EventDispatcher(const EventDispatcher&) = delete;
  EventDispatcher& operator=(const EventDispatcher&) = delete;
  virtual ~EventDispatcher() = default;

  /// Adds a listener for `type`. A listener with the same key already
  /// registered for this type is left as it is (no second call, no reorder).
  void addEventListener(const std::string& type, ListenerKey key, Handler handler);

  /// Adds a member function of `owner` as listener. The handler's parameter may
  /// be Event& or any subclass; events of another class are not delivered to it.
  template <class T, class E>
  void addEventListener(const std::string& type, T* owner, void (T::*method)(E&)) {
    static_assert(std::is_base_of_v<Event, E>);
    addEventListener(type, ListenerKey::of(owner, method), [owner, method](Event& e) {
      if constexpr (std::is_same_v<E, Event>) {
        (owner->*method)(e);
      } else if (auto* typed = dynamic_cast<E*>(&e)) {
        (owner->*method)(*typed);
      }
    });
  }

  void removeEventListener(const std::string& type, ListenerKey key);
  template <class T, class E>
  void removeEventListener(const std::string& type, T* owner, void (T::*method)(E&)) {
    removeEventListener(type, ListenerKey::of(owner, method));
  }
  /// Removes every listener whose key has this owner (used when an owner dies).
  void removeListenersOf(const void* owner);

  bool hasEventListener(const std::string& type) const;

  /// Dispatches `event` with this object as target. Display objects override
  /// the path (target, then parents when the event bubbles). Returns false
  /// when a listener called preventDefault().
  virtual bool dispatchEvent(Event& event);

 protected:
  /// Runs this object's listeners for `event` with currentTarget set to this.
  /// Listeners added during the call wait for the next event; removed ones are skipped.
  void invokeListeners(Event& event);
  static void setTarget(Event& e, EventDispatcher* t) { e.target_ = t; }
  static void setCurrentTarget(Event& e, EventDispatcher* t) { e.currentTarget_ = t; }

 private:
  struct Listener {
    std::string type;
    ListenerKey key;
    std::shared_ptr<Handler> handler;  // shared so a running handler survives its removal
  };
  std::vector<Listener> listeners_;
};

}  // namespace rt
