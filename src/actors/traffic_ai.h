#pragma once
// A traffic car on a waypoint path (its WaypointMover): it holds still while a "Player" collider
// is inside its trigger and drives on half a second of game time after the player has last left
// it. Its first four wheels turn while it drives. Colliders with other tags never stop it.
//
//   wheels, isInTrigger               fields (isInTrigger is the car's state, shown in dumps)

#include <vector>

#include "platform/core/component.h"
#include "platform/core/routine.h"

namespace sb {

class TrafficAI final : public ComponentOf<TrafficAI> {
 public:
  TrafficAI() = default;
  // A copy waits for nothing of the original's.
  TrafficAI(const TrafficAI& other)
      : ComponentOf(other), wheels(other.wheels), isInTrigger(other.isInTrigger) {}

  std::vector<Ref<GameObject>> wheels;
  bool isInTrigger = false;

  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  void FixedUpdate() override;

 private:
  Routine WaitForPlayerToLeave();
  // The wait of the latest entry; a new entry replaces it, so that a player who comes back
  // within the half second still gets the full half second after leaving again.
  RoutineHandle waiting_;
};

}  // namespace sb
