/*
 * Binds the gameplay scene's designer data to named fields and derives one lookup from it. The
 * registration ties string names to members, which is how references to windows, cameras, sounds,
 * controls and enemy templates can be filled from data instead of code. RebuildPlayers then
 * regroups the flat playersList by player type into the players map, so it has to run after that
 * list is filled, and again whenever the list or an entry's type changes. The rest is plain
 * storage for other classes, such as the spawner, which takes its templates from Enemies.
 */
#include "gameplay/gameplay_model.h"

namespace sb {

// Regroups playersList by each controller's playerType. For entries of types A, B, A in that
// order, the map ends with two keys: A holding the first and third entries, B holding the second.
// Entries are appended as they are met, which is what keeps the array order within a list. A type
// with no controller gets no key, so a lookup has to allow for a missing one; reading with
// operator[] would add an empty list.
void GameplayModel::RebuildPlayers() {
  // Emptied first, so a second call replaces the groups; without this each controller would be
  // listed twice.
  players.clear();
  // Empty references are skipped because the type is read through the pointer. The map stores the
  // reference itself, not the raw pointer, and an entry listed twice in playersList is also listed
  // twice here.
  for (const Ref<PlayerController>& entry : playersList)
    if (const PlayerController* p = entry.Get()) players[p->playerType].push_back(entry);
}

// players is the one member left out: it is derived from playersList, so registering it would give
// the same facts two sources. A new designer field needs a line here as well as its declaration in
// the class.
SB_REGISTER(GameplayModel) {
  t.Field("UILevelComplete", &GameplayModel::UILevelComplete, "the level-complete window")
      .Field("UILevelFail", &GameplayModel::UILevelFail, "the level-failed window")
      .Field("UIObjective", &GameplayModel::UIObjective,
             "the objective panel shown as the level opens")
      .Field("UIPause", &GameplayModel::UIPause, "the pause window")
      .Field("UIWarningLevelBoss", &GameplayModel::UIWarningLevelBoss,
             "the boss warning; carries an audio source")
      .Field("ConvertToRobotButton", &GameplayModel::ConvertToRobotButton,
             "the button that turns the player into the robot")
      .Field("ConvertToCarButton", &GameplayModel::ConvertToCarButton,
             "the button that turns the player into the car")
      .Field("ConvertToFlyButton", &GameplayModel::ConvertToFlyButton,
             "the button that turns the player into the jet")
      .Field("ConvertToAnimalButton", &GameplayModel::ConvertToAnimalButton,
             "the button that turns the player into the animal")
      .Field("CoinAddObject", &GameplayModel::CoinAddObject, "shown when coins are added")
      .Field("JumpButton", &GameplayModel::JumpButton, "the on-screen jump button")
      .Field("MiniMap", &GameplayModel::MiniMap, "the minimap that follows the player")
      .Field("FadeImage", &GameplayModel::FadeImage, "the screen fade between forms and levels")
      .Field("playerHealthFiller", &GameplayModel::playerHealthFiller,
             "the health bar's filled image")
      .Field("ObjectiveText", &GameplayModel::ObjectiveText, "the objective's text")
      .Field("CompleteCongratulateText", &GameplayModel::CompleteCongratulateText,
             "the congratulation on the complete window")
      .Field("CompleteStatsText", &GameplayModel::CompleteStatsText, "kills and time of the run")
      .Field("CompleteCoinsText", &GameplayModel::CompleteCoinsText,
             "the coins the run earned, \"+1030\"")
      .Field("FailMessageText", &GameplayModel::FailMessageText, "the cause of the failure")
      .Field("TargetCountText", &GameplayModel::TargetCountText, "targets killed of those to kill")
      .Field("gameplayUI", &GameplayModel::gameplayUI,
             "the in-level controls and display, faded as a whole")
      .Field("lastBulletTemplate", &GameplayModel::lastBulletTemplate,
             "the last bullet's slow-motion scene, copied for the final kill")
      .Field("CarCamera", &GameplayModel::CarCamera, "the camera rig of the car")
      .Field("CharacterCamera", &GameplayModel::CharacterCamera,
             "the camera of the robot and the animal")
      .Field("FlyingCamera", &GameplayModel::FlyingCamera, "the camera of the jet")
      .Field("TransformationCameraLayers", &GameplayModel::TransformationCameraLayers,
             "layer mask of the camera that films a transformation")
      .Field("ButtonClick", &GameplayModel::ButtonClick, "plays a click for buttons")
      .Field("Music", &GameplayModel::Music, "the level music")
      .Field("SuccessFX", &GameplayModel::SuccessFX, "plays when the level is won")
      .Field("FailureFX", &GameplayModel::FailureFX, "plays when the level is lost")
      .Field("TypeWriterFX", &GameplayModel::TypeWriterFX, "plays as the objective types out")
      .Field("GroundSlamFX", &GameplayModel::GroundSlamFX, "plays on a ground slam")
      .Field("WhooshFX", &GameplayModel::WhooshFX, "the sound of a transformation")
      .Field("SuccessVoiceOvers", &GameplayModel::SuccessVoiceOvers,
             "one is said, at random, when the level is won")
      .Field("FailVoiceOvers", &GameplayModel::FailVoiceOvers,
             "one is said, at random, when the level is lost")
      .Field("ObjectiveVoiceOvers", &GameplayModel::ObjectiveVoiceOvers,
             "one is said, at random, with the objective")
      .Field("EnemyKillVoiceOvers", &GameplayModel::EnemyKillVoiceOvers,
             "one is said, at random, on a kill")
      .Field("VoiceOverSource", &GameplayModel::VoiceOverSource, "plays the voice-overs")
      .Field("CongratulationStrings", &GameplayModel::CongratulationStrings,
             "one is shown, at random, on the complete window")
      .Field("CharacterObjects", &GameplayModel::CharacterObjects,
             "controls shown while the player is the robot or the animal")
      .Field("CarObjects", &GameplayModel::CarObjects, "controls shown while the player is the car")
      .Field("FlyingObjects", &GameplayModel::FlyingObjects,
             "controls shown while the player is the jet")
      .Field("Enemies", &GameplayModel::Enemies, "the enemy templates the spawner copies")
      .Field("DancingRobots", &GameplayModel::DancingRobots,
             "one of them, at random, dances on the complete window")
      .Field("playersList", &GameplayModel::playersList, "every form's player controller")
      .Field("modes", &GameplayModel::modes, "the modes and their levels, by mode index");
}

}  // namespace sb
