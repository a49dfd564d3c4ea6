// Combat: kills and their pay, the last bullet, the shared health, weapons and the slam.

#include <string>

#include "actors/bullet.h"
#include "actors/player_controller_manager.h"
#include "actors/player_health.h"
#include "gameplay/gameplay_controller.h"
#include "gameplay/spawn_controller.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/kits/character/third_person_character.h"
#include "platform/kits/jet/jet_flight_controller.h"
#include "platform/kits/weapons/damage_holder.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_renderer.h"
#include "platform/services/services.h"
#include "platform/store/preference_store.h"
#include "platform/tween/shortcuts.h"
#include "platform/tween/tween_engine.h"
#include "vocabulary/pref_keys.h"

namespace sb {
namespace {

// Credited twice in OnEnemyDeath: to the stored coin balance, and to coinsEarned, the tally of
// this run alone.
constexpr int kKillCoins = 10;
constexpr int kKillDebounceFrames = 10;
constexpr float kCoinShownSeconds = 4.0f;
constexpr float kBossWarningShowSeconds = 1.0f;
constexpr float kBossWarningHideSeconds = 10.0f;
constexpr float kLastBulletTimeScale = 0.1f;
constexpr float kNormalFixedStep = 0.02f;
constexpr float kLastBulletRestoreSeconds = 7.0f;
constexpr float kLastBulletEndSeconds = 8.0f;
constexpr float kFailAfterDeathEffectSeconds = 3.0f;
constexpr float kFailAfterDeathSeconds = 2.0f;
// A full refill takes 1 / 0.33, about 3.03 seconds of game time.
constexpr float kMissileRefillPerSecond = 0.33f;
constexpr float kAttackShowSeconds = 0.35f;  // one round of a form's attack clip, game time
constexpr float kSlamShakeDelay = 0.75f;
constexpr float kSlamShakeSeconds = 1.0f;
constexpr float kSlamShakeStrength = 5.0f;
constexpr int kSlamShakeVibrato = 10;
constexpr float kSlamShakeRandomness = 90.0f;
constexpr float kSlamImpactHeight = -1.25f;
constexpr int kSlamImpactMinYaw = 125;
constexpr int kSlamImpactMaxYaw = 154;

// Does nothing if the spawner, its model or the parent is gone, so callers need no checks of their
// own.
void SetEnemyParentActive(bool active) {
  if (SpawnController* spawner = SpawnController::Instance())
    if (const SpawnModel* model = spawner->spawnModel.Get())
      if (Transform* parent = model->EnemyParent.Get()) parent->gameObject().SetActive(active);
}

// Forms whose animator has an attack state play it while they fire; the others have none.
void ShowAttack(const PlayerController& form, bool on) {
  Animator* animator = form.gameObject().GetComponent<Animator>();
  if (!animator) return;
  // The animator's own parameter list is searched first, so SetBool is called only where
  // "isAttacking" exists.
  for (const auto& [name, value] : animator->parameters.values)
    if (name == "isAttacking") animator->SetBool(name, on);
}

}  // namespace

// Empty slots are left out, so a position in this list can differ from the index in Weapons: with
// slot 0 empty, Weapons[1] comes first here. Code that needs a particular slot, such as
// Fire(index) and ShootHeldGun, must index Weapons itself.
std::vector<Launcher*> GameplayController::CurrentLaunchers() const {
  std::vector<Launcher*> launchers;
  if (const PlayerController* form = currentPlayerController.Get())
    for (const Ref<Launcher>& ref : form->Weapons)
      if (Launcher* launcher = ref.Get()) launchers.push_back(launcher);
  return launchers;
}

void GameplayController::ShootHeldGun() {
  // The hold-to-fire gun is the form's launcher 1, counted as Fire(index) counts them.
  const PlayerController* form = currentPlayerController.Get();
  if (!form || form->Weapons.size() < 2) return;
  if (Launcher* gun = form->Weapons[1].Get()) gun->Shoot();
}

void GameplayController::ShowLaunchersHUD(bool on) {
  for (Launcher* launcher : CurrentLaunchers()) launcher->ShowHUD(on);
}

// Runs in a fixed order: drop a repeated report, release the weapons from the enemy, count the
// kill and pay for it, then compare the new count with the level's total. The count must rise
// before UpdateTarget and the comparisons, since they read it.
void GameplayController::OnEnemyDeath(GameObject* Enemy, const Vec3& hitPosition) {
  const Time& time = GameTime();
  // Only the same death reported twice is dropped; another enemy dying in the same moment
  // still counts, or its spawner slot would stay taken for the rest of the run.
  const bool sameEnemy = hasKilled_ && lastKilledEnemy_ == Ref<GameObject>(Enemy);
  // At 0.02 seconds a frame the window is 10 * 0.02 = 0.2 seconds. A dropped report returns before
  // enemyKillTime is written, so the window runs from the report that counted. hasKilled_ keeps
  // the first kill from being compared with a lastKilledEnemy_ that was never set.
  if (sameEnemy && time.time() <= enemyKillTime + kKillDebounceFrames * time.deltaTime()) return;
  enemyKillTime = time.time();
  lastKilledEnemy_ = Enemy;
  hasKilled_ = true;

  PlayerController* form = currentPlayerController.Get();
  if (form) form->ResetWeaponSystem(Enemy);
  const GameplayModel* model = gameplayModel.Get();
  if (model) PlayVoiceOver(model->EnemyKillVoiceOvers);
  // The test on Enemy keeps a null enemy from matching a launcher that has no target, which would
  // unlock it for nothing.
  for (Launcher* launcher : CurrentLaunchers())
    if (Enemy && launcher->currentTarget() == Enemy) launcher->Unlock();

  currentTargetKilled += 1;
  if (SpawnController* spawner = SpawnController::Instance()) spawner->currentInstancedEnemies -= 1;
  PreferenceStore& store = Services::prefs();
  {
    DurableCommit commit(Services::prefs());  // earned coins survive a power cut
    store.SetInt(pref_keys::kCoins, store.GetInt(pref_keys::kCoins, 0) + kKillCoins);
  }
  coinsEarned += kKillCoins;

  if (model && model->CoinAddObject.Get()) {
    SetActive(model->CoinAddObject, true);
    // The delayed call holds a Ref to the object and not the model pointer, so it looks the object
    // up again when it runs.
    const Ref<GameObject> coin = model->CoinAddObject;
    After(kCoinShownSeconds, [coin] { SetActive(coin, false); });
  }
  UpdateTarget();

  const LevelController* level = currentLevelController.Get();
  const LevelModel* levelModel = level ? level->levelModel.Get() : nullptr;
  const int total = levelModel ? levelModel->TotalEnemiesCount() : 0;
  // With a total of 5, the fourth kill gives 4 + 1 == 5 and sets isLastEnemy; the fifth gives 5 >=
  // 5 and goes to LastBullet.
  if (currentTargetKilled + 1 == total) isLastEnemy = true;
  if (currentTargetKilled >= total) {
    isFinished = true;
    LastBullet(Enemy, hitPosition);
    return;
  }
  if (currentTargetKilled + 1 == total && model && model->UIWarningLevelBoss.Get()) {
    // The warning is on from 1 to 10 real seconds after the next-to-last kill, unless LastBullet
    // hides it sooner.
    const Ref<GameObject> warning = model->UIWarningLevelBoss;
    After(kBossWarningShowSeconds, [warning] { SetActive(warning, true); });
    After(kBossWarningHideSeconds, [warning] { SetActive(warning, false); });
  }
}

// Ends a won run: hides the interface and the form, slows time, sends a bullet copy at the enemy,
// and after 8 real seconds hands over to ShowTransformationOnComplete. The form is only
// deactivated, because its pose may still be needed below.
void GameplayController::LastBullet(GameObject* Enemy, const Vec3& hitPosition) {
  const GameplayModel* model = gameplayModel.Get();
  if (model)
    if (GameObject* warning = model->UIWarningLevelBoss.Get()) {
      warning->SetActive(false);
      // Muting matters as well as hiding: if the last kill comes within a second of the one
      // before, the delayed call from OnEnemyDeath can still activate the warning after this
      // point.
      if (AudioSource* sound = warning->GetComponent<AudioSource>()) sound->SetMute(true);
    }

  ShowLaunchersHUD(false);
  PlayerController* form = currentPlayerController.Get();
  if (form) form->gameObject().SetActive(false);
  if (model) {
    if (Minimap* map = model->MiniMap.Get()) map->SetUIVisible(false);
  }
  SetGameplayUIAlpha(0.0f);
  // The fixed step shrinks with the time scale, 0.1 * 0.02 = 0.002, so the number of steps per
  // real second stays the same.
  SetTimeScale(kLastBulletTimeScale, kLastBulletTimeScale * kNormalFixedStep);

  if (Camera* camera = GetCurrentCamera(currentPlayerType)) camera->SetEnabled(false);
  DisableCameras();

  // Stays empty when there is no template; the slow motion and the hand-over below still take
  // place.
  Ref<GameObject> bullet;
  if (const GameObject* bulletTemplate = model ? model->lastBulletTemplate.Get() : nullptr) {
    // The start pose falls back in steps: the bullet spawn, then the form, then the world origin
    // without rotation.
    Vec3 position = form ? form->transform().position() : Vec3(0.0f);
    Quat rotation = form ? form->transform().rotation() : Quat(1.0f, 0.0f, 0.0f, 0.0f);
    if (const Transform* spawn = currentBulletSpawn.Get()) {
      position = spawn->position();
      rotation = spawn->rotation();
    } else {
      Log::Error("GameplayController on " + gameObject().Path() +
                 " has no currentBulletSpawn; the last bullet starts at the form");
    }
    GameObject& copy = Engine::Current().Instantiate(*bulletTemplate, position, rotation);
    bullet = &copy;
    if (Bullet* flight = copy.GetComponentInChildren<Bullet>(true))
      flight->SetAttributes(Enemy, hitPosition);
  }
  // Stopping the agent keeps the enemy from walking away from the hit position the bullet was
  // given.
  if (Enemy)
    if (NavMeshAgent* agent = Enemy->GetComponent<NavMeshAgent>()) agent->Stop();

  // These are real seconds, so 7 of them at a scale of 0.1 cover only about 0.7 seconds of game
  // time. Normal speed is back one second before the hand-over.
  After(kLastBulletRestoreSeconds, [this] { SetTimeScale(1.0f, kNormalFixedStep); });
  After(kLastBulletEndSeconds, [this, bullet] {
    if (GameObject* b = bullet.Get()) Engine::Current().Destroy(*b);
    ShowTransformationOnComplete();
  });
}

void GameplayController::UpdateTarget() {
  const GameplayModel* model = gameplayModel.Get();
  Text* label = model ? model->TargetCountText.Get() : nullptr;
  if (!label) return;
  const LevelController* level = currentLevelController.Get();
  const LevelModel* levelModel = level ? level->levelModel.Get() : nullptr;
  const int total = levelModel ? levelModel->TotalEnemiesCount() : 0;
  label->text = std::to_string(currentTargetKilled) + " / " + std::to_string(total);
}

// Copies the shared health one way, into whichever of these components the form carries. The
// controller's currentHealth is the value that counts; nothing is read back here.
void GameplayController::SetHealth() {
  const PlayerController* form = currentPlayerController.Get();
  if (!form) return;
  GameObject& object = form->gameObject();
  if (ThirdPersonCharacter* character = object.GetComponent<ThirdPersonCharacter>()) {
    character->SetHealth(currentHealth);
    character->SetMaxHealth(maxHealth);
  }
  if (JetFlightController* jet = object.GetComponent<JetFlightController>())
    jet->HP = currentHealth;
  if (PlayerHealth* health = object.GetComponent<PlayerHealth>()) health->HP = currentHealth;
}

void GameplayController::TakeDamage(int damage) {
  currentHealth -= damage;
  // The casts come before the division, because 35 / 100 in integers would be 0 and not 0.35. A
  // maxHealth of 0 gives an empty bar instead of a division by zero.
  if (const GameplayModel* model = gameplayModel.Get())
    if (Image* bar = model->playerHealthFiller.Get())
      bar->SetFillAmount(maxHealth != 0
                             ? static_cast<float>(currentHealth) / static_cast<float>(maxHealth)
                             : 0.0f);
  // A hit can jump past zero, as 10 - 25 = -15 does, so the test is not for equality. Later hits
  // pass it again and are stopped by isPlayerDead.
  if (currentHealth <= 0) OnPlayerDeath();
}

void GameplayController::OnPlayerDeath() {
  // Keeps later hits from spawning a second death effect or scheduling LevelFail again.
  if (isPlayerDead) return;
  isPlayerDead = true;
  SetGameplayUIAlpha(0.0f);
  const GameplayModel* model = gameplayModel.Get();
  if (model)
    if (Minimap* map = model->MiniMap.Get()) map->SetUIVisible(false);

  const PlayerController* form = currentPlayerController.Get();
  const GameObject* effect = form ? form->playerDeath.Get() : nullptr;
  if (effect) {
    GameObject& object = form->gameObject();
    // Only the renderers are switched off; the form object stays active while the effect takes its
    // place at the same pose.
    for (MeshRenderer* renderer : object.GetComponentsInChildren<MeshRenderer>(true))
      renderer->SetEnabled(false);
    for (ParticleRenderer* renderer : object.GetComponentsInChildren<ParticleRenderer>(true))
      renderer->SetEnabled(false);
    Engine::Current().Instantiate(*effect, object.transform().position(),
                                  object.transform().rotation());
    if (Camera* camera = GetCurrentCamera(currentPlayerType)) camera->SetEnabled(false);
    After(kFailAfterDeathEffectSeconds, [this] { LevelFail(); });
    SetEnemyParentActive(false);
  } else {
    // Without an effect the form stays visible and the enemies stay active, and the fail comes
    // after 2 real seconds instead of 3.
    After(kFailAfterDeathSeconds, [this] { LevelFail(); });
  }
}

void GameplayController::Fire(int index) {
  const PlayerController* form = currentPlayerController.Get();
  // The sign is tested before the index is cast to std::size_t, which would turn -1 into a huge
  // number.
  if (!form || index < 0 || index >= static_cast<int>(form->Weapons.size())) return;
  if (Launcher* launcher = form->Weapons[static_cast<std::size_t>(index)].Get()) launcher->Shoot();
  StartCoroutine(MissileCooldown(form->missileFireButton));
  // One round of the attack animation for the shot (its clip's effect events show it).
  ShowAttack(*form, true);
  // Remembers the form that fired, so its flag is cleared even if the player has changed form
  // within the 0.35 seconds.
  const Ref<PlayerController> shooter(currentPlayerController);
  tween::DelayedCall(
      *this, kAttackShowSeconds,
      [shooter] {
        if (const PlayerController* f = shooter.Get()) ShowAttack(*f, false);
      },
      false);
}

// Fires no shot itself; it records that the button is held and sets the animation to match.
void GameplayController::Fire(bool isFire) {
  isBulletFire = isFire;
  // Held fire keeps the form's attack animation going.
  if (const PlayerController* form = currentPlayerController.Get()) ShowAttack(*form, isFire);
}

// The button is passed by value so that the coroutine keeps its own Ref across frames. It is
// looked up again at each use because it may be destroyed while the routine waits.
Routine GameplayController::MissileCooldown(Ref<GameObject> button) {
  float fill = 0.0f;
  if (GameObject* o = button.Get())
    if (Button* b = o->GetComponent<Button>()) b->interactable = false;
  while (fill < 1.0f) {
    // At 0.02 seconds a frame each pass adds 0.0066, so the loop ends after about 152 frames.
    // While game time stands still the fill does not move.
    fill += GameTime().deltaTime() * kMissileRefillPerSecond;
    if (GameObject* o = button.Get())
      if (Image* image = o->GetComponent<Image>()) image->SetFillAmount(fill);
    co_await NextFrame{};
  }
  if (GameObject* o = button.Get())
    if (Button* b = o->GetComponent<Button>()) b->interactable = true;
}

void GameplayController::Slam() {
  PlayerController* form = currentPlayerController.Get();
  if (!form || !form->groundSlamParticle.Get() || !form->jumpEndParticle.Get()) return;
  GameObject* landing = form->jumpEndParticle.Get();
  // Switching the object off first makes the activation a real change even if it is still on from
  // an earlier slam, so the effect starts again.
  landing->SetActive(false);
  landing->SetActive(true);

  // The impact runs 0.75 seconds later, when the controller or the form may be gone, so it holds
  // Refs and not raw pointers.
  const Ref<GameplayController> self(this);
  const Ref<PlayerController> formRef(form);
  auto impact = [self, formRef] {
    if (GameplayController* c = self.Get()) c->SlamImpact(formRef);
  };
  if (Transform* camera = GetCurrentCameraTransform(currentPlayerType)) {
    // OnStart runs once the delay is over, which ties the impact to the first moment of the shake.
    tween::ShakeRotation(*camera, kSlamShakeSeconds, kSlamShakeStrength, kSlamShakeVibrato,
                         kSlamShakeRandomness, true)
        .SetDelay(kSlamShakeDelay)
        .OnStart(impact);
  } else {
    // No camera to shake: the impact still lands when the shake would have started.
    tween::DelayedCall(*this, kSlamShakeDelay, impact, false);
  }
}

// The vibration and the sound do not depend on the form; only the particle is dropped if the form
// has gone by now.
void GameplayController::SlamImpact(Ref<PlayerController> formRef) {
  Services::device().Vibrate();
  const GameplayModel* model = gameplayModel.Get();
  if (model)
    if (AudioSource* sound = model->GroundSlamFX.Get()) sound->Play();
  const PlayerController* form = formRef.Get();
  const GameObject* particle = form ? form->groundSlamParticle.Get() : nullptr;
  if (!particle) return;
  const Transform& pose = form->transform();
  // The particle follows the form in x and z, but its height is a fixed world value, whatever
  // height the form is at.
  const Vec3 at(pose.position().x, kSlamImpactHeight, pose.position().z);
  GameObject& copy = Engine::Current().Instantiate(*particle, at, pose.rotation());
  const int yaw = Random::Global().Range(kSlamImpactMinYaw, kSlamImpactMaxYaw + 1);
  // The yaw is added to the rotation taken from the form: a form facing 90 with a roll of 130
  // gives 220.
  copy.transform().SetEulerAngles(copy.transform().eulerAngles() +
                                  Vec3(0.0f, static_cast<float>(yaw), 0.0f));
}

void GameplayController::OnHolderHit(DamageHolder& holder, const HitInfo& hit) {
  // Only a holder on one of the player's forms hurts the player; shooting an enemy that
  // carries one must not.
  if (holder.gameObject().GetComponentInParent<PlayerController>()) TakeDamage(hit.damage);
}

void GameplayController::OnHolderDeath(DamageHolder& holder, const HitInfo& /*hit*/) {
  GameObject& object = holder.gameObject();
  // The jet form's own holder dying is the player's loss, not a kill.
  if (object.GetComponent<PlayerControllerManager>()) return;
  // The hit itself is not used, so LastBullet gets the dead object's own position as its target
  // point.
  OnEnemyDeath(&object, object.transform().position());
}

}  // namespace sb
