#pragma once
// An event that other code hooks with a callback bound to an owner (a component or an object),
// an OwnedCallback: one whose owner has been destroyed is dropped instead of being called, so a
// listener never runs on freed memory. Listeners are runtime state: a copy of the event
// (Instantiate) starts with none, as nothing has hooked the copy yet.

#include <functional>
#include <utility>
#include <vector>

#include "platform/core/owned_callback.h"

namespace sb {

template <class... Args>
class OwnedEvent {
 public:
  OwnedEvent() = default;
  OwnedEvent(const OwnedEvent&) {}
  OwnedEvent& operator=(const OwnedEvent&) { return *this; }

  void AddListener(const Object& owner, std::function<void(Args...)> callback) {
    listeners_.emplace_back(owner, std::move(callback));
  }
  void RemoveListeners(const Object& owner) {
    std::erase_if(listeners_, [&](const Listener& l) { return l.ownedBy(owner); });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  std::size_t listenerCount() const { return listeners_.size(); }

  // Calls every live listener in the order added. Listeners added or removed by a callback
  // take effect from the next call.
  void Invoke(Args... args) {
    std::erase_if(listeners_, [](const Listener& l) { return !l.alive(); });
    const std::vector<Listener> snapshot = listeners_;
    for (const Listener& l : snapshot) l(args...);
  }

 private:
  using Listener = OwnedCallback<Args...>;
  std::vector<Listener> listeners_;
};

}  // namespace sb
