#pragma once
// A callback bound to an owner (an object or a component): it runs only while its owner lives,
// so code that hooks an event, a tween or a service never runs on freed memory. The owner is
// held as a Ref, so a destroyed owner reads as gone even if its memory is reused.
//
//   OwnedCallback<Args...>(owner, fn)      fn, called only while owner lives
//   OwnedCallback<Args...>::Method(o, &C::m)  o.m(args...), only while o lives
//   callback(args...)                       runs it if the owner lives; true if it ran
//   alive(), ownedBy(object)                whether the owner lives; whether object is it
//
// Tweens (tween::Bind), the kits' events (OwnedEvent) and the ad service's event handlers
// (AdService::On) all keep their callbacks this way.

#include <functional>
#include <type_traits>
#include <utility>

#include "platform/core/object.h"

namespace sb {

template <class... Args>
class OwnedCallback {
 public:
  OwnedCallback() = default;
  OwnedCallback(Ref<Object> owner, std::function<void(Args...)> fn)
      : owner_(owner), fn_(std::move(fn)) {}
  OwnedCallback(const Object& owner, std::function<void(Args...)> fn)
      : OwnedCallback(Ref<Object>(const_cast<Object*>(&owner)), std::move(fn)) {}

  template <class T, class C>
  static OwnedCallback Method(T& owner, void (C::*method)(Args...)) {
    static_assert(std::is_base_of_v<C, T>, "the method must be one of owner's");
    return OwnedCallback(Ref<Object>(owner), [ref = Ref<T>(owner), method](Args... args) {
      if (T* o = ref.Get()) (o->*method)(args...);
    });
  }

  bool alive() const { return owner_.Alive(); }
  bool ownedBy(const Object& object) const { return owner_.id() == object.id(); }
  explicit operator bool() const { return alive() && static_cast<bool>(fn_); }

  bool operator()(Args... args) const {
    if (!alive() || !fn_) return false;
    fn_(args...);
    return true;
  }

 private:
  Ref<Object> owner_;
  std::function<void(Args...)> fn_;
};

}  // namespace sb
