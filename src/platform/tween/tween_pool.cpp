/*
 * Keeps the records of every tween, delayed call and sequence and moves them once per update.
 * Advance walks the root list: plain value tweens go to their kernel in runs, and the rest pass
 * through AdvanceRoot, which starts a record and then hands its total time to SetTime or, for a
 * sequence, SequenceGoto. A sequence splits a step at its loop edges and drives its children
 * through RenderRange. Setters and callbacks are user code that can kill the record or create
 * others, so code that calls them compares the generation before going on. Die only marks a
 * record; Free recycles the slot from a sweep of the root list.
 */
#include "platform/tween/tween_pool.h"

#include <cmath>
#include <cstring>

#include "platform/core/log.h"

namespace sb::tween_internal {
namespace {

using tween_detail::ValueKind;

// Where `total` seconds (past the delay) fall: the loop, the position in it, and t in [0, 1].
// A total on a loop boundary is the end of the loop before it, so that the frame which reaches
// a loop's end shows the end value.
struct Located {
  int64_t loop = 0;
  double position = 0.0;
  // Starts at 1 so that a zero-duration tween, for which Locate returns early, shows its end
  // value.
  float t = 1.0f;
};

// hint: the loop the tween was in, which is almost always the answer (no division then).
Located Locate(double duration, int loops, float invDuration, double total, int64_t hint) {
  Located r;
  if (duration <= 0.0) {
    r.loop = loops > 0 ? loops - 1 : 0;
    return r;
  }
  // The slack absorbs the drift of summed frame times. With a duration of 0.5 and a total of 1.0,
  // the division gives loop 2 at position 0, which the step back below turns into loop 1 at
  // position 0.5, so t is 1.
  const double tolerance = Tolerance(duration);
  const double base = static_cast<double>(hint) * duration;
  if (total >= base && total < base + duration) {
    r.loop = hint;
    r.position = total - base;
  } else {
    const double whole = std::floor(total / duration);
    r.loop = static_cast<int64_t>(whole);
    r.position = total - whole * duration;
  }
  if (r.loop > 0 && r.position <= tolerance) {
    --r.loop;
    r.position = duration;
  }
  // Totals past the last loop stay at its end; a negative count means endless and skips this.
  if (loops > 0 && r.loop >= loops) {
    r.loop = loops - 1;
    r.position = duration;
  }
  if (r.position >= duration - tolerance) r.position = duration;
  r.t =
      r.position >= duration ? 1.0f : std::min(1.0f, static_cast<float>(r.position) * invDuration);
  return r;
}

Vec4 Round(const Vec4& v) {
  return {std::round(v.x), std::round(v.y), std::round(v.z), std::round(v.w)};
}

}  // namespace

Pool::Pool(uint32_t world) : world_(world) {
  // Slot 0 is never used, so that a default handle is inactive.
  hot_.emplace_back();
  vecs_.emplace_back();
  cold_.emplace_back();
  killTargets_.emplace_back();
  cold_[0].dead = true;
}

Pool::~Pool() {
  // Slots already freed went through Reset before and have null destroyers, so no setter or getter
  // is destroyed twice.
  for (uint32_t i = 1; i < cold_.size(); ++i) Reset(i);
}

// Takes a free slot or grows all the per-slot arrays together, then lists the record as a root.
// Growing can move hot_, vecs_ and killTargets_, so callers take a Hot reference only after this
// returns; Cold references stay good because cold_ never moves its elements.
uint32_t Pool::NewSlot(Kind kind) {
  uint32_t i;
  if (!free_.empty()) {
    i = free_.back();
    free_.pop_back();
  } else {
    i = static_cast<uint32_t>(hot_.size());
    hot_.emplace_back();
    vecs_.emplace_back();
    cold_.emplace_back();
    killTargets_.emplace_back();
    // Freeing a slot (in the update) must never allocate.
    if (free_.capacity() < hot_.capacity()) free_.reserve(hot_.capacity());
  }
  Cold& c = cold_[i];
  c.kind = kind;
  // Serials only rise, which lets KillTarget and KillAll tell records made during their own loop
  // from older ones even when slots are reused.
  c.serial = ++serial_;
  c.dead = false;
  c.inList = true;
  roots_.push_back(i);
  ++live_;
  return i;
}

uint32_t Pool::CreateValue(const tween_detail::ValueDef& def) {
  const uint32_t i = NewSlot(Kind::Value);
  Hot& h = hot_[i];
  Cold& c = cold_[i];
  h.bound = def.target->id();
  h.setter = def.setter;
  c.kernel = def.kernel;
  c.setFloat = def.setFloat;
  c.valueKind = def.kind;
  c.end = def.end;
  c.duration = std::max(0.0f, def.duration);
  c.setVec = def.setVec;
  c.destroySetter = def.destroySetter;
  c.getter = def.getter;
  c.get = def.get;
  c.destroyGetter = def.destroyGetter;
  // The kill target starts as the bound object; SetKillTarget can make them differ, and then
  // Refresh keeps the tween off the fast path.
  killTargets_[i] = h.bound;
  Refresh(i);
  return i;
}

uint32_t Pool::CreateCustom(Object& target, const Plugin* plugin, float duration) {
  const uint32_t i = NewSlot(Kind::Custom);
  hot_[i].bound = target.id();
  Cold& c = cold_[i];
  c.plugin = plugin;
  c.duration = std::max(0.0f, duration);
  killTargets_[i] = target.id();
  Refresh(i);
  return i;
}

uint32_t Pool::CreateCall(const Object* owner, float seconds, TweenCallback callback,
                          bool ignoreTimeScale) {
  const uint32_t i = NewSlot(Kind::Call);
  // The clock indexes the two deltas in Advance: 0 is scaled time, 1 is unscaled.
  hot_[i].clock = ignoreTimeScale ? 1 : 0;
  Cold& c = cold_[i];
  c.duration = std::max(0.0f, seconds);
  c.onComplete = std::move(callback);
  // A call has no bound object, so its owner's lifetime is watched through the kill target alone.
  // With no owner, the index is 0 and TargetsAlive lets it pass.
  killTargets_[i] = owner ? owner->id() : ObjectId{};
  Refresh(i);
  return i;
}

uint32_t Pool::CreateSequence() {
  const uint32_t i = NewSlot(Kind::Sequence);
  // Linear lets ContentTime use loop positions as they are.
  hot_[i].ease = Ease::Linear;
  Refresh(i);
  return i;
}

// Decides whether the kernel may drive this record and updates the cached duration values.
// Whatever changes one of the conditions below must call this again, or the kernel would run a
// tween that needs callbacks, rounding, reversed loops or a second lifetime check.
void Pool::Refresh(uint32_t i) {
  Hot& h = hot_[i];
  const Cold& c = cold_[i];
  const bool plain = c.kind == Kind::Value && c.started && !c.dead && c.parent == 0 &&
                     !c.onUpdate && !c.snapping && c.loopType != LoopType::Incremental &&
                     !(c.loopType == LoopType::Yoyo && (c.loopIndex & 1)) &&
                     killTargets_[i] == h.bound;
  h.kernel = plain ? c.kernel : nullptr;
  h.invDuration = c.duration > 0.0 ? static_cast<float>(1.0 / c.duration) : 0.0f;
  // The same bound at which Locate snaps a position to the loop's end: 0.999999 for a 1 s loop.
  h.fastEnd = c.duration - Tolerance(c.duration);
}

void Pool::SetKillTarget(uint32_t i, ObjectId target) {
  killTargets_[i] = target;
  Refresh(i);
}

// An index of 0 means there is no such object and counts as alive. The second lookup is skipped
// when both ids are the same.
bool Pool::TargetsAlive(uint32_t i) const {
  const ObjectId bound = hot_[i].bound;
  const ObjectId target = killTargets_[i];
  if (bound.index != 0 && !object_table::Lookup(bound)) return false;
  if (target.index != 0 && !(target == bound) && !object_table::Lookup(target)) return false;
  return true;
}

// Swaps the roles of the given value and the current one, and shows the start at once. With the
// property at 10 and end 2, the tween runs from 2 with a change of 8; with relative set, it runs
// from 12 with a change of -2.
void Pool::From(uint32_t i, bool relative) {
  Cold& c = cold_[i];
  if (c.kind != Kind::Value) {
    Log::Warning("tween: From works on value tweens only");
    return;
  }
  if (c.started || c.captured) {
    Log::Warning("tween: From must be set before the tween starts");
    return;
  }
  Object* target = object_table::Lookup(hot_[i].bound);
  if (!target) return;
  const Vec4 current = c.get(c.getter, *target);
  c.start = relative ? current + c.end : c.end;
  c.change = current - c.start;
  // Keeps Start from calling Capture, which would read the value just written as the start.
  c.captured = true;
  Mirror(i);
  Render(i, 0.0f, 0.0f);
}

// ---- Advancing ------------------------------------------------------------------------------

void Pool::Advance(float deltaTime, float unscaledDeltaTime) {
  // Points at the vectors themselves and not at their elements, so it stays valid when a setter
  // creates tweens and they grow.
  const tween_detail::KernelContext context{&hot_, &vecs_, &roots_, {deltaTime, unscaledDeltaTime}};
  // Records created during the pass are appended and wait for the next one; records killed
  // during it are marked dead and swept here or on the next pass.
  const std::size_t count = roots_.size();
  // Survivors are packed to the front as the walk goes: kept never passes r, so no unread entry is
  // overwritten.
  std::size_t kept = 0;
  std::size_t r = 0;
  while (r < count) {
    const uint32_t i = roots_[r];
    if (const tween_detail::KernelFn kernel = hot_[i].kernel) {
      // A run of plain value tweens with one setter type: their own loop, the setter inlined.
      const std::size_t stop = kernel(context, r, count);
      // A kernel that stops where it began has moved nothing, and this record takes the general
      // path below.
      if (stop > r) {
        if (kept != r) std::memmove(&roots_[kept], &roots_[r], (stop - r) * sizeof(uint32_t));
        kept += stop - r;
        r = stop;
        continue;
      }
    }
    switch (AdvanceRoot(i, context.deltas[hot_[i].clock])) {
      case Keep::Yes:
        roots_[kept++] = i;
        break;
      case Keep::Drop:
        cold_[i].inList = false;
        break;
      case Keep::Free:
        cold_[i].inList = false;
        Free(i);
        break;
    }
    ++r;
  }
  // Handles what was added during the pass without advancing it. Records that already went into a
  // sequence leave the list, and dead ones can be freed because their callbacks have returned.
  for (std::size_t r = count; r < roots_.size(); ++r) {
    const uint32_t i = roots_[r];
    Cold& c = cold_[i];
    if (c.parent != 0) {
      c.inList = false;
    } else if (c.dead) {
      c.inList = false;
      Free(i);
    } else {
      roots_[kept++] = i;
    }
  }
  roots_.resize(kept);
}

Pool::Keep Pool::AdvanceRoot(uint32_t i, double dt) {
  Cold& c = cold_[i];
  // Must come before the dead check: a dead child is freed with its sequence, whose child list
  // still names the slot.
  if (c.parent != 0) return Keep::Drop;  // its sequence drives it now
  if (c.dead) return Keep::Free;
  if (!TargetsAlive(i)) {
    Die(i);
    return Keep::Free;
  }
  const uint32_t generation = c.generation;
  if (!c.started) {
    if (c.delayLeft > 0.0) {
      c.delayLeft -= dt;
      if (c.delayLeft > Tolerance(c.delay)) return Keep::Yes;
      // Time beyond the delay goes into the tween. With 0.010 s left and a step of 0.016 s, it
      // starts 0.006 s in.
      dt = std::max(0.0, -c.delayLeft);
      c.delayLeft = 0.0;
    }
    Start(i);
    if (c.generation != generation) return Keep::Free;
  }
  if (c.kind == Kind::Sequence) {
    SequenceGoto(i, Total(i) + dt);
  } else {
    SetTime(i, Total(i) + dt);
  }
  return c.generation == generation ? Keep::Yes : Keep::Free;
}

// Reads the start values unless From has done so, then fires onStart at most once. startFired
// survives ReadAgain, so later loops of an incremental sequence don't fire it again; a silent
// start doesn't fire it at all.
void Pool::Start(uint32_t i) {
  Cold& c = cold_[i];
  c.started = true;
  if (!c.captured) {
    Capture(i);
    c.captured = true;
  }
  c.keepChange = false;
  Refresh(i);
  if (!c.startFired && !silent()) {
    c.startFired = true;
    Invoke(i, &Cold::onStart);
  }
}

void Pool::Capture(uint32_t i) {
  Cold& c = cold_[i];
  if (c.kind != Kind::Value && c.kind != Kind::Custom) return;
  Object* target = object_table::Lookup(hot_[i].bound);
  if (!target) return;
  if (c.kind == Kind::Custom) {
    c.plugin->capture(*this, i, *target);
    return;
  }
  const Vec4 current = c.get(c.getter, *target);
  // keepChange holds the distance while the start moves: a child that went from 0 to 5 next goes
  // from 5 to 10.
  if (!c.keepChange) c.change = c.relative ? c.end : c.end - current;
  c.start = current;
  Mirror(i);
}

void Pool::Mirror(uint32_t i) {
  const Cold& c = cold_[i];
  hot_[i].start = c.start.x;
  hot_[i].change = c.change.x;
  vecs_[i] = {c.start, c.change};
}

// Places the record at an absolute time, forwards or backwards, so a sequence can use it to
// rewind. Delayed calls render nothing and only pass through to Finish.
void Pool::SetTime(uint32_t i, double total) {
  Cold& c = cold_[i];
  const uint32_t generation = c.generation;
  const double full = c.loops < 0 ? kInfinity : c.duration * c.loops;
  total = std::max(0.0, total);
  // For an endless tween, full minus its tolerance is infinity minus infinity, a NaN, so this test
  // is false and the total stays finite.
  if (total >= full - Tolerance(full)) total = full;
  const Located at = Locate(c.duration, c.loops, hot_[i].invDuration, total, c.loopIndex);
  c.loopIndex = at.loop;
  hot_[i].position = at.position;
  c.renderedTotal = total;
  c.rendered = true;
  // Yoyo plays odd loops backwards, ease included.
  const bool backward = c.loopType == LoopType::Yoyo && (at.loop & 1);
  // At 1.25 s of a 1 s Yoyo tween, loop 1 is at 0.25, so t becomes 0.75.
  const float t = backward ? 1.0f - at.t : at.t;
  float progress = EaseValue(hot_[i].ease, t);
  // Each finished loop adds one whole change: halfway through loop 2, a linear tween has progress
  // 2.5.
  if (c.loopType == LoopType::Incremental) progress += static_cast<float>(at.loop);
  if (c.kind == Kind::Value || c.kind == Kind::Custom) {
    if (!Render(i, progress, t)) {
      Die(i);
      return;
    }
    if (c.generation != generation) return;
  }
  // The loop may have changed, and a Yoyo tween joins or leaves the fast path with it. Done before
  // Finish, which may kill the record.
  Refresh(i);
  Finish(i, total, full);
}

// Writes the value for an eased progress, and returns false only when the bound object is gone.
// The setter may kill this tween, so SetTime checks the generation afterwards.
bool Pool::Render(uint32_t i, float progress, float t) {
  Object* target = object_table::Lookup(hot_[i].bound);
  if (!target) return false;
  Cold& c = cold_[i];
  if (c.kind == Kind::Custom) {
    c.plugin->render(*this, i, *target, progress, t);
  } else if (c.valueKind == ValueKind::Float) {
    const Hot& h = hot_[i];
    float value = h.start + h.change * progress;
    if (c.snapping) value = std::round(value);
    // The setter may create tweens and so move hot_: call a copy.
    const tween_detail::Erased setter = h.setter;
    c.setFloat(setter, *target, value);
  } else {
    Vec4 value = c.start + c.change * progress;
    if (c.snapping) value = Round(value);
    const tween_detail::Erased setter = hot_[i].setter;
    c.setVec(setter, *target, value);
  }
  return true;
}

// Fires onUpdate, then onComplete on the first arrival at the end. reachedEnd blocks repeats until
// the time drops below full again, as when a sequence rewinds its child.
void Pool::Finish(uint32_t i, double total, double full) {
  Cold& c = cold_[i];
  const uint32_t generation = c.generation;
  if (!silent() && c.onUpdate) {
    Invoke(i, &Cold::onUpdate);
    if (c.generation != generation) return;
  }
  if (total < full) {
    c.reachedEnd = false;
    return;
  }
  if (c.reachedEnd) return;
  c.reachedEnd = true;
  // An end reached silently still counts as reached; Complete fires its own onComplete afterwards.
  if (silent()) return;
  // A root is done (its handle reads inactive inside OnComplete); inside a sequence a tween
  // completes each time the sequence passes its end.
  if (c.parent == 0) Die(i);
  Invoke(i, &Cold::onComplete);
}

void Pool::Invoke(uint32_t i, TweenCallback Cold::*which) {
  Cold& c = cold_[i];
  if (!(c.*which)) return;
  // Called from a local, so that the callback may replace or clear itself; put back unless it
  // did. Moving a std::function never allocates.
  TweenCallback callback = std::move(c.*which);
  c.*which = nullptr;
  const uint32_t assignments = c.assignments;
  callback();
  if (c.assignments == assignments && c.kind != Kind::Free) c.*which = std::move(callback);
  // While onUpdate runs, its field is empty, so a Refresh made meanwhile could have put the tween
  // on the fast path, where onUpdate would not be called.
  if (which == &Cold::onUpdate) Refresh(i);
}

// ---- Sequences ------------------------------------------------------------------------------

void Pool::SequenceGoto(uint32_t s, double total) {
  Cold& c = cold_[s];
  const uint32_t generation = c.generation;
  if (!c.sorted) {
    // By start time, in the order added among equals (insertion sort: small, and no buffer).
    for (std::size_t k = 1; k < c.children.size(); ++k) {
      for (std::size_t j = k; j > 0 && c.children[j - 1].at > c.children[j].at; --j) {
        std::swap(c.children[j - 1], c.children[j]);
      }
    }
    c.sorted = true;
  }
  const double duration = c.duration;
  const double full = c.loops < 0 ? kInfinity : duration * c.loops;
  total = std::max(0.0, total);
  if (total >= full - Tolerance(full)) total = full;
  // Makes Complete, if called from inside this update, stop the sequence instead of entering
  // SequenceGoto again.
  c.busy = true;
  if (duration <= Tolerance(0.0)) {
    // An instant timeline: everything in it happens on its first frame.
    if (!c.rendered) RenderRange(s, 0.0, 0.0);
  } else {
    const Located to = Locate(duration, c.loops, hot_[s].invDuration, total, c.loopIndex);
    while (c.generation == generation) {
      if (c.loopIndex < to.loop) {
        RenderLoop(s, hot_[s].position, duration);
        if (c.generation == generation) Wrap(s, +1);
      } else if (c.loopIndex > to.loop) {
        RenderLoop(s, hot_[s].position, 0.0);
        if (c.generation == generation) Wrap(s, -1);
      } else {
        RenderLoop(s, hot_[s].position, to.position);
        break;
      }
    }
  }
  c.busy = false;
  if (c.generation != generation) return;
  c.rendered = true;
  c.renderedTotal = total;
  Finish(s, total, full);
}

double Pool::ContentTime(uint32_t s, double loopPosition) const {
  const Cold& c = cold_[s];
  const bool backward = c.loopType == LoopType::Yoyo && (c.loopIndex & 1);
  double x = backward ? c.duration - loopPosition : loopPosition;
  const Ease ease = hot_[s].ease;
  if (ease != Ease::Linear && c.duration > 0.0) {
    x = c.duration * EaseValue(ease, static_cast<float>(x / c.duration));
  }
  return x;
}

void Pool::RenderLoop(uint32_t s, double from, double to) {
  const uint32_t generation = cold_[s].generation;
  RenderRange(s, ContentTime(s, from), ContentTime(s, to));
  if (cold_[s].generation == generation) hot_[s].position = to;
}

// Fires the callbacks between the two times and puts each started child at the second. Going back,
// it visits children in reverse, so where several moved one property, the earliest writes last and
// its value stands.
void Pool::RenderRange(uint32_t s, double from, double to) {
  Cold& c = cold_[s];
  const uint32_t generation = c.generation;
  const bool forward = to >= from;
  const double lo = std::min(from, to);
  const double hi = std::max(from, to);
  // The count and the child references hold throughout, because a started sequence refuses
  // additions.
  const std::size_t n = c.children.size();
  for (std::size_t k = 0; k < n; ++k) {
    Child& child = c.children[forward ? k : n - 1 - k];
    if (child.slot == 0) {
      // A callback fires when the range covers its time, once per pass over the timeline.
      if (silent()) continue;
      const double tolerance = Tolerance(child.at);
      if (child.at < lo - tolerance || child.at > hi + tolerance) continue;
      // Neighbouring ranges share an edge and both are widened by the tolerance, so without this a
      // callback at the edge would fire twice.
      if (child.firedPass == c.pass) continue;
      child.firedPass = c.pass;
      if (c.calls[child.call]) c.calls[child.call]();
      if (c.generation != generation) return;
      continue;
    }
    const uint32_t cs = child.slot;
    Cold& cc = cold_[cs];
    if (cc.dead) continue;
    if (!TargetsAlive(cs)) {
      Die(cs);
      continue;
    }
    if (!cc.started) {
      const double begin = child.at + cc.delay;
      // A child starts only in forward play and once its delay is over, so it reads its start
      // value after earlier children have moved the property.
      if (!forward || to < begin - Tolerance(begin)) continue;
      Start(cs);
      if (c.generation != generation) return;
      if (cc.dead) continue;
    }
    const double local = std::clamp(to - child.at, 0.0, child.span);
    // With a child at 1 s, a delay of 0.5 and a timeline time of 2, local is 1 and the child's own
    // time is 0.5.
    const double total = std::max(0.0, local - cc.delay);
    // Children resting at their start or end are skipped, so their setters and onUpdate don't run
    // every frame.
    if (cc.rendered && total == cc.renderedTotal) continue;
    if (cc.kind == Kind::Sequence) {
      SequenceGoto(cs, total);
    } else {
      SetTime(cs, total);
    }
    if (c.generation != generation) return;
  }
}

// Crosses a loop edge in either direction. The new pass number lets each timeline callback fire
// again, and the loop type decides what happens to the children's values.
void Pool::Wrap(uint32_t s, int direction) {
  Cold& c = cold_[s];
  const double duration = c.duration;
  if (direction > 0) {
    ++c.loopIndex;
    hot_[s].position = 0.0;
  } else {
    --c.loopIndex;
    hot_[s].position = duration;
  }
  ++c.pass;
  switch (c.loopType) {
    case LoopType::Yoyo: {
      // The turning point was passed at the end of the last loop; don't fire it twice.
      const double edge = ContentTime(s, hot_[s].position);
      for (Child& child : c.children) {
        if (child.slot == 0 && std::abs(child.at - edge) <= Tolerance(child.at)) {
          child.firedPass = c.pass;
        }
      }
      break;
    }
    case LoopType::Incremental:
      if (direction > 0) {
        for (const Child& child : c.children) {
          if (child.slot != 0) ReadAgain(child.slot);
        }
        break;
      }
      [[fallthrough]];
    case LoopType::Restart:
      // Rewind what the loop moved, in reverse order and silently.
      ++silent_;
      if (direction > 0) {
        RenderRange(s, duration, 0.0);
      } else {
        RenderRange(s, 0.0, duration);
      }
      --silent_;
      break;
  }
}

// Makes a child and everything below it capture again in the next loop, from wherever the last
// loop left the property.
void Pool::ReadAgain(uint32_t i) {
  Cold& c = cold_[i];
  if (c.dead) return;
  c.started = false;
  c.captured = false;
  c.keepChange = true;
  // Otherwise RenderRange could skip the first render because its time equals the old
  // renderedTotal.
  c.rendered = false;
  c.reachedEnd = false;
  c.loopIndex = 0;
  hot_[i].position = 0.0;
  if (c.kind == Kind::Sequence) {
    ++c.pass;
    for (const Child& child : c.children) {
      if (child.slot != 0) ReadAgain(child.slot);
    }
  }
}

bool Pool::AddChild(uint32_t s, uint32_t t, Place place, double at) {
  Cold& sc = cold_[s];
  Cold& tc = cold_[t];
  // Refusing a sequence that has a parent also rules out cycles: once A holds B, B can't take A.
  if (sc.started || sc.parent != 0) {
    Log::Error("tween: a sequence can only be filled before it starts or goes into another");
    return false;
  }
  if (t == s) {
    Log::Error("tween: a sequence can't hold itself");
    return false;
  }
  if (tc.parent != 0) {
    Log::Error("tween: that tween is already in a sequence");
    return false;
  }
  if (tc.started) {
    Log::Error("tween: a tween that has started can't go into a sequence");
    return false;
  }
  // A loop count of -1 would make the span below negative.
  if (tc.loops < 0) {
    Log::Warning("tween: an endless tween plays its loop once inside a sequence");
    tc.loops = 1;
  }
  switch (place) {
    case Place::Append:
      // On a 2 s timeline, an appended 1 s tween starts at 2 and the end moves to 3. Joining a 3 s
      // tween also starts it at 2, and the end becomes 5.
      at = sc.duration;
      sc.lastAppend = at;
      break;
    case Place::Join:
      at = sc.lastAppend;
      break;
    case Place::Insert:
      at = std::max(0.0, at);
      break;
  }
  // From here the sequence drives the child, and the next root pass drops it from the list.
  tc.parent = s;
  Refresh(t);
  const double span = tc.delay + tc.duration * tc.loops;
  // Comparing with the last child is enough, because it is the latest one as long as the list is
  // sorted.
  if (!sc.children.empty() && sc.children.back().at > at) sc.sorted = false;
  sc.children.push_back(Child{at, span, t, -1, 0});
  sc.duration = std::max(sc.duration, at + span);
  Refresh(s);
  return true;
}

void Pool::AddInterval(uint32_t s, double seconds) {
  Cold& sc = cold_[s];
  if (sc.started || sc.parent != 0) {
    Log::Error("tween: a sequence can only be filled before it starts or goes into another");
    return;
  }
  // A Join after the interval starts where the interval began; an Append starts where it ends.
  sc.lastAppend = sc.duration;
  sc.duration += std::max(0.0, seconds);
  Refresh(s);
}

void Pool::AddCall(uint32_t s, TweenCallback callback, bool append, double at) {
  Cold& sc = cold_[s];
  if (sc.started || sc.parent != 0) {
    Log::Error("tween: a sequence can only be filled before it starts or goes into another");
    return;
  }
  if (append) {
    at = sc.duration;
    sc.lastAppend = at;
  }
  at = std::max(0.0, at);
  if (!sc.children.empty() && sc.children.back().at > at) sc.sorted = false;
  sc.calls.push_back(std::move(callback));
  // Slot 0 marks a callback entry. Its span is zero, but a time past the end still lengthens the
  // timeline.
  sc.children.push_back(Child{at, 0.0, 0, static_cast<int32_t>(sc.calls.size() - 1), 0});
  sc.duration = std::max(sc.duration, at);
  Refresh(s);
}

// ---- Stopping -------------------------------------------------------------------------------

void Pool::Kill(uint32_t i, bool complete) {
  if (complete) {
    Complete(i);
  } else {
    Die(i);
  }
}

// Jumps to the end with callbacks silenced, then kills the record and fires its onComplete. The
// children of a completed sequence reach their final values without firing theirs.
void Pool::Complete(uint32_t i) {
  Cold& c = cold_[i];
  if (c.dead) return;
  const uint32_t generation = c.generation;
  if (!TargetsAlive(i)) {
    Die(i);
    return;
  }
  if (c.busy) {
    // Completed from a callback of its own timeline: it stops where it is.
    Die(i);
    Invoke(i, &Cold::onComplete);
    return;
  }
  ++silent_;
  if (!c.started) {
    c.delayLeft = 0.0;
    Start(i);
  }
  // An endless record goes to the end of its current loop: in loop 2 with a duration of 0.5, that
  // is 1.5.
  const double end = c.loops < 0 ? (c.loopIndex + 1) * c.duration : c.duration * c.loops;
  if (c.kind == Kind::Sequence) {
    SequenceGoto(i, end);
  } else {
    SetTime(i, end);
  }
  // Restored before onComplete, so that whatever the callback starts or kills can fire its own
  // callbacks.
  --silent_;
  if (c.generation != generation) return;
  Die(i);
  Invoke(i, &Cold::onComplete);
}

int Pool::KillTarget(ObjectId target, bool complete) {
  if (target.index == 0) return 0;
  int count = 0;
  // What exists now: tweens that completion callbacks create live on.
  const auto slots = static_cast<uint32_t>(killTargets_.size());
  const uint64_t newest = serial_;
  for (uint32_t i = 1; i < slots; ++i) {
    if (!(killTargets_[i] == target)) continue;
    const Cold& c = cold_[i];
    // A completion callback may fill a free slot within the range being scanned; its higher serial
    // gives it away.
    if (c.dead || c.kind == Kind::Free || c.serial > newest) continue;
    Kill(i, complete);
    ++count;
  }
  return count;
}

int Pool::KillAll(bool complete) {
  int count = 0;
  const auto slots = static_cast<uint32_t>(cold_.size());
  const uint64_t newest = serial_;
  for (uint32_t i = 1; i < slots; ++i) {
    const Cold& c = cold_[i];
    // Children are left to their sequence, so a sequence counts as one whatever it holds.
    if (c.dead || c.kind == Kind::Free || c.parent != 0 || c.serial > newest) continue;
    Kill(i, complete);
    ++count;
  }
  return count;
}

bool Pool::IsTweening(ObjectId target) const {
  if (target.index == 0) return false;
  for (uint32_t i = 1; i < killTargets_.size(); ++i) {
    if (killTargets_[i] == target && !cold_[i].dead && cold_[i].kind != Kind::Free) return true;
  }
  return false;
}

// Ends a record and, for a sequence, everything in it. The new generation makes existing handles
// inactive at once, while the storage stays because one of its callbacks may still be running.
void Pool::Die(uint32_t i) {
  Cold& c = cold_[i];
  if (c.dead) return;
  c.dead = true;
  if (++c.generation == 0) c.generation = 1;
  hot_[i].kernel = nullptr;
  --live_;
  if (c.kind == Kind::Sequence) {
    for (const Child& child : c.children) {
      if (child.slot != 0) Die(child.slot);
    }
  }
}

void Pool::Free(uint32_t i) {
  Cold& c = cold_[i];
  if (c.kind == Kind::Sequence) {
    for (const Child& child : c.children) {
      if (child.slot == 0) continue;
      Cold& cc = cold_[child.slot];
      cc.parent = 0;
      Die(child.slot);
      // Freeing a slot that is still listed would put it in the free list twice, and two tweens
      // could then share it.
      if (!cc.inList) Free(child.slot);  // else the sweep of the root list frees it
    }
  }
  Reset(i);
  free_.push_back(i);
}

// Runs the destroyers while their setter and getter are still stored, then returns the slot to its
// defaults.
void Pool::Reset(uint32_t i) {
  Cold& c = cold_[i];
  if (c.destroySetter) c.destroySetter(hot_[i].setter);
  if (c.destroyGetter) c.destroyGetter(c.getter);
  // Keep the vectors' storage for the slot's next tween.
  std::vector<Vec3> keys = std::move(c.keys);
  std::vector<Child> children = std::move(c.children);
  std::vector<TweenCallback> calls = std::move(c.calls);
  keys.clear();
  children.clear();
  calls.clear();
  const uint32_t generation = c.generation;
  c = Cold{};
  // The generation outlives the record, so handles to the old tween don't match the slot's next
  // one.
  c.generation = generation;
  c.dead = true;
  c.keys = std::move(keys);
  c.children = std::move(children);
  c.calls = std::move(calls);
  hot_[i] = Hot{};
  killTargets_[i] = ObjectId{};
}

}  // namespace sb::tween_internal
