/*
 * Ties each TweenEngine to a numbered entry in a process-wide table, through which handles find
 * their pool again. An engine registers for a world id, builds its pool with it and then publishes
 * the pool in the table; its destructor withdraws it. The engine's methods pass straight to the
 * pool and wrap new slots in handles. The free functions in namespace tween look up the current
 * engine on each call and go through those methods.
 */
#include "platform/tween/tween_engine.h"

#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/tween/tween_pool.h"

namespace sb {
namespace tween_internal {
namespace {

// Handles name their engine by a world id (index << 16 | generation), so that a handle kept
// past its engine's end reads as inactive instead of reaching freed memory.
struct World {
  // Null marks the entry as free for the next engine.
  Pool* pool = nullptr;
  // Kept when an engine ends, so the next one to use the entry gets a different id.
  uint16_t generation = 0;
};

std::vector<World>& Worlds() {
  // Allocated once and not freed, so handles used during static destruction still find a valid
  // table.
  static auto* worlds = new std::vector<World>(1);  // index 0 is never used
  return *worlds;
}

// Takes the first free entry, or adds one, and returns its id. The entry still counts as free
// until the caller stores a pool in it, so that must happen before the next registration.
uint32_t RegisterWorld() {
  std::vector<World>& worlds = Worlds();
  std::size_t index = 1;
  while (index < worlds.size() && worlds[index].pool) ++index;
  // Growing may move the entries, so the reference below is taken only afterwards.
  if (index == worlds.size()) worlds.emplace_back();
  World& w = worlds[index];
  // Skips 0 when the 16 bits wrap: 65535 is followed by 1.
  if (++w.generation == 0) w.generation = 1;
  return static_cast<uint32_t>(index << 16) | w.generation;
}

}  // namespace

// Splits the id and compares generations. The first engine gets index 1, generation 1, so
// 0x00010001; if it ends and another takes the entry, that one is 0x00010002, and a handle with
// the old id gets null.
Pool* PoolOf(uint32_t world) {
  const std::vector<World>& worlds = Worlds();
  const uint32_t index = world >> 16;
  // Index 0 covers default-constructed handles, whose world is 0.
  if (index == 0 || index >= worlds.size()) return nullptr;
  const World& w = worlds[index];
  return w.generation == (world & 0xffffu) ? w.pool : nullptr;
}

}  // namespace tween_internal

namespace tween_detail {

void ReportMissingEngine(const char* what) {
  Log::Error(std::string("tween: ") + what +
             " ignored: no TweenEngine is installed (engine.AddSystem<TweenEngine>())");
}

}  // namespace tween_detail

using tween_internal::Pool;

// The id comes first because the pool is built with it; publishing comes last, once there is a
// pool to point to.
TweenEngine::TweenEngine() {
  const uint32_t world = tween_internal::RegisterWorld();
  pool_ = std::make_unique<Pool>(world);
  tween_internal::Worlds()[world >> 16].pool = pool_.get();
}

// Runs before the pool_ member is destroyed, so a handle used while the pool is being torn down
// already reads as inactive.
TweenEngine::~TweenEngine() {
  tween_internal::Worlds()[pool_->world() >> 16].pool = nullptr;
}

// Null both when no engine is current and when the current one has no TweenEngine.
TweenEngine* TweenEngine::Current() {
  Engine* engine = Engine::CurrentOrNull();
  return engine ? engine->GetSystem<TweenEngine>() : nullptr;
}

Tween TweenEngine::CreateValue(const tween_detail::ValueDef& def) {
  return pool_->HandleOf<Tween>(pool_->CreateValue(def));
}

Sequence TweenEngine::NewSequence() {
  return pool_->HandleOf<Sequence>(pool_->CreateSequence());
}

Tween TweenEngine::DelayedCall(const Object& owner, float seconds, TweenCallback callback,
                               bool ignoreTimeScale) {
  // The owner goes along by address; the overload without one passes null, leaving the call tied
  // to no object.
  return pool_->HandleOf<Tween>(
      pool_->CreateCall(&owner, seconds, std::move(callback), ignoreTimeScale));
}

Tween TweenEngine::DelayedCall(float seconds, TweenCallback callback, bool ignoreTimeScale) {
  return pool_->HandleOf<Tween>(
      pool_->CreateCall(nullptr, seconds, std::move(callback), ignoreTimeScale));
}

int TweenEngine::Kill(const Object& target, bool complete) {
  return pool_->KillTarget(target.id(), complete);
}
// For callers that hold only an id, with no need for a live object.
int TweenEngine::Kill(ObjectId target, bool complete) {
  return pool_->KillTarget(target, complete);
}
int TweenEngine::KillAll(bool complete) {
  return pool_->KillAll(complete);
}
bool TweenEngine::IsTweening(const Object& target) const {
  return pool_->IsTweening(target.id());
}
std::size_t TweenEngine::LiveCount() const {
  return pool_->LiveCount();
}

void TweenEngine::Advance(float deltaTime, float unscaledDeltaTime) {
  pool_->Advance(deltaTime, unscaledDeltaTime);
}

// Game time goes first and real time second, the order Advance expects.
void TweenEngine::AdvanceTweens(Engine& engine) {
  pool_->Advance(engine.time().deltaTime(), engine.time().unscaledDeltaTime());
}

namespace tween {

Sequence NewSequence() {
  TweenEngine* engine = TweenEngine::Current();
  if (!engine) {
    tween_detail::ReportMissingEngine("NewSequence");
    // An empty handle is inactive, so settings chained onto the result do nothing.
    return {};
  }
  return engine->NewSequence();
}

Tween DelayedCall(const Object& owner, float seconds, TweenCallback callback,
                  bool ignoreTimeScale) {
  TweenEngine* engine = TweenEngine::Current();
  if (!engine) {
    tween_detail::ReportMissingEngine("DelayedCall");
    return {};
  }
  return engine->DelayedCall(owner, seconds, std::move(callback), ignoreTimeScale);
}

Tween DelayedCall(float seconds, TweenCallback callback, bool ignoreTimeScale) {
  TweenEngine* engine = TweenEngine::Current();
  if (!engine) {
    tween_detail::ReportMissingEngine("DelayedCall");
    return {};
  }
  return engine->DelayedCall(seconds, std::move(callback), ignoreTimeScale);
}

// Without an engine there are no tweens to stop, so this returns 0 and logs nothing, unlike the
// creating functions.
int Kill(const Object& target, bool complete) {
  TweenEngine* engine = TweenEngine::Current();
  return engine ? engine->Kill(target, complete) : 0;
}

int KillAll(bool complete) {
  TweenEngine* engine = TweenEngine::Current();
  return engine ? engine->KillAll(complete) : 0;
}

bool IsTweening(const Object& target) {
  TweenEngine* engine = TweenEngine::Current();
  return engine && engine->IsTweening(target);
}

}  // namespace tween

}  // namespace sb
