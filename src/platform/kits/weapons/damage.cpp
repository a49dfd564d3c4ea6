/*
 * Delivers hits to the nearest Damageable at or above an object, and lets a caller visit the
 * scene's active damage listeners.
 */
#include "platform/kits/weapons/damage.h"

#include <vector>

#include "platform/core/engine.h"

namespace sb {

Damageable* FindDamageable(const GameObject& object) {
  return object.GetComponentInParent<Damageable>();
}

bool SendHit(const GameObject& object, const HitInfo& hit) {
  Damageable* target = FindDamageable(object);
  if (!target) return false;
  // True reports delivery; what the target does with the hit stays its own affair.
  target->OnHit(hit);
  return true;
}

void ForEachDamageListener(const std::function<void(DamageListener&)>& visit) {
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) return;
  // Gathered first: a listener may create or destroy objects while it hears the report.
  std::vector<Ref<Component>> found;
  engine->scenes().ForEachObject(false, [&](GameObject& o) {
    for (const auto& c : o.components())
      if (dynamic_cast<DamageListener*>(c.get()) && c->isActiveAndEnabled())
        found.emplace_back(c.get());
    return true;
  });
  // The references are resolved again because an earlier visit may have destroyed a later
  // listener.
  for (const Ref<Component>& ref : found)
    if (Component* c = ref.Get()) visit(*dynamic_cast<DamageListener*>(c));
}

}  // namespace sb
