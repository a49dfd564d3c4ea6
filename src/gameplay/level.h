#pragma once
// A level's designer data, the component that activates it, and the modes that hold levels.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/transform.h"
#include "vocabulary/player_type.h"

namespace sb {

// The level-complete window's Next plays the mode's following level up to this index, then goes
// back to the menu.
inline constexpr int kLastLevelNextPlays = 5;

class LevelModel : public ComponentOf<LevelModel> {
 public:
  std::string levelObjective;
  Ref<Transform> spawnTransform;  // rewritten at run time with the next form's pose
  std::vector<PlayerType> players;
  int targetEnemyCount = 0;
  int bossEnemyCount = 0;
  int maximumEnemiesAtATime = 2;
  int EnemyHealth = 100;

  int TotalEnemiesCount() const { return targetEnemyCount + bossEnemyCount; }
};

class LevelController : public ComponentOf<LevelController> {
 public:
  Ref<LevelModel> levelModel;

  // Hands the level's limits to the scene's spawner.
  void OnEnable() override;
  void SetSpawnTransform(const Vec3& referencePos, const Vec3& referenceRot);
  Transform* GetSpawnTransform() const;
};

class ModeController;

class ModeModel : public ComponentOf<ModeModel> {
 public:
  std::vector<Ref<LevelController>> levelControllers;  // in level-index order
};

class ModeController : public ComponentOf<ModeController> {
 public:
  Ref<ModeModel> modeModel;

  // Null (and an error line) when the index is outside the mode's levels.
  LevelController* GetLevel(int index) const;
  int GetLevelCount() const;
};

}  // namespace sb
