#pragma once
// A form object's description: which robot and form it is and the forms it can turn into.

#include <vector>

#include "gameplay/player_type.h"
#include "platform/core/component.h"
#include "platform/core/transform.h"

namespace sb {

// One transformation target of a form.
struct PlayerGroup {
  float duration = 0.0f;  // seconds the transformation lasts
  PlayerType playerType = PlayerType::Robot;
  Ref<GameObject> playerObject;  // shown while the transformation plays
  Vec3 OffSet{0.0f};
};

template <>
struct RecordFields<PlayerGroup> {
  static void Describe(RecordBuilder<PlayerGroup>& r);
};

class PlayerController : public ComponentOf<PlayerController> {
 public:
  int playerIndex = 0;
  PlayerType playerType = PlayerType::Robot;
  std::vector<PlayerGroup> transformationGroups;
  Ref<GameObject> groundSlamParticle;
  Ref<GameObject> jumpEndParticle;
  Ref<GameObject> playerDeath;
  Ref<GameObject> missileFireButton;
  bool isRoll = false;
  Ref<GameObject> rollButton;
};

}  // namespace sb
