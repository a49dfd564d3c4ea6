/*
 * Plays a two-part particle effect from its beginning on every activation and books the removal of
 * its object in the same call.
 */
#include "actors/aerial_explosion.h"

#include "platform/anim/particle_system.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/data/registry.h"

namespace sb {
namespace {

constexpr float kLifeSeconds = 4.0f;

}  // namespace

void AerialExplosion::OnEnable() {
  ParticleSystem* systems[] = {ExplodeVideoParticles.Get(), SparkTrailsParticles.Get()};
  // Clearing has a loop of its own, so leftovers of an earlier activation are gone from both
  // systems before either plays.
  for (ParticleSystem* p : systems)
    if (p) p->Clear();
  for (ParticleSystem* p : systems)
    if (p) p->Play();
  Engine::Current().Destroy(gameObject(), kLifeSeconds);
}

SB_REGISTER(AerialExplosion) {
  t.Field("ExplodeVideoParticles", &AerialExplosion::ExplodeVideoParticles,
          "the fireball particles, restarted each time the object becomes active")
      .Field("SparkTrailsParticles", &AerialExplosion::SparkTrailsParticles,
             "the spark particles, restarted with the fireball");
}

}  // namespace sb
