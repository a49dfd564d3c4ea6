#pragma once
// A projectile that homes in on a target: each fixed step it turns towards the target's aim
// point (weapon_aim.h) by at most turnRate degrees per second, after homingDelay seconds of
// straight flight. Once the target is destroyed or deactivated it flies straight on.
//
// While the target's Damageable wants an immediate strike (damage.h), the missile does not fly
// there: at its next step the target gets the hit at once, at the target's position raised by
// strikeHeight, and the missile deactivates itself without going off (then it is removed).
//
//   turnRate, homingDelay, strikeHeight, and the Projectile fields    designer fields
//   SetTarget(object), target()       the launcher sets its locked target
//   DetonateHomingMissiles()          sets off the WeaponDamage of every homing missile in
//                                     flight in the loaded scenes, where each is; the count

#include "platform/kits/weapons/projectile.h"

namespace sb {

class HomingMissile final : public ComponentOf<HomingMissile, Projectile> {
 public:
  float turnRate = 180.0f;
  float homingDelay = 0.0f;
  float strikeHeight = 2.5f;

  void SetTarget(GameObject* target) { target_ = Ref<GameObject>(target); }
  GameObject* target() const { return target_.Get(); }

  static void Describe(TypeBuilder<HomingMissile>& t);

 protected:
  bool Steer(float dt) override;

 private:
  void StrikeAtOnce(GameObject& target);

  Ref<GameObject> target_;
};

int DetonateHomingMissiles();

}  // namespace sb
