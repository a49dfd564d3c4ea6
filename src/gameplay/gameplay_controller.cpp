/*
 * Connects the level controller to the rest of the program: it registers the controller's fields
 * and handlers by name, and gives other code two ways to reach the running level. The level link
 * is set during static initialization, before a controller need exist, while the whoosh lookup is
 * set in Awake. Both resolve the controller through Instance() at the moment they are called, so
 * they follow the one now running. The small getters walk from the controller to its models and
 * return 0 or null when a step is missing.
 */
#include "gameplay/gameplay_controller.h"

#include "platform/data/field_codecs.h"
#include "platform/data/registry.h"
#include "ui/whoosh.h"

namespace sb {
namespace {

// Looks the clip up afresh at each call, so no clip from an earlier controller is held on to.
// Without a controller or model the result is an empty Ref.
Ref<AudioClip> LiveWhoosh() {
  GameplayController* controller = GameplayController::Instance();
  const GameplayModel* model = controller ? controller->gameplayModel.Get() : nullptr;
  return model ? model->WhooshFX : Ref<AudioClip>();
}

// The actors find the running level through this controller.
[[maybe_unused]] const bool kLevelLinked =
    (LevelLink::SetLookup([]() -> LevelLink* { return GameplayController::Instance(); }), true);

}  // namespace

// Gives the same total that OnEnemyDeath compares the kills with, or 0 while no level is set.
int GameplayController::EnemiesInLevel() const {
  const LevelController* level = currentLevelController.Get();
  const LevelModel* model = level ? level->levelModel.Get() : nullptr;
  return model ? model->TotalEnemiesCount() : 0;
}

JetView* GameplayController::FlyingView() const {
  const GameplayModel* model = gameplayModel.Get();
  return model ? model->FlyingCamera.Get() : nullptr;
}

// Hands over the function and not the clip, so a WhooshFX assigned or changed after Awake is still
// picked up.
void GameplayController::Awake() {
  SetWhooshLookup(WhooshOwner::Gameplay, &LiveWhoosh);
}

// The strings are the names the data layer knows these members by, so a C++ member can be renamed
// freely as long as its string stays the same. Fire is registered twice under one name, and the
// casts choose the int and the bool overload; ChangePlayer needs its cast to choose the overload
// without a parameter.
SB_REGISTER(GameplayController) {
  using Self = GameplayController;
  // Descriptions that begin with "state:" mark values that change as the run goes on; the others
  // describe what the scene supplies. playStartTime and the private members are not registered.
  t.Field("gameplayModel", &Self::gameplayModel,
          "the scene's gameplay data: modes, forms, windows and sounds")
      .Field("currentLevelController", &Self::currentLevelController,
             "state: the level being played")
      .Field("currentPlayerController", &Self::currentPlayerController,
             "state: the form being played")
      .Field("currentBulletSpawn", &Self::currentBulletSpawn, "where the player's shots start")
      .Field("currentPlayer", &Self::currentPlayer, "state: index of the form in play, -1 none")
      .Field("currentModeID", &Self::currentModeID, "state: the mode, from \"MODE_ID\"")
      .Field("currentLevelID", &Self::currentLevelID,
             "state: the level index, from \"Selected Level\"")
      .Field("currentPlayerID", &Self::currentPlayerID, "state: the robot, from \"PLAYER_ID\"")
      .Field("currentTargetKilled", &Self::currentTargetKilled, "state: enemies destroyed so far")
      .Field("isTransforming", &Self::isTransforming, "state: true during a transformation")
      .Field("isLastEnemy", &Self::isLastEnemy, "state: true once one enemy is left")
      .Field("currentPlayerType", &Self::currentPlayerType, "state: the form in play")
      .Field("currentHealth", &Self::currentHealth, "state: the player's health")
      .Field("maxHealth", &Self::maxHealth, "the player's health at the start of a level")
      .Field("isBulletFire", &Self::isBulletFire, "state: the fire button is held")
      .Field("isLevelEnd", &Self::isLevelEnd, "state: true once the level is complete or failed")
      .Field("isFinished", &Self::isFinished, "state: true once every enemy is destroyed")
      .Field("failCause", &Self::failCause, "state: why the level failed, named in the fail window")
      .Field("coinsEarned", &Self::coinsEarned, "state: coins earned in this run")
      .Field("playTime", &Self::playTime, "state: seconds played, for the end window")
      .Field("farClipPlane", &Self::farClipPlane,
             "state: camera draw distance, from the device's memory")
      .Field("enemyKillTime", &Self::enemyKillTime, "state: game time of the last kill")
      .Field("isPlayerDead", &Self::isPlayerDead, "state: true once the player is destroyed")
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
