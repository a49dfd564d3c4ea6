#include "actors/player_controller.h"

#include "platform/data/registry.h"
#include "platform/kits/missile.h"

namespace sb {

void RecordFields<PlayerGroup>::Describe(RecordBuilder<PlayerGroup>& r) {
  r.Field("duration", &PlayerGroup::duration, "seconds the transformation lasts")
      .Field("playerType", &PlayerGroup::playerType)
      .Field("playerObject", &PlayerGroup::playerObject, "shown while the transformation plays")
      .Field("OffSet", &PlayerGroup::OffSet);
}

void RecordFields<MaterialGroup>::Describe(RecordBuilder<MaterialGroup>& r) {
  r.Field("mainTexture", &MaterialGroup::mainTexture)
      .Field("metallicTexture", &MaterialGroup::metallicTexture)
      .Field("emissiveTexture", &MaterialGroup::emissiveTexture);
}

void PlayerController::OnEnable() { SetPlayerMaterial(); }

void PlayerController::SetPlayerMaterial() {
  if (playerIndex < 0 || playerIndex >= static_cast<int>(materialGroups.size())) return;
  const MaterialGroup& skin = materialGroups[static_cast<std::size_t>(playerIndex)];
  for (const Ref<MeshRenderer>& ref : playerRenderers) {
    MeshRenderer* renderer = ref.Get();
    if (!renderer) continue;
    // Own copies only: the shared assets stay as other objects show them.
    for (Material* material : renderer->materials()) {
      material->SetTexture("_MainTex", skin.mainTexture);
      // Both go to the same slot, so the emissive one wins when both are set.
      if (skin.metallicTexture.Get()) material->SetTexture("_EmissionMap", skin.metallicTexture);
      if (skin.emissiveTexture.Get()) material->SetTexture("_EmissionMap", skin.emissiveTexture);
    }
  }
}

float PlayerController::GetTransformationDuration(PlayerType targetPlayerType) const {
  float duration = 0.0f;
  for (const PlayerGroup& group : transformationGroups) {
    if (group.playerType == targetPlayerType) duration = group.duration;
  }
  return duration;
}

void PlayerController::ResetWeaponSystem(GameObject* Enemy) {
  if (Enemy) Enemy->SetTag("Untagged");
  for (const Ref<Launcher>& ref : Weapons) {
    if (Launcher* launcher = ref.Get()) launcher->Unlock();
  }
  DetonateHomingMissiles();
}

SB_REGISTER(PlayerController) {
  t.Field("playerIndex", &PlayerController::playerIndex)
      .Field("playerType", &PlayerController::playerType)
      .Field("transformationGroups", &PlayerController::transformationGroups)
      .Field("Weapons", &PlayerController::Weapons)
      .Field("materialGroups", &PlayerController::materialGroups, "indexed by playerIndex")
      .Field("playerRenderers", &PlayerController::playerRenderers)
      .Field("groundSlamParticle", &PlayerController::groundSlamParticle)
      .Field("jumpEndParticle", &PlayerController::jumpEndParticle)
      .Field("playerDeath", &PlayerController::playerDeath)
      .Field("missileFireButton", &PlayerController::missileFireButton)
      .Field("isRoll", &PlayerController::isRoll)
      .Field("rollButton", &PlayerController::rollButton)
      .Handler("SetPlayerMaterial", &PlayerController::SetPlayerMaterial);
}

}  // namespace sb
