#pragma once
// The enemy spawner's data: its markers for the first form, the parent of spawned enemies, and
// the limits the active level writes.
//
// SpawnController keeps at most maxEnemyAtATime spawned enemies alive. Its enemy markers are its
// own direct children that carry a collider: a marker is taken when it lies within
// maximumRadius of the current form but farther than minimumRadius, and its collider is then
// switched off, so each marker serves once per run. The spawning routine starts on the spawner's
// first frame and waits in real time (2 s first, then 2 to 4 s after each spawn or kill), so it
// runs on behind the objective screen too.

#include <vector>

#include "platform/core/routine.h"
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

  void Start() override;

  // The first unused marker near the current form, now used up; null when none qualifies.
  Transform* GetSpawnPoint();
  // One of the first-form markers, drawn at random; null when the list is empty.
  Transform* GetRandomSpawnPoint();

 private:
  Routine SpawnEnemies();
  // A copy of a random enemy template at the marker; false when there was nothing to copy.
  bool SpawnAt(const Transform& point);

  bool reportedNoParent_ = false;
};

}  // namespace sb
