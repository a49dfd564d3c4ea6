/*
 * Funnels particle hits and solid collisions into one Hit, which first spawns the impact copy and
 * then looks for a single receiver of the damage.
 */
#include "actors/on_particle_bullet_collision.h"

#include "actors/player_health.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/data/registry.h"
#include "platform/kits/character/third_person_character.h"
#include "platform/kits/jet/jet_flight_controller.h"
#include "platform/physics/physics_types.h"

namespace sb {
namespace {

constexpr float kImpactLowest = 0.05f;
constexpr float kImpactHighest = 3.0f;

}  // namespace

void OnParticleBulletCollision::OnParticleCollision(GameObject& other) {
  Hit(other);
}

void OnParticleBulletCollision::OnCollisionEnter(Collision& collision) {
  // A collision that carries no game object is ignored, with neither impact nor damage.
  if (collision.gameObject) Hit(*collision.gameObject);
}

void OnParticleBulletCollision::Hit(GameObject& struck) {
  // Held by reference: the impact's own hooks run as it is created.
  const Ref<GameObject> target(&struck);
  if (const GameObject* impact = hitImpact.Get()) {
    // The rise is along world up, whatever the struck object's rotation: a target at height 2 with
    // a draw of 1.5 gets its impact at 3.5.
    const float rise = Random::Global().Range(kImpactLowest, kImpactHighest);
    Engine::Current().Instantiate(*impact, struck.transform().position() + Vec3(0.0f, rise, 0.0f),
                                  struck.transform().rotation());
  }
  // Creating the impact may have destroyed the target, so it is looked up again before any damage.
  GameObject* g = target.Get();
  if (!g) return;
  // Each match returns, so an object with several of these components loses health once per hit.
  if (ThirdPersonCharacter* character = g->GetComponentInParent<ThirdPersonCharacter>()) {
    character->TakeDamage(DamageRecord{damage});
    return;
  }
  if (JetFlightController* jet = g->GetComponentInParent<JetFlightController>()) {
    jet->TakeDamage(damage);
    return;
  }
  if (PlayerHealth* health = g->GetComponentInParent<PlayerHealth>()) health->ApplyDamage(damage);
}

SB_REGISTER(OnParticleBulletCollision) {
  t.Field("damage", &OnParticleBulletCollision::damage, "health each hit takes off what it hits")
      .Field("hitImpact", &OnParticleBulletCollision::hitImpact, "copied where a shot hits");
}

}  // namespace sb
