#pragma once
// A shot that flies along its forward at `speed`. Each fixed step it sweeps (a ray, or a sphere
// of `radius`) from where it is to where it will be, so a fast shot never passes through a thin
// target. The first solid collider on hitMask that is not its own or its shooter's stops it: it
// moves to the contact and its WeaponDamage goes off there, so the struck object's Damageable
// gets the hit with the projectile's own position (weapon_damage.h). Unhit, it is removed after
// lifeTime seconds of game time (0 or less: no limit). One without a WeaponDamage gets a default
// one when it wakes. HomingMissile (missile.h) steers one.
//
//   speed, lifeTime, radius, hitMask  designer fields
//   SetShooter(object), shooter()     what it never hits (the launcher sets its shooter)
//   age(), hasHit(), finished()       seconds flown; it struck something; it flies no more

#include <optional>
#include <string>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics_types.h"

namespace sb {

template <class T>
class TypeBuilder;
class WeaponDamage;

class Projectile : public ComponentOf<Projectile> {
 public:
  float speed = 60.0f;
  float lifeTime = 5.0f;
  float radius = 0.0f;
  int hitMask = -1;

  void SetShooter(GameObject* shooter);
  GameObject* shooter() const { return shooter_.Get(); }
  float age() const { return age_; }
  bool hasHit() const { return hasHit_; }
  bool finished() const { return finished_; }

  void Awake() override;
  void FixedUpdate() override;

  template <class T>
  static void DescribeProjectile(TypeBuilder<T>& t);  // the fields, for subclasses too
  static std::string DumpProjectile(const Projectile& p);

 protected:
  // Turns the shot before it moves; false when the shot is done with (it struck another way).
  virtual bool Steer(float /*dt*/) { return true; }
  WeaponDamage* payload() const;
  void Finish() { finished_ = true; }

 private:
  std::optional<RaycastHit> Sweep(const Vec3& from, const Vec3& direction, float distance) const;
  bool Ignores(const Transform& collider) const;

  Ref<GameObject> shooter_;
  Ref<WeaponDamage> payload_;
  float age_ = 0.0f;
  bool hasHit_ = false;
  bool finished_ = false;
};

}  // namespace sb
