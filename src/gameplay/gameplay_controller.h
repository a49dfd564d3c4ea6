#pragma once
// The scene-wide controller of a level run: its state, shared by every form and read by the
// enemies, the spawner and the user interface.

#include "actors/player_controller.h"
#include "gameplay/gameplay_model.h"
#include "platform/core/singleton.h"

namespace sb {

class GameplayController : public Singleton<GameplayController> {
 public:
  Ref<GameplayModel> gameplayModel;
  Ref<LevelController> currentLevelController;
  Ref<PlayerController> currentPlayerController;
  Ref<Transform> currentBulletSpawn;
  int currentPlayer = -1;
  int currentModeID = 0;
  int currentLevelID = 0;
  int currentPlayerID = 0;
  int currentTargetKilled = 0;
  bool isTransforming = false;
  bool isLastEnemy = false;
  PlayerType currentPlayerType = PlayerType::Robot;
  int currentHealth = 100;
  int maxHealth = 100;
  bool isBulletFire = false;
  bool isLevelEnd = false;
  bool isFinished = false;
  float farClipPlane = 100.0f;
  float enemyKillTime = 0.0f;
  bool isPlayerDead = false;

  // Hands the scene's whoosh to the rectangle tweeners.
  void Awake() override;
};

}  // namespace sb
