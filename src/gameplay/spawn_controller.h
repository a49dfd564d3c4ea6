#pragma once
// The enemy spawner's data: its markers for the first form, the parent of spawned enemies, and
// the limits the active level writes.

#include <vector>

#include "platform/core/singleton.h"

namespace sb {

class SpawnModel : public ComponentOf<SpawnModel> {
 public:
  std::vector<Ref<Transform>> spawnTransforms;
  Ref<Transform> EnemyParent;
};

class SpawnController : public Singleton<SpawnController> {
 public:
  Ref<SpawnModel> spawnModel;
  int maxEnemyAtATime = 2;
  int minimumRadius = 8;
  int maximumRadius = 20;
  int EnemyHealth = 0;
  int maximumEnemies = 0;
  int currentInstancedEnemies = 0;
};

}  // namespace sb
