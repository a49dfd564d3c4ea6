/*
 * Stops a traffic car while a player collider is in its trigger and lets it drive on afterwards.
 * Entering pauses the WaypointMover and starts a coroutine; leaving only clears isInTrigger, which
 * that coroutine waits on before it resumes the mover. FixedUpdate reads the same flag to decide
 * whether the wheels turn. An asset check reports cars set up without the parts this needs.
 */
#include "actors/traffic_ai.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/data/check_assets.h"
#include "platform/data/field_codecs.h"
#include "platform/data/registry.h"
#include "platform/kits/waypoint_mover/waypoint_mover.h"
#include "platform/physics/collider.h"

namespace sb {
namespace {

constexpr std::size_t kTurnedWheels = 4;
// Applied per fixed step and not scaled by time: 50 steps a second would give 1250 degrees a
// second.
constexpr float kWheelDegreesPerStep = 25.0f;
constexpr float kHoldAfterLeaving = 0.5f;  // game seconds

bool IsPlayer(const Collider& other) {
  return other.gameObject().CompareTag("Player");
}

// A car the designer left without its mover or with too few wheels would stand still or turn
// only some wheels; --check says so before the level is played.
void CheckTrafficCars(const CheckedFile& file, std::vector<std::string>& problems) {
  for (const TrafficAI* car : ComponentsIn<TrafficAI>(file)) {
    const GameObject& object = car->gameObject();
    const std::string where = Where(file, *car);
    // Counts live references, not slots, so a list of four with one left empty is reported as 3.
    const auto set = std::count_if(car->wheels.begin(), car->wheels.end(),
                                   [](const Ref<GameObject>& w) { return w.Alive(); });
    if (set < static_cast<long>(kTurnedWheels))
      problems.push_back(where + ".wheels: " + std::to_string(set) +
                         " wheels set; a traffic car turns four");
    if (!object.GetComponent<WaypointMover>())
      problems.push_back(where + ": no WaypointMover on the car's object; it drives by one");
    bool trigger = false;
    // One trigger among several colliders is enough.
    for (const Collider* c : object.GetComponents<Collider>()) trigger |= c->isTrigger;
    if (!trigger)
      problems.push_back(where +
                         ": no trigger collider on the car's object; the player "
                         "could never stop it");
  }
}

// The comma expression registers the check during static initialisation and yields true only to
// give the constant a value.
[[maybe_unused]] const bool kTrafficCarsCheckAdded = (AddAssetCheck(&CheckTrafficCars), true);

}  // namespace

void TrafficAI::OnTriggerEnter(Collider& other) {
  if (!IsPlayer(other)) return;
  isInTrigger = true;
  if (WaypointMover* mover = gameObject().GetComponent<WaypointMover>()) mover->Pause(0.0f);
  if (waiting_) StopCoroutine(waiting_);
  waiting_ = StartCoroutine(WaitForPlayerToLeave());
}

void TrafficAI::OnTriggerExit(Collider& other) {
  if (IsPlayer(other)) isInTrigger = false;
}

Routine TrafficAI::WaitForPlayerToLeave() {
  auto left = [this] { return !isInTrigger; };
  co_await WaitUntil{left};
  co_await WaitForSeconds{kHoldAfterLeaving};
  // The player may have come back meanwhile.
  co_await WaitUntil{left};
  if (WaypointMover* mover = gameObject().GetComponent<WaypointMover>()) mover->Resume();
}

void TrafficAI::FixedUpdate() {
  if (isInTrigger) return;
  // Wheels past the fourth are left alone, and a shorter list is walked to its end; dead
  // references are skipped.
  const std::size_t count = std::min(wheels.size(), kTurnedWheels);
  for (std::size_t i = 0; i < count; ++i)
    if (GameObject* wheel = wheels[i].Get())
      wheel->transform().Rotate(Vec3(kWheelDegreesPerStep, 0.0f, 0.0f));
}

SB_REGISTER(TrafficAI) {
  t.Field("wheels", &TrafficAI::wheels, "its four wheels, turned as it drives")
      .Field("isInTrigger", &TrafficAI::isInTrigger,
             "state: the player is in its trigger ahead, so it waits");
}

}  // namespace sb
