#pragma once
// How the weapons reach what they hit, and who hears about it, without knowing the game.
// Both are interfaces that components derive from next to their ComponentOf base; the kit
// finds them on objects by type, so nothing has to register or be wired in the scene.
//
//   HitInfo                           one hit: where, how much, from whom, what was struck
//   Damageable                        takes hits (the game's enemies, DamageHolder)
//   DamageListener                    scene-wide: hears every DamageHolder's hits and death
//                                     (the game's gameplay controller)
//   FindDamageable(object)            the Damageable on object or its nearest ancestor
//   SendHit(object, hit)              a hit to that Damageable; false when there is none
//   ForEachDamageListener(fn)         the listeners on active, enabled components

#include <functional>

#include "platform/core/game_object.h"

namespace sb {

class DamageHolder;

struct HitInfo {
  Vec3 position{0.0f};  // the projectile's own position at impact
  Vec3 normal{0.0f};    // of the struck surface, when known
  int damage = 0;
  Ref<GameObject> source;  // the shooter, when known
  Ref<GameObject> struck;  // the object whose collider was hit, when there was one
};

class Damageable {
 public:
  virtual void OnHit(const HitInfo& hit) = 0;
  // While this says so, a homing missile aimed at this strikes it at once from wherever the
  // missile is, instead of flying there (the game finishes its last enemy that way).
  virtual bool WantsImmediateStrike() const { return false; }

 protected:
  ~Damageable() = default;
};

class DamageListener {
 public:
  virtual void OnHolderHit(DamageHolder& holder, const HitInfo& hit) = 0;
  // After the holder's last hit was reported through OnHolderHit.
  virtual void OnHolderDeath(DamageHolder& holder, const HitInfo& hit) = 0;

 protected:
  ~DamageListener() = default;
};

Damageable* FindDamageable(const GameObject& object);
bool SendHit(const GameObject& object, const HitInfo& hit);
void ForEachDamageListener(const std::function<void(DamageListener&)>& visit);

}  // namespace sb
