/*
 * Connects a level's designer data to the running scene. When a level is enabled it pushes its
 * enemy limits and enemy health into the spawner, and its spawn transform serves as a rewritable
 * slot for a pose. Modes hand out their levels by 0-based index.
 */
#include "gameplay/level.h"

#include "gameplay/spawn_controller.h"
#include "platform/core/log.h"
#include "platform/data/field_codecs.h"

namespace sb {

// With 10 targets and 1 boss the spawner gets maximumEnemies 11. This has to happen before the
// spawner's first delay ends: its loop stops at once if maximumEnemies is still 0.
void LevelController::OnEnable() {
  const LevelModel* model = levelModel.Get();
  SpawnController* spawner = SpawnController::Instance();
  if (!model || !spawner) return;
  spawner->maxEnemyAtATime = model->maximumEnemiesAtATime;
  spawner->maximumEnemies = model->TotalEnemiesCount();
  spawner->EnemyHealth = model->EnemyHealth;
}

// Moves the referenced transform itself, so the pose the designer placed is overwritten. Does
// nothing when the level has no model or no transform.
void LevelController::SetSpawnTransform(const Vec3& referencePos, const Vec3& referenceRot) {
  Transform* spawn = GetSpawnTransform();
  if (!spawn) return;
  spawn->SetPosition(referencePos);
  spawn->SetEulerAngles(referenceRot);
}

Transform* LevelController::GetSpawnTransform() const {
  const LevelModel* model = levelModel.Get();
  return model ? model->spawnTransform.Get() : nullptr;
}

LevelController* ModeController::GetLevel(int index) const {
  const ModeModel* model = modeModel.Get();
  if (!model || index < 0 || index >= static_cast<int>(model->levelControllers.size())) {
    Log::Error("Level " + std::to_string(index) + " is not in mode " + gameObject().name());
    return nullptr;
  }
  // An index in range can still give null: the list entry itself may be empty, and that case logs
  // nothing.
  return model->levelControllers[index].Get();
}

int ModeController::GetLevelCount() const {
  const ModeModel* model = modeModel.Get();
  return model ? static_cast<int>(model->levelControllers.size()) : 0;
}

SB_REGISTER(LevelModel) {
  t.Field("levelObjective", &LevelModel::levelObjective, "the objective text the level opens with")
      .Field("spawnTransform", &LevelModel::spawnTransform,
             "rewritten at run time with the next form's pose")
      .Field("players", &LevelModel::players, "the forms the player may take in this level")
      .Field("targetEnemyCount", &LevelModel::targetEnemyCount,
             "enemies to kill to finish the level")
      .Field("bossEnemyCount", &LevelModel::bossEnemyCount,
             "bosses among them, besides the target count")
      .Field("maximumEnemiesAtATime", &LevelModel::maximumEnemiesAtATime,
             "enemies alive at once at most")
      .Field("EnemyHealth", &LevelModel::EnemyHealth, "health each enemy starts with");
}

SB_REGISTER(LevelController) {
  t.Field("levelModel", &LevelController::levelModel, "the level's data");
}
SB_REGISTER(ModeModel) {
  t.Field("levelControllers", &ModeModel::levelControllers, "in level-index order");
}
SB_REGISTER(ModeController) {
  t.Field("modeModel", &ModeController::modeModel, "the mode's levels");
}

}  // namespace sb
