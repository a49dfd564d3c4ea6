/*
 * Plays combat against the fixture's scene: kills and their pay, the slow-motion ending, player
 * damage and death, launchers, jumps, and the link actors use to reach the level. A test adjusts
 * `setup`, calls Start() to load and begin play, then calls the controller directly or feeds it
 * input, and reads the result from UI objects, the store or the launchers. Time moves only when a
 * test asks for it through Seconds() or Frames(), so timed effects are pinned by one check just
 * before the expected moment and one just after.
 */
#include <gtest/gtest.h>

#include "actors/bullet.h"
#include "actors/player_controller_manager.h"
#include "gameplay/gameplay_fixture.h"
#include "platform/data/registry.h"
#include "platform/kits/character/third_person_character.h"
#include "platform/kits/weapons/damage_holder.h"
#include "platform/render/mesh_renderer.h"
#include "vocabulary/level_link.h"

namespace sb {
namespace {

using testing::GameplayTest;

// Looks at top-level objects only and needs the exact name. Copies made in play carry a "(Clone)"
// suffix, so they are counted apart from the object they were copied from.
int CountRoots(Scene& scene, std::string_view name) {
  int count = 0;
  for (const GameObject* o : scene.rootObjects()) count += o->name() == name ? 1 : 0;
  return count;
}

// The level total is targets plus bosses, here 2 + 1 = 3, which is why the counter reads "1 / 3"
// and the second kill leaves one enemy and triggers the warning.
TEST_F(GameplayTest, KillsCountPayAndWarnBeforeTheLastTarget) {
  setup.targets = 2;
  setup.bosses = 1;
  Start();
  // The enemies here are made by hand, not by the spawner, so its live count is set first to give
  // the death report something to lower: 2 becomes 1.
  spawner->currentInstancedEnemies = 2;
  controller->OnEnemyDeath(&Enemy("E1"), Vec3(0.0f));
  EXPECT_EQ(TextAt("/UI/Count")->text, "1 / 3");
  EXPECT_EQ(Coins(), 10);
  EXPECT_EQ(spawner->currentInstancedEnemies, 1);
  EXPECT_TRUE(Active("/UI/Coin"));
  EXPECT_FALSE(controller->isLastEnemy);
  Seconds(0.5);

  controller->OnEnemyDeath(&Enemy("E2"), Vec3(0.0f));
  EXPECT_EQ(TextAt("/UI/Count")->text, "2 / 3");
  EXPECT_TRUE(controller->isLastEnemy);
  EXPECT_FALSE(controller->isFinished);
  Seconds(0.9);
  EXPECT_FALSE(Active("/UI/Warning"));
  Seconds(0.2);  // 1.1 s after the kill
  EXPECT_TRUE(Active("/UI/Warning"));
  // The second kill came 0.5 s after the first, so by now the first one is 0.5 + 0.9 + 0.2 + 2.5 =
  // 4.1 s old, just past the 4 s of its indicator.
  Seconds(2.5);  // 3.6 s: the first kill's coin indicator is gone again (4 s)
  EXPECT_FALSE(Active("/UI/Coin"));
  Seconds(6.2);  // 9.8 s
  EXPECT_TRUE(Active("/UI/Warning"));
  // Together with the checks above this brackets the warning: it appears about 1 s after the kill
  // that leaves one enemy and goes about 10 s after that same kill.
  Seconds(0.3);  // 10.1 s
  EXPECT_FALSE(Active("/UI/Warning"));

  controller->OnEnemyDeath(&Enemy("E3"), Vec3(0.0f));
  EXPECT_TRUE(controller->isFinished);
  EXPECT_EQ(Coins(), 30);
  EXPECT_EQ(store.IntAfterPowerCut(pref_keys::kCoins), 30);  // each kill's pay synced at once
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 0.1f);
}

// Both reports use the same hit point, so the object itself is what tells a repeat from a second
// kill. The default of three targets keeps two kills from ending the level.
TEST_F(GameplayTest, OnlyARepeatedReportOfTheSameDeathIsDropped) {
  struct Case {
    const char* name;
    bool sameEnemy;
    int kills;
  };
  for (const Case c : {Case{"same enemy twice", true, 1}, Case{"two enemies", false, 2}}) {
    SCOPED_TRACE(c.name);
    // Start() builds a new scene but the store lives on in the fixture, so coins from the first
    // case would otherwise be added to the second.
    store.SetInt(pref_keys::kCoins, 0);
    Start();
    Frames(1);
    GameObject& first = Enemy("A");
    // Both branches are references to scene objects, so nothing is copied, and "B" is created only
    // in the case that needs it.
    GameObject& second = c.sameEnemy ? first : Enemy("B");
    controller->OnEnemyDeath(&first, Vec3(0.0f));
    controller->OnEnemyDeath(&second, Vec3(0.0f));
    EXPECT_EQ(controller->currentTargetKilled, c.kills);
    EXPECT_EQ(Coins(), 10 * c.kills);
  }
}

// A single target makes the first kill the last one. The delays are real seconds, because
// Seconds() steps real time even while game time runs at a tenth of its speed.
TEST_F(GameplayTest, LastBulletSlowsTimeThenHandsOverToTheFinalTransformation) {
  setup.targets = 1;
  Start();
  // The template lives in the separate template scene, so it is not among the active scene's roots
  // when the clones are counted.
  GameObject& bulletTemplate = engine.scenes().templates().CreateObject("Bullet");
  bulletTemplate.AddComponent<Bullet>();
  model->lastBulletTemplate = &bulletTemplate;
  Find("/BulletSpawn")->transform().SetPosition({4.0f, 5.0f, 6.0f});
  Scene& scene = engine.scenes().GetActiveScene();

  GameObject& boss = Enemy("Boss");
  // The boss stands at z 30 while the reported hit is at z 3, so the checks on the bullet can tell
  // the enemy's position from the hit point.
  boss.transform().SetPosition({1.0f, 2.0f, 30.0f});
  controller->OnEnemyDeath(&boss, Vec3(1.0f, 2.0f, 3.0f));
  EXPECT_TRUE(controller->isFinished);
  EXPECT_FALSE(forms[PlayerType::Robot]->gameObject().activeSelf());
  EXPECT_FALSE(FormCamera(PlayerType::Robot)->enabled());
  // The build leaves the other form cameras disabled and the remaining ones under inactive
  // objects, so once the robot's camera goes off none is left.
  EXPECT_TRUE(Camera::allCameras().empty());
  EXPECT_FALSE(Active("/Map/MapUI"));
  EXPECT_FLOAT_EQ(model->gameplayUI.Get()->alpha(), 0.0f);
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 0.1f);
  // The physics step shrinks with the time scale, 0.02 * 0.1 = 0.002, and must be restored along
  // with it at the handover below.
  EXPECT_FLOAT_EQ(engine.time().fixedDeltaTime(), 0.002f);
  ASSERT_EQ(CountRoots(scene, "Bullet(Clone)"), 1);
  const Bullet* flight = Find("/Bullet(Clone)")->GetComponent<Bullet>();
  EXPECT_EQ(flight->targetEnemy.Get(), &boss);
  EXPECT_EQ(flight->hitPos, Vec3(1.0f, 2.0f, 3.0f));
  // The height comes from the spawn point at y 5. The boss and the hit point are both at y 2, so
  // starting from either would fail here.
  EXPECT_NEAR(Find("/Bullet(Clone)")->transform().position().y, 5.0f, 1e-4);

  Seconds(6.9);
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 0.1f);
  Seconds(0.2);  // 7.1 s
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 1.0f);
  EXPECT_FLOAT_EQ(engine.time().fixedDeltaTime(), 0.02f);
  // Normal speed returns at about 7 s, before the bullet is removed and the level ends; the two
  // steps are separate, and the next second covers the later one.
  EXPECT_EQ(CountRoots(scene, "Bullet(Clone)"), 1);
  EXPECT_FALSE(controller->isLevelEnd);
  Seconds(1.0);  // 8.1 s: the robot needs no final transformation
  EXPECT_EQ(CountRoots(scene, "Bullet(Clone)"), 0);
  EXPECT_TRUE(controller->isLevelEnd);
}

// The delay in each case is the time from death to the failure event. The fail panel follows
// within two more seconds, so with an effect it is up by 2.9 + 0.2 + 2.0 = 5.1 s.
TEST_F(GameplayTest, DeathFailsTheLevelAfterTheEffectOrSooner) {
  struct Case {
    const char* name;
    bool effect;
    double delay;
  };
  for (const Case c : {Case{"with a death effect", true, 3.0}, Case{"without", false, 2.0}}) {
    SCOPED_TRACE(c.name);
    // The recorded lines outlive a scene reload. Without this the failure event of the first case
    // would break the check that the second has not failed yet.
    out.lines.clear();
    Start();
    PlayerController& robot = *forms[PlayerType::Robot];
    MeshRenderer& body = robot.gameObject().AddComponent<MeshRenderer>();
    if (c.effect) {
      GameObject& effect = Enemy("Wreck");
      // The effect object is a switched-off template; death shows a copy of it, counted below as
      // "Wreck(Clone)".
      effect.SetActive(false);
      robot.playerDeath = &effect;
    }
    controller->TakeDamage(30);
    // Health starts at 100, so 30 damage leaves 70 and a bar filled to 0.7. The next hit of 70
    // lands exactly on zero, which already counts as dead.
    EXPECT_EQ(controller->currentHealth, 70);
    EXPECT_FLOAT_EQ(model->playerHealthFiller.Get()->fillAmount(), 0.7f);
    EXPECT_FALSE(controller->isPlayerDead);
    controller->TakeDamage(70);  // what a fail trigger deals
    EXPECT_TRUE(controller->isPlayerDead);
    EXPECT_FLOAT_EQ(model->gameplayUI.Get()->alpha(), 0.0f);
    EXPECT_FALSE(Active("/Map/MapUI"));
    // With an effect, the enemies and the robot's own body vanish at the moment of death so the
    // wreck takes their place; without one both stay for now.
    EXPECT_EQ(Active("/Enemies"), !c.effect);
    EXPECT_EQ(body.enabled(), !c.effect);
    EXPECT_EQ(CountRoots(engine.scenes().GetActiveScene(), "Wreck(Clone)"), c.effect ? 1 : 0);
    controller->TakeDamage(10);  // after death: the bar still moves, nothing else happens
    // Health is not clamped at zero: 0 - 10 is stored as -10.
    EXPECT_EQ(controller->currentHealth, -10);

    Seconds(c.delay - 0.1);
    EXPECT_FALSE(out.Has("event USER_FAILED_LEVEL_1"));
    Seconds(0.2);
    EXPECT_TRUE(out.Has("event USER_FAILED_LEVEL_1"));
    EXPECT_FALSE(Active("/UI/Fail"));
    Seconds(2.0);
    EXPECT_TRUE(Active("/UI/Fail"));
  }
}

// The button is locked by the shot and its fill grows evenly over 3 s, so 1.5 s gives 0.5. Play
// runs at time scale 1 here, which makes real and game seconds the same.
TEST_F(GameplayTest, MissileButtonRefillsOnGameTimeInAboutThreeSeconds) {
  Start();
  PlayerController& robot = *forms[PlayerType::Robot];
  GameObject& shot = Enemy("Missile");
  shot.SetActive(false);
  Launcher& launcher = robot.gameObject().AddComponent<Launcher>();
  launcher.projectile = &shot;
  robot.Weapons = {&launcher};
  // The button and the fill image must sit on the same object, since the form is given just that
  // one object.
  GameObject& button = Enemy("MissileButton");
  Button& press = button.AddComponent<Button>();
  Image& fill = button.AddComponent<Image>();
  robot.missileFireButton = &button;

  // One launcher is fitted, so index 1 is out of range; the call must neither shoot nor lock the
  // button.
  controller->Fire(1);  // no such launcher
  EXPECT_EQ(launcher.shotCount(), 0);
  EXPECT_TRUE(press.interactable);

  controller->Fire(0);
  EXPECT_EQ(launcher.shotCount(), 1);
  EXPECT_FALSE(press.interactable);
  Seconds(1.5);
  EXPECT_NEAR(fill.fillAmount(), 0.5f, 0.02f);
  EXPECT_FALSE(press.interactable);
  Seconds(1.45);  // 2.95 s
  EXPECT_FALSE(press.interactable);
  Seconds(0.15);  // 3.1 s
  EXPECT_TRUE(press.interactable);
}

// The jumps come at 0 and 0.3 s and the checks at 0.9 and 1.2 s. At 0.9 s the first jump's shake
// has come and the second, 0.6 s old, has not, so the second jump neither cancels nor replaces the
// first one's pending shake.
TEST_F(GameplayTest, TwoJumpsWithinTheShakeDelayGiveTwoShakesAndTwoImpacts) {
  Start();
  Seconds(1.0);  // the start's own slam has landed
  Scene& scene = engine.scenes().GetActiveScene();
  // Starting the level already caused a slam, so the counts are taken as a baseline and the checks
  // look at the increase.
  const int vibrations = device.vibrationCount();
  const int impacts = CountRoots(scene, "Slam(Clone)");
  input->TapKey(Key::Space);
  Seconds(0.3);
  input->TapKey(Key::Space);
  Seconds(0.6);  // the first shake has started, the second not yet
  EXPECT_EQ(device.vibrationCount(), vibrations + 1);
  Seconds(0.3);
  EXPECT_EQ(device.vibrationCount(), vibrations + 2);
  EXPECT_EQ(CountRoots(scene, "Slam(Clone)"), impacts + 2);
  for (const GameObject* o : scene.rootObjects())
    if (o->name() == "Slam(Clone)") {
      EXPECT_NEAR(o->transform().position().y, -1.25f, 1e-4);
      const float yaw = o->transform().eulerAngles().y;  // the robot faces 90 degrees
      // The impact is turned by 125 to 154 degrees on top of the robot's 90, which gives 215 to
      // 244. The 0.01 allows for rounding when the angle is read back from the rotation.
      EXPECT_GE(yaw, 90.0f + 125.0f - 0.01f);
      EXPECT_LE(yaw, 90.0f + 154.0f + 0.01f);
    }
}

// Three holders take hits, and the object each sits on decides what is reported: a plain object's
// death is a kill, a form's hit costs player health, and an object with the jet's input reader
// adds no kill.
TEST_F(GameplayTest, DamageHoldersReportTheirHitsAndDeaths) {
  Start();
  GameObject& target = Enemy("Drone");
  target.transform().SetPosition({3.0f, 0.0f, 0.0f});
  auto& holder = target.AddComponent<DamageHolder>();
  // Keeping the object after death lets the test go on using it and its holder.
  holder.destroyOnDeath = false;
  HitInfo hit;
  hit.damage = 100;
  holder.OnHit(hit);
  EXPECT_EQ(controller->currentTargetKilled, 1);
  EXPECT_EQ(controller->currentHealth, 100);  // an enemy's holder does not hurt the player

  auto& formHolder = forms[PlayerType::Robot]->gameObject().AddComponent<DamageHolder>();
  formHolder.destroyOnDeath = false;
  hit.damage = 25;
  formHolder.OnHit(hit);
  EXPECT_EQ(controller->currentHealth, 75);

  // The jet's input reader marks its holder as the player's: its death is no kill.
  GameObject& jet = Enemy("JetHolder");
  jet.AddComponent<PlayerControllerManager>();
  auto& jetHolder = jet.AddComponent<DamageHolder>();
  jetHolder.destroyOnDeath = false;
  hit.damage = 100;
  jetHolder.OnHit(hit);
  // Confirms that the hit was lethal, so the unchanged kill count below cannot come from damage
  // that never landed.
  EXPECT_TRUE(jetHolder.isDead());
  EXPECT_EQ(controller->currentTargetKilled, 1);
}

// Health passes both ways: 100 - 40 = 60 is handed to the jet when it appears, and its own loss of
// 15 brings the shared value to 45.
TEST_F(GameplayTest, JetReportsItsHitsAndTakesTheSharedHealthOnSpawn) {
  Start();
  controller->TakeDamage(40);
  controller->MakeMeAJet();
  auto* jet = forms[PlayerType::Flying]->gameObject().GetComponent<JetFlightController>();
  EXPECT_EQ(jet->HP, 60);
  jet->TakeDamage(15);
  EXPECT_EQ(controller->currentHealth, 45);
}

TEST_F(GameplayTest, CharacterFormReportsItsHitsAndTakesTheSharedHealthOnSpawn) {
  setup.forms = {PlayerType::Robot, PlayerType::Animal};
  // Load() and StartGame() are called separately so the character parts can be added while the
  // animal is still inactive and before play begins.
  Load();
  GameObject& animal = forms[PlayerType::Animal]->gameObject();
  animal.AddComponent<CapsuleCollider>();
  auto& character = animal.AddComponent<ThirdPersonCharacter>();
  controller->StartGame();
  controller->TakeDamage(30);
  // With Robot and Animal as the level's forms, this moves on to the animal, which takes over 100
  // - 30 = 70 health; its own hit of 20 then leaves 50.
  controller->ChangePlayer();
  EXPECT_EQ(character.health, 70);
  EXPECT_EQ(character.maxHealth, 100);
  character.TakeDamage(DamageRecord{20});
  EXPECT_EQ(controller->currentHealth, 50);
}

TEST_F(GameplayTest, ButtonsReachBothFireHandlersByArgumentKind) {
  Start();
  // The bindings refer to the launchers on the robot, so their shot counts are live.
  auto [missiles, gun] = ArmTheRobot();
  GameObject& host = controller->gameObject();

  // An integer selects a launcher and a boolean presses or releases hold-to-fire. Were the kinds
  // mixed up, 0 would read as a release and no missile would leave.
  ASSERT_TRUE(InvokeHandler(host, "GameplayController", "Fire", HandlerArg{0}));
  EXPECT_EQ(missiles.shotCount(), 1);
  ASSERT_TRUE(InvokeHandler(host, "GameplayController", "Fire", HandlerArg{true}));
  EXPECT_TRUE(controller->isBulletFire);
  Seconds(1.0);  // held: the second launcher fires at its own rate
  // Ten shots a second for one second, with one shot of slack on either side for where the frames
  // fall.
  EXPECT_GE(gun.shotCount(), 9);
  EXPECT_LE(gun.shotCount(), 11);
  ASSERT_TRUE(InvokeHandler(host, "GameplayController", "Fire", HandlerArg{false}));
  const int shots = gun.shotCount();
  Seconds(0.5);
  EXPECT_EQ(gun.shotCount(), shots);
  EXPECT_EQ(missiles.shotCount(), 1);
}

// Holding Fire1 drives the gun and tapping Fire2 sends one missile. The same input is repeated
// behind the pause panel, where neither count may change.
TEST_F(GameplayTest, MouseButtonsFireTheWalkingFormsButNotBehindAPanel) {
  Start();
  auto [missiles, gun] = ArmTheRobot();

  input->SetButton("Fire1", true);
  Seconds(1.0);
  EXPECT_GE(gun.shotCount(), 9);
  input->SetButton("Fire1", false);
  input->TapButton("Fire2");
  Frames(2);
  EXPECT_EQ(missiles.shotCount(), 1);

  controller->Pause();
  const int shots = gun.shotCount();
  input->SetButton("Fire1", true);
  input->TapButton("Fire2");
  Seconds(0.5);
  EXPECT_EQ(gun.shotCount(), shots);
  EXPECT_EQ(missiles.shotCount(), 1);
}

// The actors see the run only through LevelLink: the live controller while its scene is
// loaded, nothing once it is gone.
TEST_F(GameplayTest, TheActorsReachTheRunningLevelThroughItsLink) {
  // No scene is loaded until Start(), so this shows the link begins empty.
  EXPECT_EQ(LevelLink::Current(), nullptr);
  setup.targets = 2;
  Start();
  LevelLink* link = LevelLink::Current();
  ASSERT_EQ(link, static_cast<LevelLink*>(controller));
  EXPECT_EQ(link->CurrentForm(), controller->currentPlayerController.Get());
  EXPECT_NE(link->CurrentForm(), nullptr);
  EXPECT_EQ(link->EnemiesInLevel(), levelModel->TotalEnemiesCount());
  EXPECT_EQ(link->FlyingView(), model->FlyingCamera.Get());
  link->OnEnemyDeath(&Enemy("E1"), Vec3(0.0f));
  EXPECT_EQ(link->EnemiesKilled(), 1);
  link->TakeDamage(30);
  EXPECT_EQ(link->CurrentHealth(), controller->currentHealth);
  // Shows that the damage arrived; the equality above would also hold if both values had stayed at
  // 100.
  EXPECT_LT(link->CurrentHealth(), 100);
  // The link points at the controller inside the scene, so `link` must not be used after this
  // line; only the lookup is repeated.
  engine.scenes().UnloadAll();
  EXPECT_EQ(LevelLink::Current(), nullptr);
}

}  // namespace
}  // namespace sb
