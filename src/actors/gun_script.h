#pragma once
// The gun of a ranged enemy: each Shoot aims MuzzleFlash at the player form (2 units above its
// position), plays the shot sound and fires the emitter, at most FireRate times per second of
// game time. Silent while the player transforms or has no health left; the particles it emits
// do the damage (OnParticleBulletCollision on the emitter's object). GunPlay, when the template
// leaves it empty, is the audio source of the gun's own object.

#include "platform/core/component.h"
#include "platform/core/transform.h"

namespace sb {

class AudioClip;
class AudioSource;
class ParticleSystem;

class GunScript final : public ComponentOf<GunScript> {
 public:
  Ref<ParticleSystem> MuzzleFlash;
  float FireRate = 15.0f;
  float NextTimeToFire = 0.0f;
  Ref<AudioClip> FireSound;
  Ref<AudioSource> GunPlay;
  Vec3 fwd{0.0f};

  void Start() override;
  void Shoot();
};

}  // namespace sb
