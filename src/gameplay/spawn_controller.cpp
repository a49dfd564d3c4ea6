/*
 * Feeds enemies into a level around the player's current form. Start launches a routine that,
 * while there is room, takes a marker from GetSpawnPoint and hands it to SpawnAt, which copies a
 * random template from the gameplay model and raises currentInstancedEnemies. That counter is the
 * shared state: the routine compares it with both the at-once limit and the level's total, and
 * nothing in this class lowers it. The level's total must be set before the first delay ends. An
 * asset check covers the placing of the player's starts.
 */
#include "gameplay/spawn_controller.h"

#include <string>

#include "actors/patrol.h"
#include "gameplay/gameplay_controller.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/data/check_assets.h"
#include "platform/data/field_codecs.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

namespace sb {
namespace {

constexpr float kFirstSpawnDelay = 2.0f;  // real seconds
constexpr int kMinSpawnGap = 2;           // whole real seconds between spawns, inclusive
constexpr int kMaxSpawnGap = 4;

// A player's start that is also an enemy marker is where enemies appear once the player has
// walked off it: the starts stand apart from the markers.
void CheckPlayerStarts(const CheckedFile& file, std::vector<std::string>& problems) {
  // The two roles are told apart by structure: an enemy marker is a direct child of an object with
  // a SpawnController and has a Collider. The index in the message is 0-based, so the second start
  // reads spawnTransforms[1].
  for (const SpawnModel* model : ComponentsIn<SpawnModel>(file)) {
    for (std::size_t i = 0; i < model->spawnTransforms.size(); ++i) {
      const Transform* start = model->spawnTransforms[i].Get();
      const Transform* parent = start ? start->parent() : nullptr;
      if (!parent || !parent->gameObject().GetComponent<SpawnController>() ||
          !start->gameObject().GetComponent<Collider>())
        continue;
      problems.push_back(Where(file, *model) + ".spawnTransforms[" + std::to_string(i) +
                         "]: " + start->gameObject().Path() +
                         " is also an enemy marker of the spawner; a player's start must not be");
    }
  }
}

// Adds the check during static initialisation; the comma expression runs the call, then yields
// true for the constant.
[[maybe_unused]] const bool kPlayerStartsCheckAdded = (AddAssetCheck(&CheckPlayerStarts), true);

}  // namespace

SB_REGISTER(SpawnModel) {
  t.Field("spawnTransforms", &SpawnModel::spawnTransforms, "the enemy markers")
      .Field("EnemyParent", &SpawnModel::EnemyParent, "where spawned enemies are placed");
}

SB_REGISTER(SpawnController) {
  t.Field("spawnModel", &SpawnController::spawnModel, "where enemies appear and what holds them")
      .Field("maxEnemyAtATime", &SpawnController::maxEnemyAtATime,
             "enemies alive at once at most; the level sets it")
      .Field("minimumRadius", &SpawnController::minimumRadius,
             "metres; markers nearer the player don't spawn")
      .Field("maximumRadius", &SpawnController::maximumRadius,
             "metres; markers farther from the player don't spawn")
      .Field("EnemyHealth", &SpawnController::EnemyHealth,
             "health of each enemy; the level sets it")
      .Field("maximumEnemies", &SpawnController::maximumEnemies,
             "enemies in the level; the level sets it")
      .Field("currentInstancedEnemies", &SpawnController::currentInstancedEnemies,
             "state: enemies spawned so far");
}

void SpawnController::Start() {
  StartCoroutine(SpawnEnemies());
}

Routine SpawnController::SpawnEnemies() {
  co_await WaitForSecondsRealtime{kFirstSpawnDelay};
  // Lives in the routine's own frame, so it stays valid across the waits, and it reads both fields
  // afresh at every test.
  auto roomForOne = [this] { return currentInstancedEnemies < maxEnemyAtATime; };
  while (currentInstancedEnemies < maximumEnemies) {
    // Tested again because the count can change during the gap that follows the wait below. When
    // no marker qualifies nothing is counted, and the routine tries again after another gap.
    if (currentInstancedEnemies < maxEnemyAtATime) {
      if (Transform* point = GetSpawnPoint()) SpawnAt(*point);
      // The level's whole count is alive together: waiting for a kill would only bring an
      // enemy beyond that count.
      if (currentInstancedEnemies >= maximumEnemies) break;
    }
    co_await WaitUntil{roomForOne};
    // Range leaves out its upper bound for integers, hence the + 1: Range(2, 5) gives 2, 3 or 4.
    const int gap = Random::Global().Range(kMinSpawnGap, kMaxSpawnGap + 1);
    co_await WaitForSecondsRealtime{static_cast<float>(gap)};
  }
}

Transform* SpawnController::GetSpawnPoint() {
  const GameplayController* gameplay = GameplayController::Instance();
  const PlayerController* form = gameplay ? gameplay->currentPlayerController.Get() : nullptr;
  if (!form) return nullptr;
  const Vec3 center = form->transform().position();
  // The query matches colliders, not marker positions, and can return other objects too, so the
  // parent test below picks out the spawner's own markers.
  for (Collider* collider : Physics::OverlapSphere(center, static_cast<float>(maximumRadius))) {
    Transform& marker = collider->transform();
    if (marker.parent() != &transform()) continue;
    // Measured to the marker's own position. With the default radii a marker 8 m away is refused
    // and one 12 m away is taken, which keeps enemies from appearing on top of the player.
    if (glm::distance(marker.position(), center) <= static_cast<float>(minimumRadius)) continue;
    // A disabled collider is out of every later query: the marker is used up.
    collider->SetEnabled(false);
    return &marker;
  }
  return nullptr;
}

Transform* SpawnController::GetRandomSpawnPoint() {
  const SpawnModel* model = spawnModel.Get();
  if (!model || model->spawnTransforms.empty()) {
    Log::Error(gameObject().Path() + ": SpawnController has no spawnTransforms for the player");
    return nullptr;
  }
  const int count = static_cast<int>(model->spawnTransforms.size());
  // May still be null, when the drawn entry is empty.
  return model->spawnTransforms[static_cast<std::size_t>(Random::Global().Range(0, count))].Get();
}

// Each failure returns before the copy is made, so a failed attempt leaves currentInstancedEnemies
// as it was. A missing parent is not a failure.
bool SpawnController::SpawnAt(const Transform& point) {
  const GameplayController* gameplay = GameplayController::Instance();
  const GameplayModel* model = gameplay ? gameplay->gameplayModel.Get() : nullptr;
  if (!model || model->Enemies.empty()) {
    Log::Error(gameObject().Path() + ": no enemy templates (GameplayModel.Enemies) to spawn");
    return false;
  }
  const int count = static_cast<int>(model->Enemies.size());
  const std::size_t pick = static_cast<std::size_t>(Random::Global().Range(0, count));
  const GameObject* enemy = model->Enemies[pick].Get();
  if (!enemy) {
    Log::Error(gameObject().Path() + ": GameplayModel.Enemies[" + std::to_string(pick) +
               "] is missing");
    return false;
  }
  const SpawnModel* spawn = spawnModel.Get();
  Transform* parent = spawn ? spawn->EnemyParent.Get() : nullptr;
  if (!parent && !reportedNoParent_) {
    // Still spawned, at the scene's root, so the level stays playable.
    reportedNoParent_ = true;
    Log::Error(gameObject().Path() + ": SpawnModel.EnemyParent is not set");
  }
  GameObject& copy =
      Engine::Current().Instantiate(*enemy, point.position(), point.rotation(), parent);
  // Found under an inactive parent too (spawns after the level ended).
  if (Patrol* patrol = copy.GetComponentInChildren<Patrol>(true)) patrol->health = EnemyHealth;
  currentInstancedEnemies += 1;
  return true;
}

}  // namespace sb
