/*
 * Turns clip events into visible effects and, for the attack effect, a short hit window. Two
 * events copy a template into the world; three switch on objects the character already has, which
 * OnEnable hides again. ActivateEffect enables the sphere collider and counts one pending
 * switch-off, which the DisableSpherecollider routine takes back when it closes the window.
 * OnDisable relies on that count to close the window itself when the object is deactivated in
 * between.
 */
#include "actors/effect_event.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/data/check_assets.h"
#include "platform/data/field_codecs.h"
#include "platform/data/registry.h"
#include "platform/physics/colliders.h"

namespace sb {
namespace {

constexpr float kHitSphereSeconds = 0.5f;  // real time
constexpr float kFlyingEffectRise = 0.2f;
constexpr float kDisableColliderWait = 0.0001f;  // game time

void Hide(const Ref<GameObject>& object) {
  if (GameObject* o = object.Get()) o->SetActive(false);
}
void SpawnAt(const GameObject& original, const Vec3& position) {
  // The copy takes the template's own rotation, not that of the attach point. It is then switched
  // on explicitly, so the template itself may be kept inactive.
  GameObject& copy =
      Engine::Current().Instantiate(original, position, original.transform().rotation());
  copy.SetActive(true);
}

// Without a sphere collider an attack would spawn its effect but never hit anything.
void CheckEffectEvents(const CheckedFile& file, std::vector<std::string>& problems) {
  for (const EffectEvent* e : ComponentsIn<EffectEvent>(file)) {
    const std::string where = Where(file, *e);
    if (e->Effect.Get() && !e->gameObject().GetComponent<SphereCollider>())
      problems.push_back(where +
                         ".Effect: set, but no SphereCollider on its object for the "
                         "attack's hit sphere");
    // Without an attach point both spawning methods fall back to this object's position, so this
    // reports an effect in a doubtful place, not one that fails to appear.
    if ((e->Effect.Get() || e->FlyingEffectTemplate.Get()) && !e->AttachPoint.Get())
      problems.push_back(where + ".AttachPoint: none; the effects need a place to appear");
  }
}

[[maybe_unused]] const bool kEffectEventsCheckAdded = (AddAssetCheck(&CheckEffectEvents), true);

}  // namespace

// Sprint is left as it is; nothing in this class switches it.
void EffectEvent::OnEnable() {
  Hide(AdditionalEffect);
  Hide(CharacterEffect);
  Hide(CharacterEffect2);
}

void EffectEvent::OnDisable() {
  // Deactivation stops the routines that would switch the hit sphere off; without this the
  // sphere would come back on with the character and stay on.
  if (pendingSphereOffs_ > 0 && !gameObject().activeInHierarchy()) {
    // The stopped routines will not count down any more, so the count is cleared here. If only the
    // component was disabled and the object is still active, count and sphere are left to the
    // routines.
    pendingSphereOffs_ = 0;
    if (SphereCollider* sphere = gameObject().GetComponent<SphereCollider>())
      sphere->SetEnabled(false);
  }
}

void EffectEvent::ActivateEffect() {
  Log::Error("Activate Effect");
  const GameObject* effect = Effect.Get();
  // With no Effect the method ends here, so the hit sphere is not switched on either.
  if (!effect) return;
  const Transform* point = AttachPoint.Get();
  SpawnAt(*effect, point ? point->position() : transform().position());
  if (SphereCollider* sphere = gameObject().GetComponent<SphereCollider>())
    sphere->SetEnabled(true);
  // Raised even when there is no sphere, because the routine started next lowers it by one in
  // either case.
  ++pendingSphereOffs_;
  StartCoroutine(DisableSpherecollider());
}

Routine EffectEvent::DisableSpherecollider() {
  // Real time keeps the hit window equally long in slow motion.
  co_await WaitForSecondsRealtime{kHitSphereSeconds};
  // The guard keeps the count from going below zero, as this public routine can also be started
  // without ActivateEffect.
  if (pendingSphereOffs_ > 0) --pendingSphereOffs_;
  if (SphereCollider* sphere = gameObject().GetComponent<SphereCollider>())
    sphere->SetEnabled(false);
}

void EffectEvent::ActivateFlyingEffect() {
  const GameObject* effect = FlyingEffectTemplate.Get();
  if (!effect) return;
  const Transform* point = AttachPoint.Get();
  const Vec3 base = point ? point->position() : transform().position();
  // The rise is along the world's y axis: a point at height 1.5 puts the copy at 1.7, whichever
  // way the character is turned.
  SpawnAt(*effect, base + Vec3(0.0f, kFlyingEffectRise, 0.0f));
}

void EffectEvent::ActivateAdditionalEffect() {
  // Showing an object that is already shown does not restart it here; this class hides it only in
  // OnEnable.
  SetActive(AdditionalEffect, true);
}

void EffectEvent::ActivateCharacterEffect() {
  Log::Error("Activate character Effect");
  SetActive(CharacterEffect, true);
}

void EffectEvent::ActivateCharacterEffect2() {
  SetActive(CharacterEffect2, true);
}

Routine EffectEvent::DisableCollider() {
  co_await WaitForSeconds{kDisableColliderWait};
}

void EffectEvent::StartDisableCollider() {
  StartCoroutine(DisableCollider());
}

SB_REGISTER(EffectEvent) {
  t.Field("CharacterEffect", &EffectEvent::CharacterEffect, "shown by ActivateCharacterEffect")
      .Field("CharacterAttachPoint", &EffectEvent::CharacterAttachPoint,
             "where the character effect shows")
      .Field("CharacterEffect2", &EffectEvent::CharacterEffect2,
             "a second character effect, at CharacterAttachPoint2")
      .Field("CharacterAttachPoint2", &EffectEvent::CharacterAttachPoint2,
             "where the second character effect shows")
      .Field("Effect", &EffectEvent::Effect, "copied at AttachPoint by ActivateEffect")
      .Field("AttachPoint", &EffectEvent::AttachPoint, "where the effect appears")
      .Field("AdditionalEffect", &EffectEvent::AdditionalEffect,
             "shown by ActivateAdditionalEffect")
      .Field("AdditionalEffectAttachPoint", &EffectEvent::AdditionalEffectAttachPoint,
             "where the additional effect shows")
      .Field("FlyingEffectTemplate", &EffectEvent::FlyingEffectTemplate,
             "copied above AttachPoint by ActivateFlyingEffect")
      .Field("Sprint", &EffectEvent::Sprint, "the sprint effect, switched on while sprinting")
      .Handler("ActivateEffect", &EffectEvent::ActivateEffect)
      .Handler("ActivateFlyingEffect", &EffectEvent::ActivateFlyingEffect)
      .Handler("ActivateAdditionalEffect", &EffectEvent::ActivateAdditionalEffect)
      .Handler("ActivateCharacterEffect", &EffectEvent::ActivateCharacterEffect)
      .Handler("ActivateCharacterEffect2", &EffectEvent::ActivateCharacterEffect2)
      .Handler("DisableCollider", &EffectEvent::StartDisableCollider);
}

}  // namespace sb
