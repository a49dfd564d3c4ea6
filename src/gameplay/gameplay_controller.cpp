#include "gameplay/gameplay_controller.h"

#include "ui/whoosh.h"

namespace sb {
namespace {

Ref<AudioClip> LiveWhoosh() {
  GameplayController* controller = GameplayController::Instance();
  const GameplayModel* model = controller ? controller->gameplayModel.Get() : nullptr;
  return model ? model->WhooshFX : Ref<AudioClip>();
}

}  // namespace

void GameplayController::Awake() { SetWhooshLookup(WhooshOwner::Gameplay, &LiveWhoosh); }

SB_REGISTER(GameplayController) {
  t.Field("gameplayModel", &GameplayController::gameplayModel)
      .Field("currentLevelController", &GameplayController::currentLevelController)
      .Field("currentPlayerController", &GameplayController::currentPlayerController)
      .Field("currentBulletSpawn", &GameplayController::currentBulletSpawn)
      .Field("currentPlayer", &GameplayController::currentPlayer)
      .Field("currentModeID", &GameplayController::currentModeID)
      .Field("currentLevelID", &GameplayController::currentLevelID)
      .Field("currentPlayerID", &GameplayController::currentPlayerID)
      .Field("currentTargetKilled", &GameplayController::currentTargetKilled)
      .Field("isTransforming", &GameplayController::isTransforming)
      .Field("isLastEnemy", &GameplayController::isLastEnemy)
      .Field("currentPlayerType", &GameplayController::currentPlayerType)
      .Field("currentHealth", &GameplayController::currentHealth)
      .Field("maxHealth", &GameplayController::maxHealth)
      .Field("isBulletFire", &GameplayController::isBulletFire)
      .Field("isLevelEnd", &GameplayController::isLevelEnd)
      .Field("isFinished", &GameplayController::isFinished)
      .Field("farClipPlane", &GameplayController::farClipPlane)
      .Field("enemyKillTime", &GameplayController::enemyKillTime)
      .Field("isPlayerDead", &GameplayController::isPlayerDead);
}

}  // namespace sb
