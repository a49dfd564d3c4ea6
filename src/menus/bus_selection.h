#pragma once
// The robot shop: browse the five robots with wrap-around, buy one with coins, or play an owned
// one, which stores it as "selectedRat" and loads the gameplay scene of the chosen mode after
// 1.5 s of game time. Robot n (1-based) is owned when "Vehicle" + n holds 1; robot 1 always is.
// Each robot shows its name and three ratings from `profiles`. With a confirmation panel set,
// Buy asks first ("Buy Comet for 1500 coins?") and Yes buys; a purchase plays a short reward:
// a flash on the robot's card, the model's scale pop and a sound, on game time.
//
//   OnEnable, Start, Update           banners and robot 1's state; time scale; the loading bar
//   LeftFun, RightFun                 the previous or next robot
//   BuyButton                         buy the robot on show, after the question if there is one
//   ConfirmPurchase, CancelPurchase   the question's Yes (buys) and No (nothing spent)
//   SelectVehicle                     play the robot on show
//   BackButton                        back to the selection scene
//   CloseNotEnoughCoins               the close control of the not-enough-coins panel
//   SetLock, SetSpecsAndGUn           the buy or play state and the card; the model on show

#include <memory>
#include <string>
#include <vector>

#include "menus/selection_common.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/data/field_codecs.h"

namespace sb {

class AsyncOperation;
class AudioSource;
class GameObject;
class Image;
class Material;
class Sprite;
class Slider;
class Text;
class Texture;

// What the shop's card says of one robot. The ratings run from 1 to kMaxRating.
struct RobotProfile {
  static constexpr int kMaxRating = 10;
  std::string name;
  int speed = 5;
  int armour = 5;
  int firePower = 5;
};

template <>
struct RecordFields<RobotProfile> {
  static void Describe(RecordBuilder<RobotProfile>& r);
};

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

  // The robot's card, the purchase question and the reward: all optional.
  std::vector<RobotProfile> profiles;
  std::vector<Ref<Sprite>> portraits;
  Ref<Image> robotPortrait;
  Ref<Text> robotName;
  Ref<Text> robotNumber;
  Ref<Image> speedBar;
  Ref<Image> armourBar;
  Ref<Image> firePowerBar;
  Ref<Text> speedValue;
  Ref<Text> armourValue;
  Ref<Text> firePowerValue;
  Ref<Text> ownedLabel;
  Ref<Text> notEnoughMessage;
  Ref<GameObject> confirmPurchase;
  Ref<Text> confirmMessage;
  Ref<GameObject> confirmDefault;  // where the menu focus starts in the question
  Ref<Image> rewardFlash;
  Ref<AudioSource> rewardSound;

  void OnEnable() override;
  void Start() override;
  void Update() override;

  void LeftFun();
  void RightFun();
  void BuyButton();
  void ConfirmPurchase();
  void CancelPurchase();
  void SelectVehicle();
  void BackButton();
  void CloseNotEnoughCoins();
  void SetLock();
  void SetSpecsAndGUn();

 private:
  void ShowRobot();
  void ShowCard();
  // Why robot n can't be bought now, or empty when it can.
  std::string Refusal(int n) const;
  void Refuse(const std::string& why);
  void Purchase(int n);
  void PlayReward(int n);
  std::string NameOf(int n) const;
  Routine WaitThenLoad();
  LoadingBar loadingBar_;
  void LoadGameplay();
};

}  // namespace sb
