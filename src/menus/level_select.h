#pragma once
// The level lists of the selection scene: unlocks, level and free-mode choice, back buttons,
// the coin label and the background load of the robot shop.
//
// A level button is interactable when its position in its list is at most the mode's unlock
// index ("LevelTransportUnlocked", "LevelShootingUnlocked"); the unlock passes only ever enable
// buttons. Choosing a level writes it as "Selected Level", shows the loading screen and, 0.01 s
// of game time later, requests an interstitial and starts loading "BusSelection".
//
//   Awake, OnEnable, Start, Update     time scale 1; banners; the unlock passes; the loading bar
//   LevelStatus, LevelShootingStatus, DisableAllButtons, ShowCoins   the entry passes
//   PlayLevel, PlayLevelShooting, PlayLevelFreeMod, PlayMy           choosing and loading
//   BackBtn, BackBtn2, GameQuit                                      leaving

#include <memory>
#include <vector>

#include "menus/selection_common.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace sb {

class AsyncOperation;
class Button;
class GameObject;
class Slider;
class Text;

class LevelSelect final : public ComponentOf<LevelSelect> {
 public:
  Ref<GameObject> Load_Screen;
  Ref<GameObject> ModeslectionScreen;
  Ref<GameObject> TransportScreen;
  Ref<GameObject> ShootingScreen;
  Ref<Text> coins;
  std::vector<Ref<Button>> LevelTransportButtons;
  std::vector<Ref<Button>> LevelShootingButtons;
  std::shared_ptr<AsyncOperation> async;  // the running load of the robot shop
  Ref<Slider> FillBar;
  int number = 1;

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;

  void LevelStatus();
  void LevelShootingStatus();
  void DisableAllButtons();
  void ShowCoins();

  void PlayLevel(int level);
  void PlayLevelShooting(int level);
  void PlayLevelFreeMod();
  void PlayMy();

  void BackBtn();
  void BackBtn2();
  void GameQuit();

 private:
  Routine WaitThenLoad();
  LoadingBar loadingBar_;
};

}  // namespace sb
