#pragma once
// The game's main menu: the coin balance, the one-time welcome bonus, play, the exit dialog
// behind the back key (Android only) and the outbound links.
//
//   mainMenu                          the last created menu (process-wide; use only while its
//                                     scene is loaded)
//   ExitDialog, coins, welcomeBonus, menuScreen   designer fields
//   PlayBtn, Exit, YesExit            play (build position 2), open the exit dialog, quit
//   WelcomeBonusOff, WelcomeRoutine   collect the welcome bonus: 1000 coins 3 s (real) later
//   ShowCoins                         the stored balance into `coins`
//   MoreFunBtn, RateUsLink, PrivacyPolicy   links
//   closedemo::CloseDemo              quits

#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/ui/text.h"

namespace sb {

class MainMenu final : public ComponentOf<MainMenu> {
 public:
  static inline Ref<MainMenu> mainMenu;
  Ref<GameObject> ExitDialog;
  Ref<Text> coins;
  Ref<GameObject> welcomeBonus;
  Ref<GameObject> menuScreen;

  static constexpr int kWelcomeBonusCoins = 1000;
  static constexpr float kWelcomeDelaySeconds = 3.0f;

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDisable() override { welcomePending_ = false; }  // its routine stops with the object

  void PlayBtn();
  void Exit();
  void YesExit();
  void WelcomeBonusOff();
  void ShowCoins();
  void MoreFunBtn();
  void RateUsLink();
  void PrivacyPolicy();

  Routine WelcomeRoutine();
  bool welcomePending() const { return welcomePending_; }

 private:
  bool welcomePending_ = false;  // a collect is under way; a second press must not pay twice
};

class closedemo final : public ComponentOf<closedemo> {
 public:
  void CloseDemo();
};

}  // namespace sb
