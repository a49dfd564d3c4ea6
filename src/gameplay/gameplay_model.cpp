#include "gameplay/gameplay_model.h"

namespace sb {

void GameplayModel::RebuildPlayers() {
  players.clear();
  for (const Ref<PlayerController>& entry : playersList)
    if (const PlayerController* p = entry.Get()) players[p->playerType].push_back(entry);
}

SB_REGISTER(GameplayModel) {
  t.Field("UILevelComplete", &GameplayModel::UILevelComplete)
      .Field("UILevelFail", &GameplayModel::UILevelFail)
      .Field("UIObjective", &GameplayModel::UIObjective)
      .Field("UIPause", &GameplayModel::UIPause)
      .Field("UIWarningLevelBoss", &GameplayModel::UIWarningLevelBoss)
      .Field("CoinAddObject", &GameplayModel::CoinAddObject)
      .Field("JumpButton", &GameplayModel::JumpButton)
      .Field("lastBulletTemplate", &GameplayModel::lastBulletTemplate)
      .Field("TransformationCameraLayers", &GameplayModel::TransformationCameraLayers)
      .Field("CongratulationStrings", &GameplayModel::CongratulationStrings)
      .Field("CharacterObjects", &GameplayModel::CharacterObjects)
      .Field("CarObjects", &GameplayModel::CarObjects)
      .Field("FlyingObjects", &GameplayModel::FlyingObjects)
      .Field("Enemies", &GameplayModel::Enemies)
      .Field("DancingRobots", &GameplayModel::DancingRobots)
      .Field("playersList", &GameplayModel::playersList)
      .Field("modes", &GameplayModel::modes);
}

}  // namespace sb
