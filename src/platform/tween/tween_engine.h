#pragma once
// The tween engine: the EngineSystem that owns every tween, sequence and delayed call and moves
// them once per frame, after routines (game-time ones by Time::deltaTime, time-scale-independent
// ones by the real frame time). Install it once: engine.AddSystem<TweenEngine>().
//
// Game code goes through namespace sb::tween below, which finds the engine's TweenEngine; with
// none installed it logs an error and returns an inactive handle. Main thread only.
//
//   TweenEngine::Current()                 the current engine's tween system, or null
//   To(target, getter, setter, end, secs)  a float, Vec2, Vec3 or Vec4 (colour) property of target
//   NewSequence()                          an empty sequence to fill (tween.h)
//   DelayedCall(owner, secs, fn, real)     fn after secs, real time by default
//   Kill(target, complete), KillAll(...)   stop what was started for a target; the count stopped
//   IsTweening(target), LiveCount()        queries
//   Advance(delta, unscaledDelta)          one update by explicit times (the frame loop's hook
//                                          calls it; tests and benchmarks may too)
//   tween::To, NewSequence, DelayedCall,   the same on the current engine
//   Kill, KillAll, IsTweening, Bind
//
// Writing a shortcut for a module's own property (fade, field of view, anchored position):
//
//   Tween Fade(CanvasGroup& group, float alpha, float seconds) {
//     return tween::To(group, &CanvasGroup::alpha, &CanvasGroup::SetAlpha, alpha, seconds);
//   }
//
// The getter is read once, when the tween starts; the setter is called each frame. Both may be
// member functions or callables taking (T&) and (T&, value); callables that take no target, or
// just the value, work too. Each is called only while target lives: a tween whose target was
// destroyed is dropped silently, so a callable may safely capture target's own members.
// Small trivially-copyable callables (member function pointers, lambdas capturing a few
// pointers or indices) are stored inline; others are copied to the heap once, at creation.
// A value tween's setter is compiled into a loop of its own (tween_detail.h), so tweens made
// at one call site advance at a few nanoseconds each per frame, with no call per tween.

#include <functional>
#include <memory>
#include <type_traits>

#include "platform/core/engine.h"
#include "platform/core/transform.h"
#include "platform/tween/tween.h"
#include "platform/tween/tween_detail.h"

namespace sb {

// The value type that To(target, getter, ...) tweens: what getter returns for a T.
template <class T, class Getter>
using TweenValueOf = typename tween_detail::GetterResult<T, Getter>::type;

class TweenEngine final : public EngineSystem {
 public:
  TweenEngine();
  ~TweenEngine() override;
  TweenEngine(const TweenEngine&) = delete;
  TweenEngine& operator=(const TweenEngine&) = delete;

  // The TweenEngine of Engine::CurrentOrNull(), or null.
  static TweenEngine* Current();

  // Tweens target's property from its value when the tween starts to end, over seconds.
  template <class T, class Getter, class Setter>
  Tween To(T& target, Getter getter, Setter setter,
           const std::type_identity_t<TweenValueOf<T, Getter>>& end, float seconds);

  Sequence NewSequence();
  // Calls callback after seconds, unless owner is destroyed first. Kill(owner) cancels it.
  Tween DelayedCall(const Object& owner, float seconds, TweenCallback callback,
                    bool ignoreTimeScale = true);
  // With no owner: nothing cancels it but its handle or KillAll. Prefer the owner form.
  Tween DelayedCall(float seconds, TweenCallback callback, bool ignoreTimeScale = true);

  // Every tween, sequence and delayed call whose target (see SetTarget) is target, including
  // tweens inside sequences. complete: values jump to their ends and OnComplete fires.
  int Kill(const Object& target, bool complete = false);
  int Kill(ObjectId target, bool complete = false);
  int KillAll(bool complete = false);
  bool IsTweening(const Object& target) const;
  // Tweens, sequences (and what they hold) and delayed calls not yet completed or killed.
  std::size_t LiveCount() const;

  void Advance(float deltaTime, float unscaledDeltaTime);
  void AdvanceTweens(Engine& engine) override;

  // The storage, for this module's own shortcuts and tests.
  tween_internal::Pool& pool() { return *pool_; }

 private:
  Tween CreateValue(const tween_detail::ValueDef& def);

  std::unique_ptr<tween_internal::Pool> pool_;
};

template <class T, class Getter, class Setter>
Tween TweenEngine::To(T& target, Getter getter, Setter setter,
                      const std::type_identity_t<TweenValueOf<T, Getter>>& end, float seconds) {
  using namespace tween_detail;
  using V = TweenValueOf<T, Getter>;
  static_assert(std::is_base_of_v<Object, T>, "a tween's target is a component or game object");
  static_assert(TweenValue<V>, "tweens move float, Vec2, Vec3 or Vec4 values");
  static_assert(std::is_invocable_v<const Setter&, T&, const V&> ||
                    std::is_invocable_v<const Setter&, const V&>,
                "a tween setter takes (T&, value) or (value)");
  ValueDef def;
  def.target = &target;
  def.kind = ValueTraits<V>::kKind;
  def.end = ValueTraits<V>::Pack(end);
  def.duration = seconds;
  Store(def.setter, std::move(setter));
  if constexpr (std::is_same_v<V, float>) {
    def.setFloat = &SetFloatThunk<T, Setter>;
  } else {
    def.setVec = &SetVecThunk<T, V, Setter>;
  }
  def.kernel = &ValueKernel<T, Setter, V>;
  def.destroySetter = DestroyerOf<Setter>();
  Store(def.getter, std::move(getter));
  def.get = &GetThunk<T, V, Getter>;
  def.destroyGetter = DestroyerOf<Getter>();
  return CreateValue(def);
}

namespace tween {

template <class T, class Getter, class Setter>
Tween To(T& target, Getter getter, Setter setter,
         const std::type_identity_t<TweenValueOf<T, Getter>>& end, float seconds) {
  TweenEngine* engine = TweenEngine::Current();
  if (!engine) {
    tween_detail::ReportMissingEngine("To");
    return {};
  }
  return engine->To(target, std::move(getter), std::move(setter), end, seconds);
}

Sequence NewSequence();
Tween DelayedCall(const Object& owner, float seconds, TweenCallback callback,
                  bool ignoreTimeScale = true);
Tween DelayedCall(float seconds, TweenCallback callback, bool ignoreTimeScale = true);
int Kill(const Object& target, bool complete = false);
int KillAll(bool complete = false);
bool IsTweening(const Object& target);

}  // namespace tween

}  // namespace sb
