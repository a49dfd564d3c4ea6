#include "actors/player_controller.h"

namespace sb {

void RecordFields<PlayerGroup>::Describe(RecordBuilder<PlayerGroup>& r) {
  r.Field("duration", &PlayerGroup::duration)
      .Field("playerType", &PlayerGroup::playerType)
      .Field("playerObject", &PlayerGroup::playerObject)
      .Field("OffSet", &PlayerGroup::OffSet);
}

SB_REGISTER(PlayerController) {
  t.Field("playerIndex", &PlayerController::playerIndex)
      .Field("playerType", &PlayerController::playerType)
      .Field("transformationGroups", &PlayerController::transformationGroups)
      .Field("groundSlamParticle", &PlayerController::groundSlamParticle)
      .Field("jumpEndParticle", &PlayerController::jumpEndParticle)
      .Field("playerDeath", &PlayerController::playerDeath)
      .Field("missileFireButton", &PlayerController::missileFireButton)
      .Field("isRoll", &PlayerController::isRoll)
      .Field("rollButton", &PlayerController::rollButton);
}

}  // namespace sb
