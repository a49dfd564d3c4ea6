#pragma once
// The start screen: quality from the device's memory, a 2-second (real time) loading screen,
// then the menu panel unless the consent dialog is up; and its own panel of level cards.
//
//   MainMenuModel                     the screen's designer data
//   MainMenuController::Instance()    the live controller (Singleton)
//   SetQuality, QualityForMemory      memory in MB to quality level 0, 1, 2
//   UpdateCoinUI, RefreshCoinText     the stored balance into the labels
//   Play, BackToMainMenu              to the level cards and back
//   InitializeLevelSelection          cards live up to "UNLOCKED_LEVELS", scroll to them
//   SelectLevel(i), LoadScene         a card: saves "LEVEL_ID", loads build position 1
//   PrivacyPolicy, MoreGames, RateUS  links
//   TaptoPlayScript                   fixes the resolution; LoadMenuScene loads "MainMenu"

#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/singleton.h"
#include "platform/ui/button.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"

namespace sb {

class MainMenuModel final : public ComponentOf<MainMenuModel> {
 public:
  Ref<GameObject> UIMainMenu;
  Ref<GameObject> UILevelSelection;
  Ref<GameObject> UILoadingScreen;
  Ref<GameObject> UIConsent;
  std::vector<Ref<Button>> levelCards;
  Ref<ScrollRect> levelSelectionRect;
  Ref<AudioSource> ButtonClick;
  Ref<AudioClip> WhooshFX;
  Ref<Text> coinText;
};

class MainMenuController final : public Singleton<MainMenuController> {
 public:
  Ref<MainMenuModel> mainMenuModel;

  static constexpr float kLoadingSeconds = 2.0f;
  static constexpr float kLoadDelaySeconds = 0.5f;
  static constexpr float kScrollSeconds = 0.5f;

  void Awake() override;  // also installs the whoosh lookup of the rectangle tweeners
  void OnEnable() override;

  void SetQuality();
  static int QualityForMemory(int megabytes);
  void UpdateCoinUI();
  void RefreshCoinText();  // both coin labels, for bonuses paid outside this screen
  void Play();
  void InitializeLevelSelection();
  void BackToMainMenu();
  void SelectLevel(int index);
  void LoadScene();
  void PrivacyPolicy();
  void MoreGames();
  void RateUS();

 private:
  MainMenuModel* model() const { return mainMenuModel.Get(); }
  void PlayClick() const;
  void CloseLoadingScreen();
};

class TaptoPlayScript final : public ComponentOf<TaptoPlayScript> {
 public:
  void Start() override;
  void LoadMenuScene();
};

}  // namespace sb
