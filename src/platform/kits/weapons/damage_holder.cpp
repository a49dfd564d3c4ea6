/*
 * Takes damage off hitPoints and turns the hit that empties them into a death. ApplyDamage wraps a
 * bare amount in a HitInfo and passes it to OnHit, which updates the holder's state, then tells
 * the listeners, and calls Die last. A listener may destroy the holder, so both reporting loops
 * test a Ref to it before each call.
 */
#include "platform/kits/weapons/damage_holder.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/data/field_codecs.h"

namespace sb {
namespace {

std::string DumpDamageHolder(const DamageHolder& h) {
  return "hitPoints=" + std::to_string(h.hitPoints) + " isDead=" + (h.isDead() ? "1" : "0") +
         " lastDamage=" + std::to_string(h.lastHit().damage);
}

}  // namespace

SB_REGISTER(DamageHolder) {
  DamageHolder::Describe(t);
}

void DamageHolder::Describe(TypeBuilder<DamageHolder>& t) {
  t.Field("hitPoints", &DamageHolder::hitPoints, "damage it takes before it dies")
      .Field("destroyOnDeath", &DamageHolder::destroyOnDeath, "removes the object when it dies")
      .Field("destroyDelay", &DamageHolder::destroyDelay, "game seconds from death to removal")
      .Field("deathEffect", &DamageHolder::deathEffect, "copied where it dies")
      .Field("deathEffectLifetime", &DamageHolder::deathEffectLifetime,
             "seconds the death effect stays")
      .Handler("ApplyDamage", &DamageHolder::ApplyDamage)
      .DumpState(&DumpDamageHolder);
}

void DamageHolder::ApplyDamage(int amount) {
  HitInfo hit;
  hit.position = transform().position();
  hit.damage = amount;
  OnHit(hit);
}

void DamageHolder::OnHit(const HitInfo& hit) {
  if (dead_ || hit.damage < 1 || !isActiveAndEnabled()) return;
  // Stored before the reports, so a listener that asks lastHit() gets this hit.
  lastHit_ = hit;
  // Widened: a huge hit must not wrap around. Points stop at 0.
  hitPoints =
      static_cast<int>(std::max<long long>(0, static_cast<long long>(hitPoints) - hit.damage));
  // With 30 points left, a hit of 50 gives max(0, -20) = 0 and is fatal.
  const bool fatal = hitPoints <= 0;
  if (fatal) dead_ = true;  // before the reports: a listener may hit it again
  const Ref<DamageHolder> self(this);
  ForEachDamageListener([&](DamageListener& l) {
    if (self.Alive()) l.OnHolderHit(*this, hit);
  });
  // Die waits until the OnHolderHit loop is through, so the hit is reported before the death.
  if (fatal && self.Alive()) Die(hit);
}

void DamageHolder::Die(const HitInfo& hit) {
  Engine& engine = Engine::Current();
  // The effect is spawned ahead of the death reports, while the holder's transform is sure to
  // exist.
  if (const GameObject* effect = deathEffect.Get()) {
    GameObject& copy = engine.Instantiate(*effect, transform().position(), transform().rotation());
    if (deathEffectLifetime > 0.0f) engine.Destroy(copy, deathEffectLifetime);
  }
  const Ref<DamageHolder> self(this);
  ForEachDamageListener([&](DamageListener& l) {
    if (self.Alive()) l.OnHolderDeath(*this, hit);
  });
  if (destroyOnDeath && self.Alive()) engine.Destroy(gameObject(), destroyDelay);
}

}  // namespace sb
