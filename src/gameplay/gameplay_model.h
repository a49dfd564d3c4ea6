#pragma once
// The gameplay scene's designer data, and the map of its form objects built at set-up.

#include <map>
#include <string>
#include <vector>

#include "actors/player_controller.h"
#include "gameplay/level.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/kits/character/third_person_camera.h"
#include "platform/kits/jet/jet_view.h"
#include "platform/kits/minimap/minimap.h"
#include "platform/kits/vehicle/vehicle_camera_rig.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "vocabulary/player_type.h"

namespace sb {

class GameplayModel : public ComponentOf<GameplayModel> {
 public:
  Ref<GameObject> UILevelComplete;
  Ref<GameObject> UILevelFail;
  Ref<GameObject> UIObjective;
  Ref<GameObject> UIPause;
  Ref<GameObject> UIWarningLevelBoss;  // carries an audio source
  Ref<Button> ConvertToRobotButton;
  Ref<Button> ConvertToCarButton;
  Ref<Button> ConvertToFlyButton;
  Ref<Button> ConvertToAnimalButton;
  Ref<GameObject> CoinAddObject;
  Ref<GameObject> JumpButton;
  Ref<Minimap> MiniMap;
  Ref<CanvasGroup> FadeImage;
  Ref<Image> playerHealthFiller;
  Ref<Text> ObjectiveText;
  Ref<Text> CompleteCongratulateText;
  Ref<Text> CompleteStatsText;  // kills and time of the run
  Ref<Text> CompleteCoinsText;  // the coins the run earned, "+1030"
  Ref<Text> FailMessageText;    // the cause of the failure
  Ref<Text> TargetCountText;
  // Its alpha goes to 0 while a conversion the player asked for is under way.
  Ref<CanvasGroup> gameplayUI;
  Ref<GameObject> lastBulletTemplate;
  // The camera itself is searched for among this rig's children.
  Ref<VehicleCameraRig> CarCamera;
  // Serves both robot and animal forms.
  Ref<ThirdPersonCamera> CharacterCamera;
  Ref<JetView> FlyingCamera;
  // The default of -1 has every bit set and so includes all layers.
  int TransformationCameraLayers = -1;  // layer mask
  Ref<AudioSource> ButtonClick;
  Ref<AudioSource> Music;
  Ref<AudioSource> SuccessFX;
  Ref<AudioSource> FailureFX;
  Ref<AudioSource> TypeWriterFX;
  Ref<AudioSource> GroundSlamFX;
  Ref<AudioClip> WhooshFX;
  std::vector<Ref<AudioClip>> SuccessVoiceOvers;
  std::vector<Ref<AudioClip>> FailVoiceOvers;
  std::vector<Ref<AudioClip>> ObjectiveVoiceOvers;
  std::vector<Ref<AudioClip>> EnemyKillVoiceOvers;
  Ref<AudioSource> VoiceOverSource;
  std::vector<std::string> CongratulationStrings;
  std::vector<Ref<GameObject>> CharacterObjects;
  std::vector<Ref<GameObject>> CarObjects;
  std::vector<Ref<GameObject>> FlyingObjects;
  // Templates to copy from, picked at random for each spawn.
  std::vector<Ref<GameObject>> Enemies;
  std::vector<Ref<GameObject>> DancingRobots;
  // Several forms may share one type; playerIndex tells them apart.
  std::vector<Ref<PlayerController>> playersList;
  std::map<PlayerType, std::vector<Ref<PlayerController>>> players;  // built at set-up
  std::vector<Ref<ModeController>> modes;

  // Each list keeps the array order of its forms.
  void RebuildPlayers();
};

}  // namespace sb
