/*
 * Applies the damage of a shot going off, to the object it struck and to whatever its blast
 * reaches. Trigger is Deliver with nothing struck and no surface. Deliver sets the detonated flag
 * that Disarm also sets, collects the blast's victims through InBlast, sends the hits, places the
 * effect and lastly has its own object destroyed. The registration at the top exposes the fields
 * and the Trigger handler to the engine.
 */
#include "platform/kits/weapons/weapon_damage.h"

#include <algorithm>
#include <vector>

#include "platform/core/engine.h"
#include "platform/data/field_codecs.h"
#include "platform/kits/character/motion_support.h"
#include "platform/kits/weapons/damage.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

namespace sb {
namespace {

std::string DumpWeaponDamage(const WeaponDamage& d) {
  return "damage=" + std::to_string(d.damage) +
         " explosionRadius=" + FormatNumber(d.explosionRadius) +
         " detonated=" + (d.detonated() ? "1" : "0") + " source=" + DumpObject(d.source());
}

// Every Damageable within the radius but the one already struck and the shooter's own, once
// each. Held as references: a hit may destroy what a later one would reach.
std::vector<Ref<Component>> InBlast(const Vec3& center, float radius, LayerMask mask,
                                    const Damageable* skip, const GameObject* shooter) {
  std::vector<Ref<Component>> found;
  for (Collider* c : Physics::OverlapSphere(center, radius, mask, false)) {
    if (shooter && c->transform().IsChildOf(shooter->transform())) continue;
    Damageable* d = FindDamageable(c->gameObject());
    if (!d || d == skip) continue;
    // A Ref needs a Component, so the cast goes sideways from the Damageable interface; one that
    // isn't a Component is left out.
    auto* component = dynamic_cast<Component*>(d);
    if (!component) continue;
    const Ref<Component> ref(component);
    // An object with several colliders turns up once per collider, but is to be hit only once.
    if (std::find(found.begin(), found.end(), ref) == found.end()) found.push_back(ref);
  }
  return found;
}

}  // namespace

SB_REGISTER(WeaponDamage) {
  WeaponDamage::Describe(t);
}

void WeaponDamage::Describe(TypeBuilder<WeaponDamage>& t) {
  t.Field("damage", &WeaponDamage::damage, "health a hit takes off")
      .Field("explosionRadius", &WeaponDamage::explosionRadius,
             "metres around the hit that take damage too; 0 none")
      .Field("explosionMask", &WeaponDamage::explosionMask,
             "layers the explosion reaches, as a bit mask; -1 all")
      .Field("impactEffect", &WeaponDamage::impactEffect, "copied where it goes off")
      .Field("effectLifetime", &WeaponDamage::effectLifetime,
             "seconds the impact effect stays; 0 it removes itself")
      .Handler("Trigger", &WeaponDamage::Trigger)
      .DumpState(&DumpWeaponDamage);
}

void WeaponDamage::Deliver(GameObject* struck, const Vec3& position, const Vec3& normal) {
  if (detonated_) return;
  detonated_ = true;  // first: a hit's handler may set this one off again
  Engine& engine = Engine::Current();
  HitInfo hit;
  hit.position = position;
  hit.normal = normal;
  hit.damage = damage;
  hit.source = source_;
  hit.struck = Ref<GameObject>(struck);

  Damageable* first = struck ? FindDamageable(*struck) : nullptr;
  std::vector<Ref<Component>> blast;
  // The blast is gathered before the first hit goes out, so nothing a hit's handler moves or
  // destroys changes who was in range.
  if (explosionRadius > 0.0f)
    blast = InBlast(position, explosionRadius, static_cast<LayerMask>(explosionMask), first,
                    source_.Get());
  if (first) first->OnHit(hit);
  for (const Ref<Component>& ref : blast) {
    Component* c = ref.Get();
    // An earlier hit in this loop may have destroyed this one.
    if (!c) continue;
    // Position, normal, damage and source stay those of the impact; only the struck object
    // differs.
    HitInfo each = hit;
    each.struck = Ref<GameObject>(&c->gameObject());
    dynamic_cast<Damageable*>(c)->OnHit(each);
  }

  if (GameObject* effect = impactEffect.Get()) {
    // Trigger passes a zero normal, which has no direction to look along, so the effect then takes
    // this object's rotation.
    const Quat facing = glm::length(normal) > 1e-6f ? LookRotation(normal) : transform().rotation();
    GameObject& copy = engine.Instantiate(*effect, position, facing);
    if (effectLifetime > 0.0f) engine.Destroy(copy, effectLifetime);
  }
  engine.Destroy(gameObject());
}

void WeaponDamage::Trigger() {
  Deliver(nullptr, transform().position(), Vec3(0.0f));
}

}  // namespace sb
