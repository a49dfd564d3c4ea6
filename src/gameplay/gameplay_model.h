#pragma once
// The gameplay scene's designer data, and the map of its form objects built at set-up.

#include <map>
#include <string>
#include <vector>

#include "actors/player_controller.h"
#include "gameplay/level.h"
#include "gameplay/player_type.h"

namespace sb {

class GameplayModel : public ComponentOf<GameplayModel> {
 public:
  Ref<GameObject> UILevelComplete;
  Ref<GameObject> UILevelFail;
  Ref<GameObject> UIObjective;
  Ref<GameObject> UIPause;
  Ref<GameObject> UIWarningLevelBoss;
  Ref<GameObject> CoinAddObject;
  Ref<GameObject> JumpButton;
  Ref<GameObject> lastBulletTemplate;
  int TransformationCameraLayers = -1;  // layer mask
  std::vector<std::string> CongratulationStrings;
  std::vector<Ref<GameObject>> CharacterObjects;
  std::vector<Ref<GameObject>> CarObjects;
  std::vector<Ref<GameObject>> FlyingObjects;
  std::vector<Ref<GameObject>> Enemies;
  std::vector<Ref<GameObject>> DancingRobots;
  std::vector<Ref<PlayerController>> playersList;
  std::map<PlayerType, std::vector<Ref<PlayerController>>> players;  // built at set-up
  std::vector<Ref<ModeController>> modes;

  // Each list keeps the array order of its forms.
  void RebuildPlayers();
};

}  // namespace sb
