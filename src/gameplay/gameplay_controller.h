#pragma once
// The scene-wide controller of a level run: its state, shared by every form and read by the
// enemies, the spawner and the user interface, and the level's flow from the objective to the
// end window, the forms and their transformations, kills, health and the player's weapons.
//
// Timed steps use two clocks: delayed calls count real seconds whatever the time scale is;
// tweens (camera flights, fades, shakes) and the missile refill run on game time. Every delayed
// call and tween is owned by this controller, so none fires after its scene is gone.

#include <functional>
#include <vector>

#include "actors/player_controller.h"
#include "gameplay/gameplay_model.h"
#include "platform/core/routine.h"
#include "platform/core/singleton.h"
#include "platform/kits/weapons/damage.h"
#include "vocabulary/fail_cause.h"
#include "vocabulary/level_link.h"

namespace sb {

class Camera;

class GameplayController : public Singleton<GameplayController>,
                           public DamageListener,
                           public LevelLink {
 public:
  Ref<GameplayModel> gameplayModel;
  Ref<LevelController> currentLevelController;
  Ref<PlayerController> currentPlayerController;
  Ref<Transform> currentBulletSpawn;
  int currentPlayer = -1;
  int currentModeID = 0;
  int currentLevelID = 0;
  int currentPlayerID = 0;
  int currentTargetKilled = 0;
  bool isTransforming = false;
  bool isLastEnemy = false;
  PlayerType currentPlayerType = PlayerType::Robot;
  int currentHealth = 100;
  int maxHealth = 100;
  bool isBulletFire = false;
  bool isLevelEnd = false;
  bool isFinished = false;
  float farClipPlane = 100.0f;
  float enemyKillTime = 0.0f;
  bool isPlayerDead = false;
  // What the fail window names: Destroyed unless a fall set another cause before the death.
  FailCause failCause = FailCause::Destroyed;
  // The run's tally for the level-complete window: kills, coins paid, and the real seconds
  // played from the start to the end, pauses left out.
  int coinsEarned = 0;
  float playStartTime = -1.0f;
  float playTime = 0.0f;

  // What the actors read of the run (LevelLink).
  Component* CurrentForm() const override { return currentPlayerController.Get(); }
  int CurrentHealth() const override { return currentHealth; }
  bool Transforming() const override { return isTransforming; }
  bool LevelEnded() const override { return isLevelEnd; }
  bool PlayerDead() const override { return isPlayerDead; }
  bool LastEnemyLeft() const override { return isLastEnemy; }
  int EnemiesKilled() const override { return currentTargetKilled; }
  int EnemiesInLevel() const override;
  Transform* FormCamera(PlayerType form) const override { return GetCurrentCameraTransform(form); }
  JetView* FlyingView() const override;

  // Hands the scene's whoosh to the rectangle tweeners.
  void Awake() override;
  // Set-up of the run.
  void OnEnable() override;
  // Restores the normal banner.
  void OnDisable() override;
  // Keys: jump, pause, hold-to-fire, roll.
  void Update() override;

  // Flow
  void StartGame();
  void Pause();
  void Resume();
  void Next();
  void Restart();
  void Home();
  void LevelComplete();
  void LevelFail();
  // A fail zone or the world's edge names the cause just before it takes the health; once the
  // player is dead or the level has ended, the first cause stands.
  void SetFailCause(FailCause cause) override;
  void LevelEndManager(GameObject* levelEndWindow);
  void FadeLevelComplete();
  void FadeInFadeOut(float duration);

  // Forms and transformation
  void ChangePlayer() override;
  void ChangePlayer(PlayerType newPlayerType);
  void MakeMeARobot();
  void MakeMeACar();
  void MakeMeAnAnimal();
  void MakeMeAJet();
  void TweenTransformation(PlayerType currentType, PlayerType nextType);
  void SpawnPlayer(PlayerType targetPlayerType);
  GameObject* GetPlayer(PlayerType playerType) const;
  void UpdatePlayerTransform();
  Vec3 GetOffset(PlayerType targetType) const;
  bool IsConversionAvailable(PlayerType targetType) const;
  void SetConversionUI();
  void SetUI(bool value);
  void SetCamera();
  Transform* GetCurrentCameraTransform(PlayerType currentType) const;
  void DisableCameras();
  void ShowTransformationOnComplete();

  // Combat, health and targets
  void OnEnemyDeath(GameObject* Enemy, const Vec3& hitPosition) override;
  void TakeDamage(int damage) override;
  void Fire(int index);
  void Fire(bool isFire);
  void Slam();
  void UpdateTarget();
  void SetHealth();
  void LastBullet(GameObject* Enemy, const Vec3& hitPosition);
  void OnPlayerDeath();

  // The weapons package's damage holders report through these.
  void OnHolderHit(DamageHolder& holder, const HitInfo& hit) override;
  void OnHolderDeath(DamageHolder& holder, const HitInfo& hit) override;

 private:
  float pausedAt_ = -1.0f;  // real time of the pause under way, or -1
  float pausedSeconds_ = 0.0f;
  // A call after real seconds, owned by this controller: dropped with the scene.
  void After(float seconds, std::function<void()> call);
  void SetTimeScale(float scale);
  void SetTimeScale(float scale, float fixedStep);
  void PlayVoiceOver(const std::vector<Ref<AudioClip>>& clips);
  void PlayClick();
  void ShowNormalBanner();
  void ShowRectangleBanner();
  void SetGameplayUIAlpha(float alpha);
  // The current form's launchers that still exist.
  std::vector<Launcher*> CurrentLaunchers() const;
  void ShootHeldGun();
  void ShowLaunchersHUD(bool on);
  Camera* GetCurrentCamera(PlayerType currentType) const;
  // The form's own health holders report their damage to the shared health.
  void ListenToFormHealth(GameObject& form);
  // False when the transformation could not start; the player then stays as they were.
  bool PlayTransformation(PlayerType currentType, PlayerType nextType);
  // A transformation's steps, in the order they play.
  struct FormPose {
    Vec3 position;
    Vec3 euler;
  };
  // What a camera flight works with; any of it may be gone by a later step.
  struct CameraFlight {
    Ref<GameObject> camera;          // made for this flight, destroyed at its end
    Ref<Camera> transformationView;  // where the first leg ends
    Ref<Camera> newCamera;           // the new form's camera, where the second leg ends
    float seconds = 0.0f;            // the whole transformation
  };
  FormPose HideCurrentForm(const GameObject& oldForm);
  void ShowTransformation(GameObject& transformation, Camera& view, const FormPose& pose);
  GameObject& CreateFlightCamera(const Camera& oldCamera);
  void FlyToTheTransformation(CameraFlight flight);
  void FlyToTheNewForm(CameraFlight flight);
  void OrbitTheForm(GameObject& flightCamera, const Vec3& formPosition, float seconds);
  void FinishTransformation(const CameraFlight& flight);
  Routine MissileCooldown(Ref<GameObject> button);
  void SlamImpact(Ref<PlayerController> form);
  // No panel up, the run not over: the mouse turns the camera and the player's bindings act.
  bool InPlay() const;
  // In play the mouse turns the camera (the pointer is captured); behind every panel, after the
  // end and while the player is dead it is free and shown.
  void UpdatePointerCapture();

  bool setUpDone_ = false;
  Ref<GameObject> lastKilledEnemy_;
  bool hasKilled_ = false;
};

}  // namespace sb
