#pragma once
// Hit points on an object that the weapons can hurt (a Damageable). Each hit of at least 1
// takes its damage off hitPoints and is reported to every DamageListener (damage.h); the hit
// that brings hitPoints to 0 or below is the holder's death: deathEffect appears at the object
// for deathEffectLifetime seconds, the listeners hear OnHolderDeath, and, with destroyOnDeath,
// the object is destroyed after destroyDelay seconds of game time. A dead holder, or a disabled
// one, takes no more hits. Destroying a holder in any other way (a scene unload, say) is not a
// death and reports nothing.
//
//   hitPoints, destroyOnDeath, destroyDelay, deathEffect, deathEffectLifetime   designer fields
//   OnHit(hit), ApplyDamage(amount)   a hit; the amount alone ("ApplyDamage" handler, int)
//   isDead(), lastHit()

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/kits/weapons/damage.h"

namespace sb {

template <class T>
class TypeBuilder;

class DamageHolder final : public ComponentOf<DamageHolder>, public Damageable {
 public:
  int hitPoints = 100;
  bool destroyOnDeath = true;
  float destroyDelay = 0.0f;
  Ref<GameObject> deathEffect;
  float deathEffectLifetime = 5.0f;

  void OnHit(const HitInfo& hit) override;
  void ApplyDamage(int amount);
  bool isDead() const { return dead_; }
  const HitInfo& lastHit() const { return lastHit_; }

  static void Describe(TypeBuilder<DamageHolder>& t);

 private:
  void Die(const HitInfo& hit);

  HitInfo lastHit_;
  bool dead_ = false;
};

}  // namespace sb
