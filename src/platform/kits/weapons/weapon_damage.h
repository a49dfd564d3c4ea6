#pragma once
// What a projectile or missile does when it goes off: the damage component. Deliver is its
// impact (the projectile on the same object calls it); Trigger sets it off where it is (see
// DetonateHomingMissiles in missile.h). It goes off once:
//   1. the struck object's Damageable (on it or an ancestor) gets the hit, at `position`;
//   2. with an explosionRadius, every other Damageable whose collider is within it (on
//      explosionMask) gets the same hit, once each;
//   3. a copy of impactEffect appears at `position`, facing along the surface normal, and is
//      removed after effectLifetime seconds of game time (0: it removes itself);
//   4. its object is destroyed at the end of the frame.
//
//   damage, explosionRadius, explosionMask, impactEffect, effectLifetime     designer fields
//   SetSource(shooter), source()      who the hits are from (the launcher sets it)
//   Deliver(struck, position, normal), Trigger()    going off ("Trigger" is also a handler)
//   Disarm(), detonated()             never going off; it has gone off (or was disarmed)

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace sb {

template <class T>
class TypeBuilder;

class WeaponDamage final : public ComponentOf<WeaponDamage> {
 public:
  int damage = 100;
  float explosionRadius = 0.0f;
  int explosionMask = -1;
  Ref<GameObject> impactEffect;
  float effectLifetime = 3.0f;

  void SetSource(GameObject* shooter) { source_ = Ref<GameObject>(shooter); }
  GameObject* source() const { return source_.Get(); }

  void Deliver(GameObject* struck, const Vec3& position, const Vec3& normal);
  void Trigger();
  void Disarm() { detonated_ = true; }  // it will not go off (its shot struck another way)
  bool detonated() const { return detonated_; }

  static void Describe(TypeBuilder<WeaponDamage>& t);

 private:
  Ref<GameObject> source_;
  bool detonated_ = false;
};

}  // namespace sb
