/*
 * Holds a form's settings and three operations on them: putting the skin on its renderers, looking
 * up how long a transformation lasts, and releasing its weapons after a kill. The skin is
 * reapplied on each enable from playerIndex, so a change of index while the form is shown needs a
 * call to SetPlayerMaterial.
 */
#include "actors/player_controller.h"

#include "platform/data/registry.h"
#include "platform/kits/weapons/missile.h"

namespace sb {

void RecordFields<PlayerGroup>::Describe(RecordBuilder<PlayerGroup>& r) {
  r.Field("duration", &PlayerGroup::duration, "seconds the transformation lasts")
      .Field("playerType", &PlayerGroup::playerType, "the form turned into")
      .Field("playerObject", &PlayerGroup::playerObject, "shown while the transformation plays")
      .Field("OffSet", &PlayerGroup::OffSet);
}

void RecordFields<MaterialGroup>::Describe(RecordBuilder<MaterialGroup>& r) {
  r.Field("mainTexture", &MaterialGroup::mainTexture)
      .Field("metallicTexture", &MaterialGroup::metallicTexture)
      .Field("emissiveTexture", &MaterialGroup::emissiveTexture);
}

void PlayerController::OnEnable() {
  SetPlayerMaterial();
}

void PlayerController::SetPlayerMaterial() {
  // An index outside the list, such as 3 with three groups, leaves the renderers as they are.
  if (playerIndex < 0 || playerIndex >= static_cast<int>(materialGroups.size())) return;
  const MaterialGroup& skin = materialGroups[static_cast<std::size_t>(playerIndex)];
  for (const Ref<MeshRenderer>& ref : playerRenderers) {
    MeshRenderer* renderer = ref.Get();
    if (!renderer) continue;
    // Own copies only: the shared assets stay as other objects show them.
    for (Material* material : renderer->materials()) {
      // Set without a check, unlike the two optional textures below, so an empty main texture is
      // passed on too.
      material->SetTexture("_MainTex", skin.mainTexture);
      // Both go to the same slot, so the emissive one wins when both are set.
      if (skin.metallicTexture.Get()) material->SetTexture("_EmissionMap", skin.metallicTexture);
      if (skin.emissiveTexture.Get()) material->SetTexture("_EmissionMap", skin.emissiveTexture);
    }
  }
}

// The loop does not stop at a match, so a later entry overrides an earlier one: 2 and then 3
// seconds for the same form give 3. A result of 0 can mean a missing entry or one with no
// duration.
float PlayerController::GetTransformationDuration(PlayerType targetPlayerType) const {
  float duration = 0.0f;
  for (const PlayerGroup& group : transformationGroups) {
    if (group.playerType == targetPlayerType) duration = group.duration;
  }
  return duration;
}

// Enemy may be null; the weapons are reset all the same.
void PlayerController::ResetWeaponSystem(GameObject* Enemy) {
  // The tag goes first, so by the time the launchers unlock, a search for the enemy's former tag
  // no longer finds it.
  if (Enemy) Enemy->SetTag("Untagged");
  for (const Ref<Launcher>& ref : Weapons) {
    if (Launcher* launcher = ref.Get()) launcher->Unlock();
  }
  // Takes no launcher, so the call is not tied to this form's Weapons list.
  DetonateHomingMissiles();
}

SB_REGISTER(PlayerController) {
  t.Field("playerIndex", &PlayerController::playerIndex,
          "which robot this form belongs to (0 for the first)")
      .Field("playerType", &PlayerController::playerType, "which form this is")
      .Field("transformationGroups", &PlayerController::transformationGroups,
             "the forms it can turn into, with their transformations")
      .Field("Weapons", &PlayerController::Weapons, "the form's launchers")
      .Field("materialGroups", &PlayerController::materialGroups, "indexed by playerIndex")
      .Field("playerRenderers", &PlayerController::playerRenderers,
             "renderers that take the robot's skin")
      .Field("groundSlamParticle", &PlayerController::groundSlamParticle,
             "shown when the form lands a ground slam")
      .Field("jumpEndParticle", &PlayerController::jumpEndParticle, "shown when a jump lands")
      .Field("playerDeath", &PlayerController::playerDeath, "shown when the form dies")
      .Field("missileFireButton", &PlayerController::missileFireButton,
             "the on-screen missile button, shown with this form")
      .Field("isRoll", &PlayerController::isRoll, "the form can roll")
      .Field("rollButton", &PlayerController::rollButton,
             "the on-screen roll button, shown with this form")
      .Handler("SetPlayerMaterial", &PlayerController::SetPlayerMaterial);
}

}  // namespace sb
