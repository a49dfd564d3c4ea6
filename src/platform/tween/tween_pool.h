#pragma once
// Internal to the tween module: the records of every tween, sequence and delayed call, and how
// they advance. Game code uses tween_engine.h, tween.h and shortcuts.h instead.
//
//   Tolerance(threshold)            slack when accumulated time is compared with a threshold
//   Kind, Cold, Child               a slot's kind; all but what the fast path reads (Hot, in
//                                   tween_detail.h); an entry on a sequence's timeline
//   StableArray                     an array that grows by chunks and never moves its elements
//   Plugin                          capture and render for tweens that are not plain values
//   Pool::Create*                   new records (each starts in the root list)
//   Pool settings and queries       Live, hot, cold, Refresh, SetKillTarget, From, AddChild, ...
//   Pool::Advance                   one update of every root record
//   Pool::Kill, KillTarget, KillAll stopping, with or without completion
//
// Slots are reused through a free list. Hot records sit in one contiguous array, walked in
// creation order through the root list; runs of plain value tweens with one setter type go
// through that type's ValueKernel (setter inlined), everything else through the general path
// here. Cold records live in fixed chunks so that callbacks stored there stay put while a
// callback creates more tweens. A killed slot is only marked dead (its
// generation moves on at once); it is freed by the next sweep of the root list, or with the
// sequence that holds it, never while one of its callbacks may be running.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/tween/tween.h"
#include "platform/tween/tween_engine.h"

namespace sb::tween_internal {

inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Time is summed in double from float frame deltas; each float delta is off by up to half an
// ulp, so a sum drifts by about 1e-7 of itself. A relative slack of 1e-6 (1 µs on a 1 s tween)
// lets a 1 s tween at 60 fps end on frame 60 while staying far below one frame at any time scale.
inline double Tolerance(double threshold) {
  return 1e-6 * std::max(threshold, 1e-3);
}

enum class Kind : uint8_t { Free, Value, Custom, Call, Sequence };

using tween_detail::Hot;

class Pool;

// Tweens that are not plain values (rotations, shakes): read the start state from the target,
// and write the state at an eased progress (loops of Incremental tweens added) or at linear
// progress t in [0, 1] within the loop (after Yoyo reversal).
struct Plugin {
  void (*capture)(Pool& pool, uint32_t slot, Object& target);
  void (*render)(Pool& pool, uint32_t slot, Object& target, float progress, float t);
};

enum class RotateKind : uint8_t { Fast, FastBeyond360, WorldAxisAdd, LocalAxisAdd };

struct Child {
  double at = 0.0;         // start on the sequence's timeline, seconds
  double span = 0.0;       // the tween's delay + duration x loops
  uint32_t slot = 0;       // the tween or sequence; 0 for a callback
  int32_t call = -1;       // a callback: index into Cold::calls
  uint64_t firedPass = 0;  // a callback: the pass over the timeline in which it last fired
};

struct Cold {
  uint32_t generation = 1;
  uint64_t serial = 0;  // creation order, so that Kill leaves what its callbacks create
  Kind kind = Kind::Free;
  tween_detail::ValueKind valueKind = tween_detail::ValueKind::Float;
  LoopType loopType = LoopType::Restart;
  bool inList = false;      // its slot is in the root list
  bool dead = false;        // completed or killed; freed by the next sweep or with its parent
  bool started = false;     // delay over, start values read
  bool startFired = false;  // OnStart has been called
  bool captured = false;    // start values are read (From reads them early)
  bool keepChange = false;  // read the start again but keep the change (Incremental sequences)
  bool reachedEnd = false;
  bool rendered = false;
  bool snapping = false;
  bool relative = false;
  bool busy = false;    // a sequence inside its own update
  uint32_t parent = 0;  // the sequence that drives it, or 0 for a root
  int loops = 1;        // -1: endless
  int64_t loopIndex = 0;
  double duration = 0.0;  // one loop; for a sequence, its timeline
  double delay = 0.0;
  double delayLeft = 0.0;
  double renderedTotal = 0.0;  // inside a sequence: the time it was last rendered at
  Vec4 start{0.0f};
  Vec4 change{0.0f};
  Vec4 end{0.0f};
  tween_detail::KernelFn kernel = nullptr;  // value tweens; Hot::kernel while plain
  tween_detail::SetFloatFn setFloat = nullptr;
  tween_detail::SetVecFn setVec = nullptr;
  tween_detail::DestroyFn destroySetter = nullptr;
  tween_detail::Erased getter{};
  tween_detail::GetFn get = nullptr;
  tween_detail::DestroyFn destroyGetter = nullptr;
  const Plugin* plugin = nullptr;
  RotateKind rotate = RotateKind::Fast;
  bool localSpace = false;
  std::vector<Vec3> keys;  // a shake's offsets
  TweenCallback onStart;
  TweenCallback onUpdate;
  TweenCallback onComplete;
  uint32_t assignments = 0;  // callbacks set through a handle, so Invoke sees a replacement
  // Sequences.
  std::vector<Child> children;
  std::vector<TweenCallback> calls;
  double lastAppend = 0.0;
  uint64_t pass = 1;
  bool sorted = true;
};

// Grows by chunks of default-constructed elements, which never move.
template <class T, std::size_t kChunk = 256>
class StableArray {
 public:
  std::size_t size() const { return size_; }
  T& operator[](std::size_t i) { return chunks_[i / kChunk][i % kChunk]; }
  const T& operator[](std::size_t i) const { return chunks_[i / kChunk][i % kChunk]; }
  T& emplace_back() {
    if (size_ % kChunk == 0) chunks_.push_back(std::make_unique<T[]>(kChunk));
    return (*this)[size_++];
  }

 private:
  std::vector<std::unique_ptr<T[]>> chunks_;
  std::size_t size_ = 0;
};

class Pool {
 public:
  explicit Pool(uint32_t world);
  ~Pool();
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  uint32_t world() const { return world_; }

  // New records, each in the root list with its defaults.
  uint32_t CreateValue(const tween_detail::ValueDef& def);
  uint32_t CreateCustom(Object& target, const Plugin* plugin, float duration);
  uint32_t CreateCall(const Object* owner, float seconds, TweenCallback callback,
                      bool ignoreTimeScale);
  uint32_t CreateSequence();
  template <class H>
  H HandleOf(uint32_t slot) const {
    return H(slot, cold_[slot].generation, world_);
  }

  bool Live(uint32_t slot, uint32_t generation) const {
    return slot != 0 && slot < cold_.size() && cold_[slot].generation == generation &&
           !cold_[slot].dead && cold_[slot].kind != Kind::Free;
  }
  Hot& hot(uint32_t slot) { return hot_[slot]; }
  Cold& cold(uint32_t slot) { return cold_[slot]; }
  bool silent() const { return silent_ > 0; }

  // Settings.
  void Refresh(uint32_t slot);  // after a change that may take it on or off the fast path
  void SetKillTarget(uint32_t slot, ObjectId target);
  void From(uint32_t slot, bool relative);
  // Puts child on sequence's timeline at `at`; false (and logged) when that is not allowed.
  enum class Place { Append, Join, Insert };
  bool AddChild(uint32_t sequence, uint32_t child, Place place, double at);
  void AddInterval(uint32_t sequence, double seconds);
  void AddCall(uint32_t sequence, TweenCallback callback, bool append, double at);

  // Control.
  void Advance(float deltaTime, float unscaledDeltaTime);
  void Kill(uint32_t slot, bool complete);
  int KillTarget(ObjectId target, bool complete);
  int KillAll(bool complete);
  bool IsTweening(ObjectId target) const;
  std::size_t LiveCount() const { return live_; }

 private:
  enum class Keep { Yes, Drop, Free };

  uint32_t NewSlot(Kind kind);
  Keep AdvanceRoot(uint32_t slot, double dt);
  bool TargetsAlive(uint32_t slot) const;
  void Start(uint32_t slot);
  void Capture(uint32_t slot);
  void Mirror(uint32_t slot);  // start and change where the fast path reads them
  double Total(uint32_t slot) const {
    return cold_[slot].loopIndex * cold_[slot].duration + hot_[slot].position;
  }
  void SetTime(uint32_t slot, double total);
  bool Render(uint32_t slot, float progress, float t);
  void SequenceGoto(uint32_t slot, double total);
  double ContentTime(uint32_t slot, double loopPosition) const;  // a loop position on the timeline
  void RenderLoop(uint32_t slot, double from, double to);
  void RenderRange(uint32_t slot, double from, double to);
  void Wrap(uint32_t slot, int direction);
  void ReadAgain(uint32_t slot);
  void Finish(uint32_t slot, double total, double full);
  void Invoke(uint32_t slot, TweenCallback Cold::*which);
  void Complete(uint32_t slot);
  void Die(uint32_t slot);
  void Free(uint32_t slot);
  void Reset(uint32_t slot);

  std::vector<Hot> hot_;
  std::vector<tween_detail::VecRange> vecs_;  // by slot: vector tweens' start and change
  StableArray<Cold> cold_;
  std::vector<ObjectId> killTargets_;  // by slot, scanned by Kill(target)
  std::vector<uint32_t> roots_;        // root records in creation order
  std::vector<uint32_t> free_;
  std::size_t live_ = 0;
  uint64_t serial_ = 0;
  int silent_ = 0;  // above 0: values move but no callback fires (completion jumps, rewinds)
  uint32_t world_;
};

// The pool of a handle's world, or null once that engine is gone.
Pool* PoolOf(uint32_t world);

}  // namespace sb::tween_internal
