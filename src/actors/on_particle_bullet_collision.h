#pragma once
// The damage dealer of an enemy's shots, on a particle system (each particle hit) or on a solid
// projectile (each collision). Whatever it hits gets a copy of hitImpact, raised by 0.05 to 3
// units; a player form takes `damage` through the first of its third-person character, jet
// flight controller or PlayerHealth, on the struck object or a parent. Other objects take none.
// The impacts are left in place: the impact template removes itself.

#include "platform/core/component.h"

namespace sb {

class OnParticleBulletCollision final : public ComponentOf<OnParticleBulletCollision> {
 public:
  int damage = 0;
  Ref<GameObject> hitImpact;

  void OnParticleCollision(GameObject& other) override;
  void OnCollisionEnter(Collision& collision) override;

 private:
  void Hit(GameObject& struck);
};

}  // namespace sb
