/*
 * Moves a shot one fixed step at a time: it ages, steers, sweeps the path ahead, and then either
 * delivers its payload at the contact or moves the full distance. finished_ is set once and never
 * cleared here, so a spent shot stays still even if its object lives on for a while.
 */
#include "platform/kits/weapons/projectile.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/kits/weapons/projectile_fields.h"
#include "platform/kits/weapons/weapon_damage.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

namespace sb {

SB_REGISTER(Projectile) {
  Projectile::DescribeProjectile(t);
  t.DumpState(&Projectile::DumpProjectile);
}

std::string Projectile::DumpProjectile(const Projectile& p) {
  return "speed=" + FormatNumber(p.speed) + " lifeTime=" + FormatNumber(p.lifeTime) +
         " age=" + FormatNumber(p.age_) + " hasHit=" + (p.hasHit_ ? "1" : "0") +
         " shooter=" + DumpObject(p.shooter());
}

// Works before or after Awake: with no payload yet only the shooter is stored, and Awake passes it
// on.
void Projectile::SetShooter(GameObject* shooter) {
  shooter_ = Ref<GameObject>(shooter);
  if (WeaponDamage* d = payload()) d->SetSource(shooter);
}

WeaponDamage* Projectile::payload() const {
  return payload_.Get();
}

void Projectile::Awake() {
  // Found afresh: a copy's reference would still name the original's.
  WeaponDamage* d = gameObject().GetComponent<WeaponDamage>();
  if (!d) d = &gameObject().AddComponent<WeaponDamage>();
  payload_ = Ref<WeaponDamage>(d);
  d->SetSource(shooter_.Get());
}

void Projectile::FixedUpdate() {
  WeaponDamage* damage = payload();
  // The payload can go off or vanish by other means, DetonateHomingMissiles for one, and that ends
  // the flight too.
  if (finished_ || !damage || damage->detonated()) {
    finished_ = true;
    return;
  }
  const float dt = GameTime().fixedDeltaTime();
  age_ += dt;
  // finished_ is tested as well because Steer may call Finish and still return true.
  if (!Steer(dt) || finished_) {
    finished_ = true;
    return;
  }

  Transform& t = transform();
  const Vec3 from = t.position();
  const Vec3 direction = t.forward();
  // A negative speed counts as 0. At speed 60 and a step of 0.02 s the sweep covers 1.2 metres.
  const float distance = std::max(speed, 0.0f) * dt;
  if (const auto hit = Sweep(from, direction, distance)) {
    const Vec3 at = from + direction * hit->distance;
    t.SetPosition(at);
    // Both flags are set before Deliver, so code run by the hit already finds the shot spent.
    finished_ = true;
    hasHit_ = true;
    damage->Deliver(&hit->collider->gameObject(), at, hit->normal);
    return;
  }
  t.SetPosition(from + direction * distance);
  // Reached only when nothing was struck, so a hit in the last step still counts. The slack
  // absorbs rounding in the summed steps, which could otherwise cost one step more.
  if (lifeTime > 0.0f && age_ >= lifeTime - 1e-5f) {
    finished_ = true;
    Engine::Current().Destroy(gameObject());
  }
}

std::optional<RaycastHit> Projectile::Sweep(const Vec3& from, const Vec3& direction,
                                            float distance) const {
  // Written as a negation so that a NaN distance is turned away too.
  if (!(distance > 0.0f)) return std::nullopt;
  const auto mask = static_cast<LayerMask>(hitMask);
  // Each pass starts just inside the collider it skipped, which casts then pass over.
  float travelled = 0.0f;
  for (int pass = 0; pass < 8 && travelled < distance; ++pass) {
    const Vec3 start = from + direction * travelled;
    const float left = distance - travelled;
    auto hit = radius > 0.0f ? Physics::SphereCast(start, radius, direction, left, mask, false)
                             : Physics::Raycast(start, direction, left, mask, false);
    if (!hit || !hit->collider) return std::nullopt;
    if (!Ignores(hit->collider->transform())) {
      // Makes the distance count from `from` again. In a 1.2 metre step with an ignored collider
      // at 0.3, the next cast starts at 0.32, and a hit 0.5 further on is returned as 0.82.
      hit->distance += travelled;
      return hit;
    }
    travelled += hit->distance + 0.02f;
  }
  return std::nullopt;
}

bool Projectile::Ignores(const Transform& collider) const {
  if (collider.IsChildOf(transform())) return true;
  // Once the shooter is destroyed, only the shot's own colliders are skipped.
  const GameObject* s = shooter_.Get();
  return s && collider.IsChildOf(s->transform());
}

}  // namespace sb
