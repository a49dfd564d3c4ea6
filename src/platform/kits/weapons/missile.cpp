/*
 * Turns a projectile towards its target by overriding Steer, which Projectile::FixedUpdate calls
 * before it moves the shot. Steer returns true to let the flight go on and false once StrikeAtOnce
 * has dealt the hit itself. DetonateHomingMissiles works from outside, through the payloads of the
 * missiles it finds.
 */
#include "platform/kits/weapons/missile.h"

#include <vector>

#include "platform/core/engine.h"
#include "platform/kits/weapons/damage.h"
#include "platform/kits/weapons/projectile_fields.h"
#include "platform/kits/weapons/weapon_aim.h"
#include "platform/kits/weapons/weapon_damage.h"

namespace sb {
namespace {

std::string DumpMissile(const HomingMissile& m) {
  return Projectile::DumpProjectile(m) + " target=" + DumpObject(m.target());
}

}  // namespace

SB_REGISTER(HomingMissile) {
  HomingMissile::Describe(t);
}

void HomingMissile::Describe(TypeBuilder<HomingMissile>& t) {
  Projectile::DescribeProjectile(t);
  t.Field("turnRate", &HomingMissile::turnRate, "degrees a second it turns towards its target")
      .Field("homingDelay", &HomingMissile::homingDelay, "seconds it flies straight before homing")
      .Field("strikeHeight", &HomingMissile::strikeHeight, "metres above the target it aims at")
      .DumpState(&DumpMissile);
}

bool HomingMissile::Steer(float dt) {
  GameObject* target = target_.Get();
  if (target && !target->activeInHierarchy()) {
    // Forgotten for good: a target that is switched on again later is not picked up again.
    target_.Reset();
    target = nullptr;
  }
  if (!target) return true;
  // Asked before the homingDelay test, so the delay does not hold back an immediate strike.
  if (const Damageable* d = FindDamageable(*target); d && d->WantsImmediateStrike()) {
    StrikeAtOnce(*target);
    return false;
  }
  if (age() < homingDelay) return true;
  const Vec3 toTarget = AimPoint(*target) - transform().position();
  // With turnRate 180 and a step of 0.02 s the missile turns at most 3.6 degrees, then moves along
  // its new forward in the same step.
  transform().SetRotation(TurnTowards(transform().rotation(), toTarget, turnRate * dt));
  return true;
}

void HomingMissile::StrikeAtOnce(GameObject& target) {
  // Spent before the hit: the hit's handlers may set off every missile still in flight.
  Finish();
  WeaponDamage* damage = payload();
  // The hit is dealt by hand below, so the payload must not go off as well.
  if (damage) damage->Disarm();
  HitInfo hit;
  hit.position = target.transform().position() + Vec3(0.0f, strikeHeight, 0.0f);
  hit.damage = damage ? damage->damage : 0;
  hit.source = Ref<GameObject>(shooter());
  hit.struck = Ref<GameObject>(&target);
  if (Damageable* d = FindDamageable(target)) d->OnHit(hit);
  gameObject().SetActive(false);
  Engine::Current().Destroy(gameObject());
}

int DetonateHomingMissiles() {
  // Gathered first: going off destroys things and may spawn effects.
  std::vector<Ref<WeaponDamage>> armed;
  Engine::Current().scenes().ForEachObject(false, [&](GameObject& o) {
    if (o.GetComponent<HomingMissile>())
      if (auto* d = o.GetComponent<WeaponDamage>(); d && !d->detonated()) armed.emplace_back(d);
    return true;
  });
  int count = 0;
  for (const Ref<WeaponDamage>& ref : armed)
    if (WeaponDamage* d = ref.Get(); d && !d->detonated()) {
      d->Trigger();
      ++count;
    }
  return count;
}

}  // namespace sb
