// The level's flow: set-up, the objective, pause, the two endings and the buttons that leave.

#include <algorithm>
#include <string>

#include "gameplay/gameplay_controller.h"
#include "gameplay/spawn_controller.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/input/cursor.h"
#include "platform/input/input.h"
#include "platform/input/ui_navigator.h"
#include "platform/render/camera.h"
#include "platform/services/services.h"
#include "platform/store/preference_store.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/ui_tweens.h"
#include "services/ads_utility.h"
#include "ui/type_writer.h"
#include "vocabulary/design_event.h"
#include "vocabulary/pref_keys.h"

namespace sb {
namespace {

// Runs a level from scene load to its end window. OnEnable reads the saved mode, level and robot,
// spawns the first form through ChangePlayer and leaves time almost stopped behind the objective
// panel until StartGame lets it run. Update then turns input into fire, conversions, Slam calls
// and pauses. LevelComplete and LevelFail share isLevelEnd, so the first of them to run decides
// the ending, and after a delay both meet in LevelEndManager, which stops time again. Next passes
// its level on through the preference store, where OnEnable reads it after the scene has loaded
// again.
constexpr float kMemoryToFarClip = 0.065f;
constexpr float kStoppedTimeScale = 0.0001f;
constexpr float kObjectiveLetterSeconds = 0.07f;
constexpr int kNormalBannerPlacement = 0;
constexpr int kRectangleBannerPlacement = 1;
constexpr int kEndWindowAdPlacement = 2;
constexpr int kPauseAdPlacement = 3;
constexpr int kCompletionCoins = 1000;
constexpr float kCelebrationSeconds = 5.0f;
constexpr float kFailWindowDelay = 2.0f;
constexpr float kButtonHiddenSeconds = 2.0f;
constexpr float kCompletionFadeSeconds = 1.0f;

void Play(const Ref<AudioSource>& source) {
  if (AudioSource* s = source.Get()) s->Play();
}

// Deactivates an object now and brings it back after real seconds, unless the scene went.
void HideFor(GameplayController& owner, const Ref<GameObject>& object, float seconds) {
  GameObject* o = object.Get();
  if (!o) return;
  o->SetActive(false);
  tween::DelayedCall(owner, seconds, [object] { SetActive(object, true); });
}

PreferenceStore& Store() {
  return Services::prefs();
}

// Level IDs count from 0 while the names in the design events count from 1, so ID 0 is reported as
// level "1".
std::string LevelNumber(int levelID) {
  return std::to_string(levelID + 1);
}

// The robot shop writes "PLAYER_ID" with "selectedRat"; a save from before it did holds only
// the robot's number, which then picks the forms (the number counts from 1, the index from 0).
int SavedPlayerId(const PreferenceStore& store) {
  if (store.HasKey(pref_keys::kPlayerId)) return store.GetInt(pref_keys::kPlayerId, 0);
  // A saved robot of 1 gives index 0. A missing entry, a negative number or one above
  // kVehicleCount falls back to index 0 as well.
  const int robot = store.GetInt(pref_keys::kSelectedRat, 0);
  return robot >= 1 && robot <= pref_keys::kVehicleCount ? robot - 1 : 0;
}

// "1:05": minutes and seconds.
std::string PlayTimeText(float seconds) {
  // Negative time counts as zero, and adding 0.5 before the cast rounds to the nearest second:
  // 59.6 becomes 60 and prints as "1:00", not "0:59".
  const int total = static_cast<int>(std::max(seconds, 0.0f) + 0.5f);
  const int s = total % 60;
  return std::to_string(total / 60) + (s < 10 ? ":0" : ":") + std::to_string(s);
}

}  // namespace

// The call may capture the raw this pointer, as the endings do, because it runs only if the
// controller is still alive when the delay is over.
void GameplayController::After(float seconds, std::function<void()> call) {
  Ref<GameplayController> self(this);
  tween::DelayedCall(*this, seconds, [self, call = std::move(call)] {
    if (self.Alive()) call();
  });
}

void GameplayController::SetTimeScale(float scale) {
  GameTime().SetTimeScale(scale);
}

// The fixed step stays at the given value until this overload is called again. The one-argument
// version leaves it alone, so slow motion that shortened the step has to be ended through this
// one.
void GameplayController::SetTimeScale(float scale, float fixedStep) {
  GameTime().SetTimeScale(scale);
  GameTime().SetFixedDeltaTime(fixedStep);
}

void GameplayController::PlayVoiceOver(const std::vector<Ref<AudioClip>>& clips) {
  const GameplayModel* model = gameplayModel.Get();
  // The empty check must come before the draw, because an empty list has no index to pick.
  if (!model || clips.empty()) return;
  const Ref<AudioClip>& clip =
      clips[static_cast<std::size_t>(Random::Global().Range(0, static_cast<int>(clips.size())))];
  if (AudioSource* source = model->VoiceOverSource.Get()) source->PlayOneShot(clip);
}

void GameplayController::PlayClick() {
  if (const GameplayModel* model = gameplayModel.Get()) Play(model->ButtonClick);
}

// Hides the other banner before showing its own, as ShowRectangleBanner does the other way round,
// so that switching between play and panels does not leave both on the screen.
void GameplayController::ShowNormalBanner() {
  AdsUtility::hideBanner(AdsUtility::BannerViewRectangle);
  AdsUtility::showBanner(kNormalBannerPlacement, AdsUtility::BannerViewNormal);
}

void GameplayController::ShowRectangleBanner() {
  AdsUtility::hideBanner(AdsUtility::BannerViewNormal);
  AdsUtility::showBanner(kRectangleBannerPlacement, AdsUtility::BannerViewRectangle);
}

void GameplayController::SetGameplayUIAlpha(float alpha) {
  if (const GameplayModel* model = gameplayModel.Get())
    if (CanvasGroup* group = model->gameplayUI.Get()) group->SetAlpha(alpha);
}

void GameplayController::OnEnable() {
  // Once per scene load: switching the controller off and on again must not restart the run.
  if (setUpDone_) return;
  GameplayModel* model = gameplayModel.Get();
  if (!model) {
    Log::Error("GameplayController on " + gameObject().Path() + " has no gameplayModel");
    return;
  }
  // Set only once the model is known to be there, so an enable that failed for want of a model
  // does not block a later one.
  setUpDone_ = true;

  // The draw distance grows with the device's memory: a reported size of 4000 gives a far plane of
  // 260. The value is kept in the field because the flight camera and the dancing robots' cameras
  // take it later.
  farClipPlane = static_cast<float>(Services::device().systemMemorySize()) * kMemoryToFarClip;
  for (PlayerType type :
       {PlayerType::Robot, PlayerType::Car, PlayerType::Flying, PlayerType::Animal})
    if (Camera* camera = GetCurrentCamera(type)) camera->farClipPlane = farClipPlane;

  // Pause and the end windows leave time almost stopped, and Next and Restart load the scene
  // without putting it back, so a new run has to do it here.
  SetTimeScale(1.0f);
  PreferenceStore& store = Store();
  currentModeID = store.GetInt(pref_keys::kModeId, 0);
  currentLevelID = store.GetInt(pref_keys::kSelectedLevel, 0);
  Log::Info("SelectedLevelStart " + std::to_string(currentLevelID));
  // Needed before ChangePlayer, since GetPlayer picks the form objects whose playerIndex equals
  // this number.
  currentPlayerID = SavedPlayerId(store);
  enemyKillTime = GameTime().time();
  // GetPlayer looks forms up in the model's players, so this has to come before ChangePlayer
  // spawns the first one.
  model->RebuildPlayers();
  DesignEvent("USER_STARTED_LEVEL_" + LevelNumber(currentLevelID));

  const ModeController* mode = nullptr;
  // The mode comes from the saved preferences and may not fit this scene, so it is checked against
  // the list before it is used as an index.
  if (currentModeID >= 0 && currentModeID < static_cast<int>(model->modes.size()))
    mode = model->modes[static_cast<std::size_t>(currentModeID)].Get();
  if (!mode) {
    Log::Error("GameplayController: mode " + std::to_string(currentModeID) +
               " is not in the scene's modes");
  } else if (LevelController* level = mode->GetLevel(currentLevelID)) {
    // ChangePlayer takes its sequence of forms from this reference. If it stays empty,
    // ChangePlayer logs an error and spawns nothing.
    currentLevelController = level;
    level->gameObject().SetActive(true);
  }

  ChangePlayer();

  ShowRectangleBanner();
  const LevelController* level = currentLevelController.Get();
  const LevelModel* levelModel = level ? level->levelModel.Get() : nullptr;
  const std::string objective = levelModel ? levelModel->levelObjective : std::string();
  // The label gets the whole text first, so the objective can still be read in a scene without a
  // TypeWriter.
  if (Text* label = model->ObjectiveText.Get()) label->text = objective;
  if (TypeWriter* writer = TypeWriter::Instance())
    writer->TypeText(model->ObjectiveText, objective, kObjectiveLetterSeconds, model->TypeWriterFX);
  SetActive(model->UIObjective, true);
  // Comes after the spawn and the panel, and holds the level until StartGame sets the scale back
  // to 1.
  SetTimeScale(kStoppedTimeScale);

  Log::Info("GAME PLAY SCENE ------  LevelShootingUnlocked---- : " +
            std::to_string(store.GetInt(pref_keys::kLevelShootingUnlocked, 0)));
}

void GameplayController::OnDisable() {
  ShowNormalBanner();
}

void GameplayController::Update() {
  const GameplayModel* model = gameplayModel.Get();
  if (!model) return;

  // Space and Escape work behind the panels too; the player's own bindings only in play.
  const bool playing = InPlay();
  if (Input::GetKeyDown(Key::Space) || (playing && Input::GetButtonDown("Jump"))) {
    HideFor(*this, model->JumpButton, kButtonHiddenSeconds);
    Slam();
  }
  // Escape where a page offers a way back (the settings) goes back, not to another pause.
  if ((Input::GetKeyDown(Key::Escape) && !UiNavigator::BackOffered(Engine::Current())) ||
      (playing && Input::GetButtonDown("Pause")))
    Pause();
  // The form keys press the conversion buttons, so they offer what the buttons offer.
  if (playing) {
    const std::pair<const char*, const Ref<Button>*> forms[] = {
        {"Robot", &model->ConvertToRobotButton},
        {"Car", &model->ConvertToCarButton},
        {"Jet", &model->ConvertToFlyButton},
        {"Animal", &model->ConvertToAnimalButton}};
    for (const auto& [action, button] : forms)
      if (Input::GetButtonDown(action))
        if (Button* b = button->Get()) b->Press();
  }

  // With a mouse or a gamepad the player fires as the on-screen buttons do. The jet reads
  // these buttons itself; panels and transformations hold the other forms' fire.
  const PlayerController* current = currentPlayerController.Get();
  // Panels are not looked at here; the time scale stands in for them. Behind a panel it is 0.0001,
  // and in the orbit of the last transformation it is exactly 0.5, which also fails the test, so
  // pointer fire is held in both cases.
  const bool inPlay = current && current->gameObject().activeInHierarchy() && !isLevelEnd &&
                      !isPlayerDead && !isTransforming && GameTime().timeScale() > 0.5f;
  const bool pointerFire = inPlay && currentPlayerType != PlayerType::Flying;
  if (isBulletFire || (pointerFire && Input::GetButton("Fire1"))) ShootHeldGun();
  if (pointerFire && Input::GetButtonDown("Fire2")) {
    const GameObject* missile = current->missileFireButton.Get();
    const Button* missileButton = missile ? missile->GetComponent<Button>() : nullptr;
    // A form without a missile button may still fire. Where there is one, its interactable state
    // decides, so the pointer cannot fire while the button is disabled.
    if (!missileButton || missileButton->interactable) Fire(0);
  }

  // The on-screen roll button counts as the Q key.
  if (current && current->rollButton.Get() &&
      (Input::GetKeyDown(Key::Q) || Input::GetButtonDown("Roll")))
    HideFor(*this, current->rollButton, kButtonHiddenSeconds);

  // The launchers aim through whichever camera shows the current form.
  if (Camera* camera = GetCurrentCamera(currentPlayerType); camera && current)
    for (const Ref<Launcher>& ref : current->Weapons)
      if (Launcher* launcher = ref.Get())
        launcher->SetAimCamera(&camera->transform(), camera->fieldOfView);

  UpdatePointerCapture();
}

// Without a model this counts as a panel being up, so the answer is false. A transformation does
// not make it false; code that must wait for one to end has to test isTransforming itself.
bool GameplayController::InPlay() const {
  const GameplayModel* model = gameplayModel.Get();
  const auto shown = [](const Ref<GameObject>& panel) {
    const GameObject* o = panel.Get();
    return o && o->activeInHierarchy();
  };
  const bool panelUp = !model || shown(model->UIObjective) || shown(model->UIPause) ||
                       shown(model->UILevelComplete) || shown(model->UILevelFail);
  return !panelUp && !isLevelEnd && !isPlayerDead && currentPlayerController.Get();
}

void GameplayController::UpdatePointerCapture() {
  const bool inPlay = InPlay();
  Cursor::SetLockState(inPlay ? CursorLockMode::Locked : CursorLockMode::None);
  Cursor::SetVisible(!inPlay);
}

void GameplayController::StartGame() {
  const GameplayModel* model = gameplayModel.Get();
  if (!model) return;
  PlayClick();
  SetActive(model->UIObjective, false);
  SetTimeScale(1.0f);
  // A negative value means play has not started. The first start is kept if StartGame runs again,
  // and unscaled time is used so that the changes of time scale do not distort the play time.
  if (playStartTime < 0.0f) playStartTime = GameTime().unscaledTime();
  ShowNormalBanner();
  if (AudioSource* tick = model->TypeWriterFX.Get()) tick->SetMute(true);
  Slam();
  ShowLaunchersHUD(true);
  PlayVoiceOver(model->ObjectiveVoiceOvers);
}

void GameplayController::Pause() {
  const GameplayModel* model = gameplayModel.Get();
  if (!model) return;
  PlayClick();
  SetActive(model->UIPause, true);
  SetTimeScale(kStoppedTimeScale);
  // Escape can call Pause again while the panel is already open. The test keeps the first moment:
  // paused at 30 and again at 40, then resumed at 50, still counts 20 seconds.
  if (pausedAt_ < 0.0f) pausedAt_ = GameTime().unscaledTime();
  ShowRectangleBanner();
  AdsUtility::showAd(kPauseAdPlacement);
  ShowLaunchersHUD(false);
}

void GameplayController::Resume() {
  const GameplayModel* model = gameplayModel.Get();
  if (!model) return;
  ShowNormalBanner();
  PlayClick();
  SetActive(model->UIPause, false);
  SetTimeScale(1.0f);
  ShowLaunchersHUD(true);
  // Adds the finished pause to the total, and the next line's -1 marks that no pause is open. A
  // Resume without a Pause before it adds nothing.
  if (pausedAt_ >= 0.0f) pausedSeconds_ += GameTime().unscaledTime() - pausedAt_;
  pausedAt_ = -1.0f;
}

void GameplayController::Next() {
  PlayClick();
  const int next = currentLevelID + 1;
  // Saved before the scene loads, because the new controller learns its level from this entry in
  // OnEnable. It is written even when the next level lies past the last one and scene 0 is loaded
  // instead.
  Store().SetInt(pref_keys::kSelectedLevel, next);
  Log::Info("Selected Level_NEXT " + std::to_string(Store().GetInt(pref_keys::kSelectedLevel, 0)));
  if (next > kLastLevelNextPlays)
    Scenes().LoadScene(0);
  else
    Scenes().LoadScene(Scenes().GetActiveScene().buildIndex());
}

void GameplayController::Restart() {
  PlayClick();
  Scenes().LoadScene(Scenes().GetActiveScene().buildIndex());
}

void GameplayController::Home() {
  PlayClick();
  Scenes().LoadScene(0);
}

void GameplayController::LevelComplete() {
  if (isLevelEnd) return;
  // Set before the reward, so a second call cannot pay the coins twice and a LevelFail that comes
  // later is ignored.
  isLevelEnd = true;
  const GameplayModel* model = gameplayModel.Get();

  if (SpawnController* spawner = SpawnController::Instance())
    if (const SpawnModel* spawnModel = spawner->spawnModel.Get())
      if (Transform* parent = spawnModel->EnemyParent.Get()) parent->gameObject().SetActive(false);

  PreferenceStore& store = Store();
  {
    // Earned coins are synced at once: a power cut must not take back a finished level's pay.
    DurableCommit commit(Services::prefs());
    store.SetInt(pref_keys::kCoins, store.GetInt(pref_keys::kCoins, 0) + kCompletionCoins);
  }
  coinsEarned += kCompletionCoins;
  if (playStartTime >= 0.0f) {
    const float now = GameTime().unscaledTime();
    // A pause still open when the level ends has not reached pausedSeconds_ yet, so its part is
    // added here. Started at 10, paused from 30 to 50 and ended at 100 gives 100 - 10 - 20 = 70
    // seconds.
    const float paused = pausedSeconds_ + (pausedAt_ >= 0.0f ? now - pausedAt_ : 0.0f);
    playTime = std::max(0.0f, now - playStartTime - paused);
  }
  DesignEvent("USER_COMPLETED_LEVEL_" + LevelNumber(currentLevelID));
  if (model) {
    if (Text* coins = model->CompleteCoinsText.Get())
      coins->text = "+" + std::to_string(coinsEarned);
    if (Text* stats = model->CompleteStatsText.Get())
      stats->text =
          "Kills " + std::to_string(currentTargetKilled) + "     Time " + PlayTimeText(playTime);
  }

  if (model) {
    if (Text* label = model->CompleteCongratulateText.Get();
        label && !model->CongratulationStrings.empty())
      label->text = model->CongratulationStrings[static_cast<std::size_t>(
          Random::Global().Range(0, static_cast<int>(model->CongratulationStrings.size())))];
    if (!model->DancingRobots.empty()) {
      SetActive(model->DancingRobots[static_cast<std::size_t>(
                    Random::Global().Range(0, static_cast<int>(model->DancingRobots.size())))],
                true);
      // The far plane goes to the cameras of all the robots in the list, not just the one drawn
      // above; the search also takes in inactive children.
      for (const Ref<GameObject>& robot : model->DancingRobots)
        if (const GameObject* o = robot.Get())
          if (Camera* camera = o->GetComponentInChildren<Camera>(true))
            camera->farClipPlane = farClipPlane;
    }
  }

  const int unlocked = store.GetInt(pref_keys::kLevelShootingUnlocked, 0);
  // Only finishing the newest unlocked level opens another. With 3 unlocked, finishing level ID 3
  // stores 4, while replaying ID 1 changes nothing here but still earns the coins.
  if (currentLevelID == unlocked) {
    DurableCommit commit(Services::prefs());
    store.SetInt(pref_keys::kLevelShootingUnlocked, unlocked + 1);
    Log::Info("---------LEVEL COMPLETE ------ LevelShootingUnlocked ----- :" +
              std::to_string(unlocked + 1));
  }

  After(kCelebrationSeconds, [this] {
    const GameplayModel* m = gameplayModel.Get();
    if (!m) return;
    Play(m->SuccessFX);
    PlayVoiceOver(m->SuccessVoiceOvers);
    // The robots carry cameras, so they are hidden before LevelEndManager checks whether a camera
    // is still drawing.
    for (const Ref<GameObject>& robot : m->DancingRobots) SetActive(robot, false);
    LevelEndManager(m->UILevelComplete.Get());
  });
}

void GameplayController::LevelFail() {
  if (isLevelEnd) return;
  // From here on a late LevelComplete, such as one waiting behind FadeLevelComplete, does nothing
  // and pays nothing.
  isLevelEnd = true;
  DesignEvent("USER_FAILED_LEVEL_" + LevelNumber(currentLevelID));
  if (const GameplayModel* model = gameplayModel.Get())
    if (Text* message = model->FailMessageText.Get())
      message->text = std::string(FailMessage(failCause));
  After(kFailWindowDelay, [this] {
    const GameplayModel* m = gameplayModel.Get();
    if (!m) return;
    PlayVoiceOver(m->FailVoiceOvers);
    Play(m->FailureFX);
    // Unlike LevelComplete, which hides the enemies at once, a failed level keeps them on the
    // screen until the window is due.
    if (SpawnController* spawner = SpawnController::Instance())
      if (const SpawnModel* spawnModel = spawner->spawnModel.Get())
        if (Transform* parent = spawnModel->EnemyParent.Get())
          parent->gameObject().SetActive(false);
    LevelEndManager(m->UILevelFail.Get());
  });
}

void GameplayController::SetFailCause(FailCause cause) {
  // The cause is frozen once health has reached zero, so a source of damage has to name its cause
  // before the hit is taken off the health.
  if (isLevelEnd || isPlayerDead || currentHealth <= 0) return;
  failCause = cause;
}

void GameplayController::LevelEndManager(GameObject* levelEndWindow) {
  ShowRectangleBanner();
  AdsUtility::showAd(kEndWindowAdPlacement);
  if (const GameplayModel* model = gameplayModel.Get())
    if (AudioSource* music = model->Music.Get()) music->Stop();
  if (levelEndWindow) levelEndWindow->SetActive(true);
  // Every end window dims the level behind it, whatever the mode: when the death effect or the
  // celebration left no camera drawing, the current form's shows the level again.
  if (Camera::allCameras().empty())
    if (Camera* camera = GetCurrentCamera(currentPlayerType)) camera->SetEnabled(true);
  SetTimeScale(kStoppedTimeScale);
}

// The wait equals the whole fade, so LevelComplete runs as the picture clears again. It does not
// depend on the fade image: without one the level still completes after a second.
void GameplayController::FadeLevelComplete() {
  FadeInFadeOut(kCompletionFadeSeconds);
  After(kCompletionFadeSeconds, [this] { LevelComplete(); });
}

void GameplayController::FadeInFadeOut(float duration) {
  const GameplayModel* model = gameplayModel.Get();
  CanvasGroup* fade = model ? model->FadeImage.Get() : nullptr;
  if (!fade) return;
  // One third each for fading in, holding and fading out. A duration of 1 second covers the screen
  // fully from about 0.33 to 0.67.
  const float third = duration / 3.0f;
  tween::NewSequence()
      .Append(tween::Fade(*fade, 1.0f, third))
      .AppendInterval(third)
      .Append(tween::Fade(*fade, 0.0f, third))
      .SetTarget(*fade);
}

}  // namespace sb
