#pragma once
// An event that other code hooks with a callback bound to an owner (a component or an object).
// A callback whose owner has been destroyed is dropped instead of being called, so a listener
// never runs on freed memory. Listeners are runtime state: a copy of the event (Instantiate)
// starts with none, as nothing has hooked the copy yet.

#include <functional>
#include <utility>
#include <vector>

#include "platform/core/object.h"

namespace sb {

template <class... Args>
class OwnedEvent {
 public:
  OwnedEvent() = default;
  OwnedEvent(const OwnedEvent&) {}
  OwnedEvent& operator=(const OwnedEvent&) { return *this; }

  void AddListener(const Object& owner, std::function<void(Args...)> callback) {
    listeners_.push_back({Ref<Object>(const_cast<Object*>(&owner)), std::move(callback)});
  }
  void RemoveListeners(const Object& owner) {
    std::erase_if(listeners_, [&](const Listener& l) { return l.owner.id() == owner.id(); });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  std::size_t listenerCount() const { return listeners_.size(); }

  // Calls every live listener in the order added. Listeners added or removed by a callback
  // take effect from the next call.
  void Invoke(Args... args) {
    std::erase_if(listeners_, [](const Listener& l) { return !l.owner.Alive(); });
    const std::vector<Listener> snapshot = listeners_;
    for (const Listener& l : snapshot)
      if (l.owner.Alive()) l.callback(args...);
  }

 private:
  struct Listener {
    Ref<Object> owner;
    std::function<void(Args...)> callback;
  };
  std::vector<Listener> listeners_;
};

}  // namespace sb
