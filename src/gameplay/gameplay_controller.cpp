#include "gameplay/gameplay_controller.h"

#include "platform/data/field_codecs.h"
#include "platform/data/registry.h"
#include "ui/whoosh.h"

namespace sb {
namespace {

Ref<AudioClip> LiveWhoosh() {
  GameplayController* controller = GameplayController::Instance();
  const GameplayModel* model = controller ? controller->gameplayModel.Get() : nullptr;
  return model ? model->WhooshFX : Ref<AudioClip>();
}

// The actors find the running level through this controller.
[[maybe_unused]] const bool kLevelLinked =
    (LevelLink::SetLookup([]() -> LevelLink* { return GameplayController::Instance(); }), true);

}  // namespace

int GameplayController::EnemiesInLevel() const {
  const LevelController* level = currentLevelController.Get();
  const LevelModel* model = level ? level->levelModel.Get() : nullptr;
  return model ? model->TotalEnemiesCount() : 0;
}

JetView* GameplayController::FlyingView() const {
  const GameplayModel* model = gameplayModel.Get();
  return model ? model->FlyingCamera.Get() : nullptr;
}

void GameplayController::Awake() {
  SetWhooshLookup(WhooshOwner::Gameplay, &LiveWhoosh);
}

SB_REGISTER(GameplayController) {
  using Self = GameplayController;
  t.Field("gameplayModel", &Self::gameplayModel)
      .Field("currentLevelController", &Self::currentLevelController)
      .Field("currentPlayerController", &Self::currentPlayerController)
      .Field("currentBulletSpawn", &Self::currentBulletSpawn)
      .Field("currentPlayer", &Self::currentPlayer)
      .Field("currentModeID", &Self::currentModeID)
      .Field("currentLevelID", &Self::currentLevelID)
      .Field("currentPlayerID", &Self::currentPlayerID)
      .Field("currentTargetKilled", &Self::currentTargetKilled)
      .Field("isTransforming", &Self::isTransforming)
      .Field("isLastEnemy", &Self::isLastEnemy)
      .Field("currentPlayerType", &Self::currentPlayerType)
      .Field("currentHealth", &Self::currentHealth)
      .Field("maxHealth", &Self::maxHealth)
      .Field("isBulletFire", &Self::isBulletFire)
      .Field("isLevelEnd", &Self::isLevelEnd)
      .Field("isFinished", &Self::isFinished)
      .Field("failCause", &Self::failCause)
      .Field("coinsEarned", &Self::coinsEarned)
      .Field("playTime", &Self::playTime)
      .Field("farClipPlane", &Self::farClipPlane)
      .Field("enemyKillTime", &Self::enemyKillTime)
      .Field("isPlayerDead", &Self::isPlayerDead)
      .Handler("StartGame", &Self::StartGame)
      .Handler("Pause", &Self::Pause)
      .Handler("Resume", &Self::Resume)
      .Handler("Next", &Self::Next)
      .Handler("Restart", &Self::Restart)
      .Handler("Home", &Self::Home)
      .Handler("MakeMeARobot", &Self::MakeMeARobot)
      .Handler("MakeMeACar", &Self::MakeMeACar)
      .Handler("MakeMeAJet", &Self::MakeMeAJet)
      .Handler("MakeMeAnAnimal", &Self::MakeMeAnAnimal)
      .Handler("ChangePlayer", static_cast<void (Self::*)()>(&Self::ChangePlayer))
      .Handler("Slam", &Self::Slam)
      .Handler("Fire", static_cast<void (Self::*)(int)>(&Self::Fire))
      .Handler("Fire", static_cast<void (Self::*)(bool)>(&Self::Fire));
}

}  // namespace sb
