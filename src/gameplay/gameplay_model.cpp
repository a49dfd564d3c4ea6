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
      .Field("UIWarningLevelBoss", &GameplayModel::UIWarningLevelBoss, "carries an audio source")
      .Field("ConvertToRobotButton", &GameplayModel::ConvertToRobotButton)
      .Field("ConvertToCarButton", &GameplayModel::ConvertToCarButton)
      .Field("ConvertToFlyButton", &GameplayModel::ConvertToFlyButton)
      .Field("ConvertToAnimalButton", &GameplayModel::ConvertToAnimalButton)
      .Field("CoinAddObject", &GameplayModel::CoinAddObject)
      .Field("JumpButton", &GameplayModel::JumpButton)
      .Field("MiniMap", &GameplayModel::MiniMap)
      .Field("FadeImage", &GameplayModel::FadeImage)
      .Field("playerHealthFiller", &GameplayModel::playerHealthFiller)
      .Field("ObjectiveText", &GameplayModel::ObjectiveText)
      .Field("CompleteCongratulateText", &GameplayModel::CompleteCongratulateText)
      .Field("CompleteStatsText", &GameplayModel::CompleteStatsText)
      .Field("CompleteCoinsText", &GameplayModel::CompleteCoinsText)
      .Field("FailMessageText", &GameplayModel::FailMessageText)
      .Field("TargetCountText", &GameplayModel::TargetCountText)
      .Field("gameplayUI", &GameplayModel::gameplayUI)
      .Field("lastBulletTemplate", &GameplayModel::lastBulletTemplate)
      .Field("CarCamera", &GameplayModel::CarCamera)
      .Field("CharacterCamera", &GameplayModel::CharacterCamera)
      .Field("FlyingCamera", &GameplayModel::FlyingCamera)
      .Field("TransformationCameraLayers", &GameplayModel::TransformationCameraLayers, "layer mask")
      .Field("ButtonClick", &GameplayModel::ButtonClick)
      .Field("Music", &GameplayModel::Music)
      .Field("SuccessFX", &GameplayModel::SuccessFX)
      .Field("FailureFX", &GameplayModel::FailureFX)
      .Field("TypeWriterFX", &GameplayModel::TypeWriterFX)
      .Field("GroundSlamFX", &GameplayModel::GroundSlamFX)
      .Field("WhooshFX", &GameplayModel::WhooshFX)
      .Field("SuccessVoiceOvers", &GameplayModel::SuccessVoiceOvers)
      .Field("FailVoiceOvers", &GameplayModel::FailVoiceOvers)
      .Field("ObjectiveVoiceOvers", &GameplayModel::ObjectiveVoiceOvers)
      .Field("EnemyKillVoiceOvers", &GameplayModel::EnemyKillVoiceOvers)
      .Field("VoiceOverSource", &GameplayModel::VoiceOverSource)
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
