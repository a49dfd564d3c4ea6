#pragma once
// Internal to the tween engine, here because tween_engine.h's To template needs it: how a
// getter or setter of any type is stored and called, and the fast path's per-tween record and
// loop. Game code has no use for it.
//
//   Erased, Store, Load, DestroyerOf       a small callable inline, a larger one on the heap
//   ValueKind, ValueTraits, TweenValue     the four value types, packed into a Vec4
//   CallGetter, CallSetter, *Thunk         accessors with or without the target
//   ValueDef                               a value tween's creation, its types erased
//   Hot, VecRange, KernelContext           the fast path: its records and what it is handed
//   ValueKernel                            the fast path's loop, one per setter type
//   ReportMissingEngine                    the error when no TweenEngine is installed

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/tween/ease.h"

namespace sb {

namespace tween_detail {

// Room for a small callable, or a pointer to a larger one on the heap.
struct Erased {
  alignas(8) unsigned char bytes[16];
};
template <class F>
inline constexpr bool kInline =
    (sizeof(F) <= sizeof(Erased)) && (alignof(F) <= 8) &&
    (std::is_trivially_copyable_v<F>)&&(std::is_trivially_destructible_v<F>);

template <class F>
void Store(Erased& e, F f) {
  if constexpr (kInline<F>) {
    ::new (static_cast<void*>(e.bytes)) F(std::move(f));
  } else {
    F* p = new F(std::move(f));
    std::memcpy(e.bytes, &p, sizeof p);
  }
}
template <class F>
const F& Load(const Erased& e) {
  if constexpr (kInline<F>) {
    return *std::launder(reinterpret_cast<const F*>(e.bytes));
  } else {
    F* p;
    std::memcpy(&p, e.bytes, sizeof p);
    return *p;
  }
}
using DestroyFn = void (*)(Erased&);
template <class F>
void DestroyHeap(Erased& e) {
  F* p;
  std::memcpy(&p, e.bytes, sizeof p);
  delete p;
}
template <class F>
constexpr DestroyFn DestroyerOf() {
  if constexpr (kInline<F>)
    return nullptr;
  else
    return &DestroyHeap<F>;
}

enum class ValueKind : uint8_t { Float, Vec2, Vec3, Vec4 };

// Every value travels as a Vec4; these pack and unpack the four kinds.
template <class V>
struct ValueTraits;
template <>
struct ValueTraits<float> {
  static constexpr ValueKind kKind = ValueKind::Float;
  static Vec4 Pack(float v) { return {v, 0.0f, 0.0f, 0.0f}; }
  static float Unpack(const Vec4& v) { return v.x; }
};
template <>
struct ValueTraits<Vec2> {
  static constexpr ValueKind kKind = ValueKind::Vec2;
  static Vec4 Pack(const Vec2& v) { return {v, 0.0f, 0.0f}; }
  static Vec2 Unpack(const Vec4& v) { return {v.x, v.y}; }
};
template <>
struct ValueTraits<Vec3> {
  static constexpr ValueKind kKind = ValueKind::Vec3;
  static Vec4 Pack(const Vec3& v) { return {v, 0.0f}; }
  static Vec3 Unpack(const Vec4& v) { return {v.x, v.y, v.z}; }
};
template <>
struct ValueTraits<Vec4> {
  static constexpr ValueKind kKind = ValueKind::Vec4;
  static Vec4 Pack(const Vec4& v) { return v; }
  static Vec4 Unpack(const Vec4& v) { return v; }
};
template <class V>
concept TweenValue = requires {
  ValueTraits<V>::kKind;
};

template <class T, class G>
auto CallGetter(const G& getter, T& target) {
  if constexpr (std::is_invocable_v<const G&, T&>)
    return std::invoke(getter, target);
  else
    return std::invoke(getter);
}
template <class T, class S, class V>
void CallSetter(const S& setter, T& target, const V& value) {
  if constexpr (std::is_invocable_v<const S&, T&, const V&>)
    std::invoke(setter, target, value);
  else
    std::invoke(setter, value);
}

// The value type a getter reads from a T.
template <class T, class G>
struct GetterResult {
  using type =
      std::remove_cvref_t<decltype(CallGetter(std::declval<const G&>(), std::declval<T&>()))>;
};

using SetFloatFn = void (*)(const Erased& setter, Object& target, float value);
using SetVecFn = void (*)(const Erased& setter, Object& target, const Vec4& value);
using GetFn = Vec4 (*)(const Erased& getter, Object& target);

template <class T, class S>
void SetFloatThunk(const Erased& setter, Object& target, float value) {
  CallSetter(Load<S>(setter), static_cast<T&>(target), value);
}
template <class T, class V, class S>
void SetVecThunk(const Erased& setter, Object& target, const Vec4& value) {
  CallSetter(Load<S>(setter), static_cast<T&>(target), ValueTraits<V>::Unpack(value));
}
template <class T, class V, class G>
Vec4 GetThunk(const Erased& getter, Object& target) {
  return ValueTraits<V>::Pack(static_cast<V>(CallGetter(Load<G>(getter), static_cast<T&>(target))));
}

struct KernelContext;
// Advances a run of plain value tweens that share one setter type (see ValueKernel).
using KernelFn = std::size_t (*)(const KernelContext& context, std::size_t begin, std::size_t end);

// Everything a value tween needs, with its accessors' types erased.
struct ValueDef {
  Object* target = nullptr;
  ValueKind kind = ValueKind::Float;
  Vec4 end{0.0f};
  float duration = 0.0f;
  Erased setter{};
  SetFloatFn setFloat = nullptr;
  KernelFn kernel = nullptr;
  SetVecFn setVec = nullptr;
  DestroyFn destroySetter = nullptr;
  Erased getter{};
  GetFn get = nullptr;
  DestroyFn destroyGetter = nullptr;
};

// ---- The fast path --------------------------------------------------------------------------

// What the per-frame fast path reads of a tween: one cache line, in one contiguous array.
struct alignas(64) Hot {
  ObjectId bound;         // the object the setter writes to; none for calls, sequences
  double position = 0.0;  // seconds into the current loop
  double fastEnd = -1.0;  // the fast path hands over to the general one from here
  float invDuration = 0.0f;
  float start = 0.0f;   // float tweens: the start value (vectors: VecRange)
  float change = 0.0f;  // and the change over one loop
  Ease ease = Ease::OutQuad;
  uint8_t clock = 0;  // 0: game time, 1: real time
  uint16_t unused = 0;
  // The loop that advances it, while it is a plain running value tween (started, at the top
  // level, no OnUpdate, snapping or Incremental, not on a Yoyo way back); else null and the
  // engine takes its general path.
  KernelFn kernel = nullptr;
  Erased setter{};
};
static_assert(sizeof(Hot) == 64, "one cache line per tween on the fast path");

// Vector tweens' start and change, by slot beside the Hot records.
struct VecRange {
  Vec4 start{0.0f};
  Vec4 change{0.0f};
};

struct KernelContext {
  std::vector<Hot>* hot;
  const std::vector<VecRange>* vecs;
  const std::vector<uint32_t>* roots;
  double deltas[2];  // by Hot::clock
};

// The loop over plain value tweens, compiled where the tween was made so that its setter is
// inlined: from roots[begin], each tween whose setter has type S and that is plain, alive and
// not at its loop's end is moved on and set. Returns where it stopped; the engine takes that
// tween on its general path and carries on. The target is looked up before every touch, and
// nothing is kept across a setter call (a setter may create tweens and so move the arrays).
template <class T, class S, class V>
std::size_t ValueKernel(const KernelContext& context, std::size_t begin, std::size_t end) {
  std::size_t r = begin;
  for (; r < end; ++r) {
    const uint32_t slot = (*context.roots)[r];
    Hot& h = (*context.hot)[slot];
    if (h.kernel != &ValueKernel<T, S, V>) break;
    Object* target = object_table::Lookup(h.bound);
    if (!target) break;
    const double position = h.position + context.deltas[h.clock];
    if (position >= h.fastEnd) break;
    h.position = position;
    const float t = static_cast<float>(position) * h.invDuration;
    const float e = EaseValue(h.ease, t);
    V value;
    if constexpr (std::is_same_v<V, float>) {
      value = h.start + h.change * e;
    } else {
      const VecRange& range = (*context.vecs)[slot];
      value = ValueTraits<V>::Unpack(range.start + range.change * e);
    }
    if constexpr (kInline<S>) {
      const S setter = Load<S>(h.setter);
      CallSetter(setter, static_cast<T&>(*target), value);
    } else {
      CallSetter(Load<S>(h.setter), static_cast<T&>(*target), value);
    }
  }
  return r;
}

void ReportMissingEngine(const char* what);

}  // namespace tween_detail

}  // namespace sb
