#pragma once
// The robot shop: browse the five robots with wrap-around, buy one with coins, or play an owned
// one, which stores it as "selectedRat" and loads the gameplay scene of the chosen mode after
// 1.5 s of game time. Robot n (1-based) is owned when "Vehicle" + n holds 1; robot 1 always is.
//
//   OnEnable, Start, Update           banners and robot 1's state; time scale; the loading bar
//   LeftFun, RightFun                 the previous or next robot
//   BuyButton, SelectVehicle          buy the robot on show; play it
//   BackButton                        back to the selection scene
//   CloseNotEnoughCoins               the close control of the not-enough-coins panel
//   SetLock, SetSpecsAndGUn           the buy or play state; the model on show

#include <memory>
#include <vector>

#include "menus/selection_common.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace sb {

class AsyncOperation;
class GameObject;
class Material;
class Slider;
class Text;
class Texture;

class BusSelection final : public ComponentOf<BusSelection> {
 public:
  std::vector<Ref<GameObject>> buses;
  std::vector<int> prices;
  Ref<GameObject> buyButton;
  Ref<GameObject> playButton;
  Ref<Text> totalEarning;
  Ref<Text> price;
  static inline int vehcileNumber = 1;  // the robot on show, 1-based, process-wide
  std::vector<Ref<Texture>> MyColors;
  Ref<Material> myMaterial;
  int activeObjectIdx = 0;
  Ref<GameObject> vehiclePrice;
  Ref<GameObject> Load_Screen;
  std::shared_ptr<AsyncOperation> async;  // the running load of the gameplay scene
  Ref<Slider> FillBar;
  Ref<GameObject> notEnoughCoins;

  void OnEnable() override;
  void Start() override;
  void Update() override;

  void LeftFun();
  void RightFun();
  void BuyButton();
  void SelectVehicle();
  void BackButton();
  void CloseNotEnoughCoins();
  void SetLock();
  void SetSpecsAndGUn();

 private:
  void ShowRobot();
  Routine WaitThenLoad();
  LoadingBar loadingBar_;
  Routine LoadGameplay();
};

}  // namespace sb
