/*
 * Forwards the fluent calls of tween, sequence and delayed-call handles to the pool that stores
 * their state. Each call first resolves the handle to its pool and does nothing if the tween is no
 * longer live, so stale handles are harmless to call. Simple settings are written straight into
 * the slot's hot or cold record, while kills, targets, From and sequence building go through pool
 * methods. Settings that decide whether a tween qualifies for the fast path are followed by a
 * Refresh of the slot.
 */
#include "platform/tween/tween.h"

#include <fmt/format.h>
#include <algorithm>

#include "platform/core/log.h"
#include "platform/tween/tween_pool.h"

namespace sb {

using tween_internal::Cold;
using tween_internal::Pool;

namespace {

// Settings that shape a tween's span are fixed once a sequence holds it or it has started.
bool Frozen(const Cold& c, const char* what) {
  // A parent of 0 means top level, so any other value marks a tween held by a sequence.
  if (c.parent != 0) {
    Log::Warning(fmt::format("tween: {} ignored: the tween is in a sequence", what));
    return true;
  }
  if (c.started) {
    Log::Warning(fmt::format("tween: {} ignored: the tween has started", what));
    return true;
  }
  return false;
}

}  // namespace

// The world id finds the pool and the generation tells this tween from another user of the same
// slot. Resolve again for each call rather than keeping the pointer, since a tween can end between
// calls.
Pool* TweenHandle::Resolve() const {
  Pool* pool = tween_internal::PoolOf(world_);
  return pool && pool->Live(slot_, generation_) ? pool : nullptr;
}

bool TweenHandle::IsActive() const {
  return Resolve() != nullptr;
}

float TweenHandle::Duration() const {
  Pool* pool = Resolve();
  return pool ? static_cast<float>(pool->cold(slot_).duration) : 0.0f;
}

void TweenHandle::Kill(bool complete) const {
  if (Pool* pool = Resolve()) pool->Kill(slot_, complete);
}

void TweenHandle::DoSetEase(Ease ease) const {
  if (Pool* pool = Resolve()) pool->hot(slot_).ease = ease;
}

void TweenHandle::DoSetDelay(float seconds) const {
  Pool* pool = Resolve();
  if (!pool) return;
  Cold& c = pool->cold(slot_);
  if (Frozen(c, "SetDelay")) return;
  // The full delay and the time still to wait are set together; a negative delay becomes 0.
  c.delay = c.delayLeft = std::max(0.0f, seconds);
}

void TweenHandle::DoSetLoops(int loops, LoopType type) const {
  Pool* pool = Resolve();
  if (!pool) return;
  Cold& c = pool->cold(slot_);
  // Only membership in a sequence blocks this, not having started, so Frozen is not used here.
  if (c.parent != 0) {
    Log::Warning("tween: SetLoops ignored: the tween is in a sequence");
    return;
  }
  // Any negative count becomes -1 (endless) and 0 becomes 1: SetLoops(-5) stores -1, SetLoops(0)
  // plays once.
  c.loops = loops < 0 ? -1 : std::max(1, loops);
  c.loopType = type;
  pool->Refresh(slot_);
}

void TweenHandle::DoSetIgnoreTimeScale(bool ignore) const {
  // The value indexes KernelContext::deltas, which is read on each advance, so a switch takes
  // effect mid-run.
  if (Pool* pool = Resolve()) pool->hot(slot_).clock = ignore ? 1 : 0;
}

void TweenHandle::DoSetTarget(const Object& target) const {
  if (Pool* pool = Resolve()) pool->SetKillTarget(slot_, target.id());
}

void TweenHandle::DoOnStart(TweenCallback callback) const {
  if (Pool* pool = Resolve()) {
    Cold& c = pool->cold(slot_);
    c.onStart = std::move(callback);
    ++c.assignments;
  }
}

void TweenHandle::DoOnUpdate(TweenCallback callback) const {
  if (Pool* pool = Resolve()) {
    Cold& c = pool->cold(slot_);
    c.onUpdate = std::move(callback);
    ++c.assignments;
    // A tween with OnUpdate may not stay on the fast path, whose loop makes no such call.
    pool->Refresh(slot_);
  }
}

void TweenHandle::DoOnComplete(TweenCallback callback) const {
  if (Pool* pool = Resolve()) {
    Cold& c = pool->cold(slot_);
    c.onComplete = std::move(callback);
    ++c.assignments;
  }
}

Tween& Tween::SetSnapping(bool snapping) {
  if (Pool* pool = Resolve()) {
    pool->cold(slot_).snapping = snapping;
    pool->Refresh(slot_);
  }
  return *this;
}

Tween& Tween::SetRelative(bool relative) {
  if (Pool* pool = Resolve()) {
    Cold& c = pool->cold(slot_);
    // Tests captured, not started: what matters is whether the start value has been read.
    if (c.captured) {
      Log::Warning("tween: SetRelative ignored: the start value is already read");
    } else {
      c.relative = relative;
    }
  }
  return *this;
}

Tween& Tween::From(bool relative) {
  if (Pool* pool = Resolve()) pool->From(slot_, relative);
  return *this;
}

Sequence& Sequence::Add(const TweenHandle& tween, int place, float atSeconds) {
  Pool* pool = Resolve();
  if (!pool) return *this;
  // Slots are only meaningful within one world's pool; the same number elsewhere could name a
  // different tween.
  if (tween.world_ != world_ || !tween.IsActive()) {
    Log::Error("tween: a sequence was given an inactive tween");
    return *this;
  }
  // The place travels as an int because the header only forward-declares Pool and cannot name its
  // nested enum.
  pool->AddChild(slot_, tween.slot_, static_cast<Pool::Place>(place), atSeconds);
  return *this;
}

Sequence& Sequence::Append(const TweenHandle& tween) {
  return Add(tween, static_cast<int>(Pool::Place::Append), 0.0f);
}

Sequence& Sequence::Join(const TweenHandle& tween) {
  return Add(tween, static_cast<int>(Pool::Place::Join), 0.0f);
}

Sequence& Sequence::Insert(float atSeconds, const TweenHandle& tween) {
  return Add(tween, static_cast<int>(Pool::Place::Insert), atSeconds);
}

Sequence& Sequence::AppendInterval(float seconds) {
  if (Pool* pool = Resolve()) pool->AddInterval(slot_, seconds);
  return *this;
}

Sequence& Sequence::AppendCallback(TweenCallback callback) {
  if (Pool* pool = Resolve()) pool->AddCall(slot_, std::move(callback), true, 0.0);
  return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, TweenCallback callback) {
  if (Pool* pool = Resolve()) pool->AddCall(slot_, std::move(callback), false, atSeconds);
  return *this;
}

}  // namespace sb
