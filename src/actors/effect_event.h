#pragma once
// The attack effects of an animated character, called by its clips' events: a spawned effect at
// the attachment point with a short-lived hit sphere (the sphere collider on this object), a
// flying effect, and effect objects of the character that each event shows. Activation hides
// the character's effect objects again. The live one is also reached through Instance().
//
//   ActivateEffect                    "Activate Effect" (error log); a copy of Effect at
//                                     AttachPoint; the hit sphere on for 0.5 real seconds
//   ActivateFlyingEffect              a copy of FlyingEffectTemplate 0.2 above AttachPoint
//   ActivateAdditionalEffect, ActivateCharacterEffect ("Activate character Effect"),
//   ActivateCharacterEffect2          show their objects
//   DisableCollider                   waits 0.0001 game seconds and does nothing else
//
// Spawned copies are not parented and not removed here: effect templates remove themselves
// (TimedDestroy).

#include "platform/core/routine.h"
#include "platform/core/singleton.h"
#include "platform/core/transform.h"

namespace sb {

class EffectEvent final : public Singleton<EffectEvent> {
 public:
  Ref<GameObject> CharacterEffect;
  Ref<Transform> CharacterAttachPoint;
  Ref<GameObject> CharacterEffect2;
  Ref<Transform> CharacterAttachPoint2;
  Ref<GameObject> Effect;
  Ref<Transform> AttachPoint;
  Ref<GameObject> AdditionalEffect;
  Ref<Transform> AdditionalEffectAttachPoint;
  Ref<GameObject> FlyingEffectTemplate;
  Ref<GameObject> Sprint;

  void OnEnable() override;
  void OnDisable() override;

  void ActivateEffect();
  void ActivateFlyingEffect();
  void ActivateAdditionalEffect();
  void ActivateCharacterEffect();
  void ActivateCharacterEffect2();
  Routine DisableSpherecollider();
  Routine DisableCollider();
  void StartDisableCollider();  // the clip event's way to DisableCollider

 private:
  // Hit-sphere switch-offs still to come; a deactivation stops their routines.
  int pendingSphereOffs_ = 0;
};

}  // namespace sb
