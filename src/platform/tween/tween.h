#pragma once
// Handles to tweens, sequences and delayed calls, and their fluent settings.
//
// A handle is a small value with a generation check, like a Ref: once its tween has completed or
// been killed (or its engine is gone) it reads as inactive and every call on it does nothing, so
// components may keep handles as fields. A default-constructed handle is inactive.
//
//   LoopType, TweenCallback        Restart (default), Yoyo, Incremental; void() callbacks
//   Settings (fluent)              SetEase, SetDelay, SetLoops, SetIgnoreTimeScale, SetTarget;
//                                  tweens also SetSnapping, SetRelative, From
//   Callbacks (fluent)             OnStart, OnUpdate, OnComplete: a function, or a component's
//                                  method that is called only while the component lives
//   State and control              IsActive, Duration, Kill(complete)
//   Sequence building              Append, Join, Insert, AppendInterval, AppendCallback,
//                                  InsertCallback
//
// Settings take effect when set before the tween starts (its first frame, or the end of its
// delay); ease, callbacks, snapping and the clock may change at any time. Loops and delay of a
// tween are fixed once it is in a sequence.

#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

#include "platform/core/object.h"
#include "platform/core/owned_callback.h"
#include "platform/tween/ease.h"

namespace sb {

namespace tween_internal {
class Pool;
}

using TweenCallback = std::function<void()>;

enum class LoopType : uint8_t {
  Restart,      // each loop starts again from the start value
  Yoyo,         // odd loops play backwards (the ease too), back to the start value
  Incremental,  // each loop goes on from where the last ended, by the same change
};

// What Tween and Sequence share: identity, state, kill.
class TweenHandle {
 public:
  TweenHandle() = default;

  bool IsActive() const;   // not completed, not killed, and its engine still exists
  float Duration() const;  // one loop, without the delay; 0 when inactive
  // Stops it. With complete, the values jump to their ends first and OnComplete fires
  // (for endless loops: the end of the current loop). Without, values stay where they are.
  void Kill(bool complete = false) const;

  friend bool operator==(const TweenHandle& a, const TweenHandle& b) {
    return a.slot_ == b.slot_ && a.generation_ == b.generation_ && a.world_ == b.world_;
  }

 protected:
  friend class tween_internal::Pool;
  friend class Sequence;

  TweenHandle(uint32_t slot, uint32_t generation, uint32_t world)
      : slot_(slot), generation_(generation), world_(world) {}
  tween_internal::Pool* Resolve() const;  // the pool while the tween is active, else null

  void DoSetEase(Ease ease) const;
  void DoSetDelay(float seconds) const;
  void DoSetLoops(int loops, LoopType type) const;
  void DoSetIgnoreTimeScale(bool ignore) const;
  void DoSetTarget(const Object& target) const;
  void DoOnStart(TweenCallback callback) const;
  void DoOnUpdate(TweenCallback callback) const;
  void DoOnComplete(TweenCallback callback) const;

  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
  uint32_t world_ = 0;
};

namespace tween {
// A callback that calls owner.method() only while owner lives (an OwnedCallback).
template <class T, class C>
TweenCallback Bind(T& owner, void (C::*method)()) {
  return OwnedCallback<>::Method(owner, method);
}
}  // namespace tween

template <class Self>
class TweenSettings : public TweenHandle {
 public:
  // The curve over each loop. Tweens default to OutQuad, sequences to Linear.
  Self& SetEase(Ease ease) {
    DoSetEase(ease);
    return Me();
  }
  // Seconds before the start, once (not before each loop).
  Self& SetDelay(float seconds) {
    DoSetDelay(seconds);
    return Me();
  }
  // Plays count times in all (-1: endless).
  Self& SetLoops(int count, LoopType type = LoopType::Restart) {
    DoSetLoops(count, type);
    return Me();
  }
  // Advance by the real frame time instead of game time (time scale, pauses, slow motion).
  Self& SetIgnoreTimeScale(bool ignore = true) {
    DoSetIgnoreTimeScale(ignore);
    return Me();
  }
  // The object that Kill(target) finds it by. The tween is also dropped once it is destroyed.
  // Defaults to the object a tween writes to; sequences and calls have none unless set.
  Self& SetTarget(const Object& target) {
    DoSetTarget(target);
    return Me();
  }

  // Once, when it starts (its delay has run out).
  Self& OnStart(TweenCallback callback) {
    DoOnStart(std::move(callback));
    return Me();
  }
  // Each frame it moves, after the new values are set.
  Self& OnUpdate(TweenCallback callback) {
    DoOnUpdate(std::move(callback));
    return Me();
  }
  // Once, after the last loop (inside a sequence: each time the sequence passes its end).
  Self& OnComplete(TweenCallback callback) {
    DoOnComplete(std::move(callback));
    return Me();
  }

  template <class T, class C>
  Self& OnStart(T& owner, void (C::*method)()) {
    return OnStart(tween::Bind(owner, method));
  }
  template <class T, class C>
  Self& OnUpdate(T& owner, void (C::*method)()) {
    return OnUpdate(tween::Bind(owner, method));
  }
  template <class T, class C>
  Self& OnComplete(T& owner, void (C::*method)()) {
    return OnComplete(tween::Bind(owner, method));
  }

 protected:
  using TweenHandle::TweenHandle;

 private:
  Self& Me() { return static_cast<Self&>(*this); }
};

// A tween of one value, a transform shortcut, a shake, or a delayed call.
class Tween final : public TweenSettings<Tween> {
 public:
  Tween() = default;

  // Values are rounded to whole numbers before they are set.
  Tween& SetSnapping(bool snapping = true);
  // The end given at creation is an offset from the start value (read when the tween starts).
  Tween& SetRelative(bool relative = true);
  // Plays from the given end value (plus the current one, when relative) to the current value;
  // the value jumps to that start at once. Generic and move/scale tweens only.
  Tween& From(bool relative = false);

 private:
  friend class tween_internal::Pool;
  using TweenSettings::TweenSettings;
};

// Tweens and callbacks on one timeline. The sequence drives what it holds: a tween added to it
// is no longer advanced by the engine, and its own clock setting is ignored. Build a sequence
// before its first frame; a tween can be added only before it starts, to one sequence.
class Sequence final : public TweenSettings<Sequence> {
 public:
  Sequence() = default;

  Sequence& Append(const TweenHandle& tween);  // at the current end
  Sequence& Join(const TweenHandle& tween);    // with the last appended item
  Sequence& Insert(float atSeconds, const TweenHandle& tween);
  Sequence& AppendInterval(float seconds);
  Sequence& AppendCallback(TweenCallback callback);  // at the current end
  Sequence& InsertCallback(float atSeconds, TweenCallback callback);

 private:
  friend class tween_internal::Pool;
  using TweenSettings::TweenSettings;
  Sequence& Add(const TweenHandle& tween, int place, float atSeconds);
};

}  // namespace sb
