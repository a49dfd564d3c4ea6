#include "gameplay/spawn_controller.h"

#include "platform/data/field_codecs.h"

namespace sb {

SB_REGISTER(SpawnModel) {
  t.Field("spawnTransforms", &SpawnModel::spawnTransforms)
      .Field("EnemyParent", &SpawnModel::EnemyParent);
}

SB_REGISTER(SpawnController) {
  t.Field("spawnModel", &SpawnController::spawnModel)
      .Field("maxEnemyAtATime", &SpawnController::maxEnemyAtATime)
      .Field("minimumRadius", &SpawnController::minimumRadius)
      .Field("maximumRadius", &SpawnController::maximumRadius)
      .Field("EnemyHealth", &SpawnController::EnemyHealth)
      .Field("maximumEnemies", &SpawnController::maximumEnemies)
      .Field("currentInstancedEnemies", &SpawnController::currentInstancedEnemies);
}

}  // namespace sb
