// The ranged enemy's gun, the damage its shots deal to the player's forms, the final bullet's
// flight to the last enemy, the explosion effect, and the enemy and bullet templates.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "actors/aerial_explosion.h"
#include "actors/bullet.h"
#include "actors/enemy_fixture.h"
#include "actors/on_particle_bullet_collision.h"
#include "actors/player_health.h"
#include "platform/anim/animation.h"
#include "platform/data/check_assets.h"
#include "platform/data/scene_loader.h"
#include "platform/kits/character/third_person_character.h"
#include "platform/kits/jet/jet_flight_controller.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "testing/temp_dir.h"

namespace sb::testing {
namespace {

// The gunner stands at the origin with the player ten units away along z. One fixed step runs with
// the enemy enabled, and then its Patrol is switched off, so a shot in these tests can only come
// from a direct Shoot() call. The gun and the AudioSource sit on the same object as Patrol, and
// the source's play count serves as the shot counter.
class GunTest : public EnemyTest {
 protected:
  GunTest() {
    player->transform().SetPosition(Vec3(0.0f, 0.0f, 10.0f));
    enemy = &Enemy("Gunner", Vec3(0.0f), EnemyType::Range);
    gun = enemy->gameObject().GetComponent<GunScript>();
    shots = enemy->gameObject().GetComponent<AudioSource>();
    Steps(1);                  // started
    enemy->SetEnabled(false);  // the test pulls the trigger itself
  }

  Patrol* enemy = nullptr;
  GunScript* gun = nullptr;
  AudioSource* shots = nullptr;
};

TEST_F(GunTest, AimsTwoUnitsAboveThePlayerAndFiresAtMostFifteenTimesASecond) {
  gun->Shoot();
  gun->Shoot();  // the same step: once only
  EXPECT_EQ(shots->playCount(), 1);
  EXPECT_EQ(shots->clip.Get(), gun->FireSound.Get());
  // The player's position (0, 0, 10) plus two units of height gives (0, 2, 10). It is a point in
  // the world and not a direction, which is why the next check subtracts the muzzle's position
  // before it compares with the muzzle's forward axis.
  EXPECT_EQ(gun->fwd, Vec3(0.0f, 2.0f, 10.0f));
  const Transform& muzzle = gun->MuzzleFlash.Get()->transform();
  EXPECT_LT(glm::distance(muzzle.forward(), glm::normalize(gun->fwd - muzzle.position())), 1e-4f);

  // The shot fired above is the first entry, so the gap between it and the first shot of the loop
  // is measured too.
  std::vector<float> times = {GameTime().time()};
  for (int i = 0; i < 150; ++i) {  // 3 s of fixed steps, a shot asked for at each
    Steps(1);
    // A rise in the play count tells whether this call really fired or was held back by the rate
    // limit.
    const int before = shots->playCount();
    gun->Shoot();
    if (shots->playCount() > before) times.push_back(GameTime().time());
  }
  for (std::size_t i = 1; i < times.size(); ++i) {
    // The limit is 1/15 s, about 0.067 s, but shots are asked for only at 0.02 s steps. Three
    // steps (0.06 s) are too few and four (0.08 s) are enough, so real gaps lie between the limit
    // and the limit plus one step. The 1e-4 absorbs float rounding.
    EXPECT_GT(times[i] - times[i - 1], 1.0f / 15.0f - 1e-4f);
    EXPECT_LT(times[i] - times[i - 1], 1.0f / 15.0f + 0.02f + 1e-4f);  // the next step allowed
  }
  // A shot at every fourth of 150 steps makes 37, plus the one before the loop makes 38. The bound
  // leaves room for two fewer.
  EXPECT_GE(times.size(), 36u);
}

// A refused shot must not push NextTimeToFire forward. If it did, the gun would stay silent for a
// while after the transformation; here the first call after the flag clears has to fire with no
// step in between.
TEST_F(GunTest, StaysSilentWhileThePlayerTransformsOrIsDeadAndFiresAtOnceAfter) {
  controller->isTransforming = true;
  for (int i = 0; i < 20; ++i) {
    gun->Shoot();
    Steps(1);
  }
  EXPECT_EQ(shots->playCount(), 0);
  EXPECT_FLOAT_EQ(gun->NextTimeToFire, 0.0f);  // the rate limit did not move
  controller->isTransforming = false;
  gun->Shoot();
  EXPECT_EQ(shots->playCount(), 1);

  // Ten steps are 0.2 s, well past the 0.067 s interval, so the silence that follows is due to the
  // player's zero health and not to the rate limit.
  Steps(10);
  controller->currentHealth = 0;
  gun->Shoot();
  EXPECT_EQ(shots->playCount(), 1);
}

// One row of the damage table: which receivers the form's root carries, and the health values
// expected after a single hit of 10. A receiver the row leaves out counts as an untouched 100.
struct Struck {
  const char* what;
  bool character, jet, health;
  int characterHealth, jetHP, playerHP;  // afterwards, from 100 each
};

// Built the way the forms are: the damage receiver on the form's root, the hit on a child.
TEST_F(GunTest, EachHitDamagesTheFormThroughItsFirstReceiverOnly) {
  GameObject& impact = Create("Impact");
  // The impact is an inactive template. The dealer makes copies of it, which are found below by
  // the name "Impact(Clone)", so the template itself is not counted.
  impact.SetActive(false);
  // The rows with two receivers show the order of precedence: the character or the jet takes the
  // 10 and goes to 90, while the PlayerHealth beside it stays at 100. The wall has no receiver and
  // loses nothing.
  const std::vector<Struck> table = {
      {"character", true, false, false, 90, 100, 100},
      {"jet", false, true, false, 100, 90, 100},
      {"health", false, false, true, 100, 100, 90},
      {"character and health", true, false, true, 90, 100, 100},
      {"jet and health", false, true, true, 100, 90, 100},
      {"wall", false, false, false, 100, 100, 100},
  };
  auto& dealer = Create("Shots").AddComponent<OnParticleBulletCollision>();
  dealer.damage = 10;
  dealer.hitImpact = &impact;
  for (const Struck& row : table) {
    SCOPED_TRACE(row.what);
    GameObject& form = Create(row.what);
    form.transform().SetPosition(Vec3(3.0f, 0.0f, 3.0f));
    ThirdPersonCharacter* character = nullptr;
    JetFlightController* jet = nullptr;
    PlayerHealth* health = nullptr;
    if (row.character) {
      form.AddComponent<Rigidbody>();
      form.AddComponent<CapsuleCollider>();
      character = &form.AddComponent<ThirdPersonCharacter>();
    }
    if (row.jet) jet = &form.AddComponent<JetFlightController>();
    if (row.health) {
      health = &form.AddComponent<PlayerHealth>();
      // Only PlayerHealth is given its starting value here. The character and the jet are expected
      // to begin at 100 by themselves, since the table counts down from that.
      health->HP = 100;
    }
    // The hit is reported on the child, which has no receiver of its own, so the dealer has to
    // search upwards to reach the one on the root.
    GameObject& part = Create("Part", &form);
    dealer.OnParticleCollision(part);
    EXPECT_EQ(character ? character->health : 100, row.characterHealth);
    EXPECT_EQ(jet ? jet->HP : 100, row.jetHP);
    EXPECT_EQ(health ? health->HP : 100, row.playerHP);

    int impacts = 0;
    for (GameObject* root : scene().rootObjects()) {
      if (root->name() != "Impact(Clone)") continue;
      ++impacts;
      // The impact is placed above the part that was hit, by an offset that may vary between 0.05
      // and 3 units, so the test checks a range and not one position.
      const float rise = root->transform().position().y - part.transform().position().y;
      EXPECT_GE(rise, 0.05f);
      EXPECT_LE(rise, 3.0f);
      // The copy is removed at once so that the next row starts from zero and its count of one
      // stands for its own hit alone.
      Engine::Current().DestroyImmediate(*root);
    }
    EXPECT_EQ(impacts, 1);  // every hit object gets one, the player or not
  }
}

// The whole chain: the gun's particle hits the form's collider and the form takes the damage.
TEST_F(GunTest, AShotParticleThatHitsTheFormHurtsIt) {
  GameObject& form = player->gameObject();
  auto& box = form.AddComponent<BoxCollider>();
  // Three units high and centred at 1.5, the box reaches from the ground to y = 3, so the aim
  // point two units up lies inside it.
  box.center = Vec3(0.0f, 1.5f, 0.0f);
  box.size = Vec3(1.0f, 3.0f, 1.0f);
  auto& health = form.AddComponent<PlayerHealth>();
  health.HP = 100;
  ParticleSystem& flash = *gun->MuzzleFlash.Get();
  // At 40 units a second for one second a particle can travel 40 units. The near face of the box
  // is about 9.5 units from the enemy, so it is reached in roughly a quarter of a second, within
  // the 30 frames run below.
  flash.startSpeed = 40.0f;
  flash.startLifetime = 1.0f;
  flash.angle = 0.0f;
  flash.radius = 0.01f;
  // A single burst of one particle, with no steady emission and no spread, makes the damage exact:
  // one hit of 7 takes 100 to 93. A second particle could take it lower.
  flash.bursts = {{0.0f, 1}};
  flash.rateOverTime = 0.0f;
  flash.duration = 0.05f;
  flash.simulationSpace = SimulationSpace::World;
  flash.collision = true;
  auto& dealer = flash.gameObject().AddComponent<OnParticleBulletCollision>();
  dealer.damage = 7;
  Steps(1);
  gun->Shoot();
  Frames(30);
  EXPECT_EQ(health.HP, 93);
  EXPECT_EQ(controller->currentHealth, 93);  // forwarded to the shared health
}

// Fixture for the final bullet. The bullet comes from the real template, read from the relative
// folder "assets", so the tests depend on the working directory. The target stands 22 units along
// z with its Patrol disabled after one step, and the player is parked far off to the side.
class BulletTest : public EnemyTest {
 protected:
  BulletTest() {
    JsonSceneSource source(engine, "assets");
    std::vector<std::string> errors;
    bulletTemplate = source.LoadPrefab("last_bullet", errors);
    // Google Test's ASSERT macros cannot be used in a constructor, so a failed load is recorded
    // with EXPECT, along with the first loader error if there is one.
    EXPECT_NE(bulletTemplate, nullptr) << (errors.empty() ? "" : errors.front());
    player->transform().SetPosition(Vec3(60.0f, 0.0f, 60.0f));
    target = &Enemy("Target", Vec3(0.0f, 0.0f, 22.0f));
    Steps(1);
    target->SetEnabled(false);  // it stands where it is
  }
  // As the gameplay controller does: slow motion, then the bullet and its target.
  Bullet& Fire(const Vec3& from, const Vec3& hitPosition) {
    GameTime().SetTimeScale(0.1f);
    // The fixed step shrinks by the same factor of ten as the time scale. A step of 0.002 game
    // seconds at a scale of 0.1 still comes once every 0.02 real seconds, so physics runs as often
    // as at normal speed.
    GameTime().SetFixedDeltaTime(0.002f);
    GameObject& copy = engine.Instantiate(*bulletTemplate, from, Quat(1.0f, 0.0f, 0.0f, 0.0f));
    Bullet& bullet = *copy.GetComponent<Bullet>();
    // The target and the hit point are handed over right after the copy is made, before any frame
    // has run with it.
    bullet.SetAttributes(&target->gameObject(), hitPosition);
    return bullet;
  }
  // Runs the engine for a span of real time. With the slow motion set by Fire, one second here is
  // only a tenth of a second of game time.
  void Real(double seconds) { engine.RunFor(seconds, kFrame); }

  GameObject* bulletTemplate = nullptr;
  Patrol* target = nullptr;
};

TEST_F(BulletTest, CreepsOneEleventhOfTheWayInThreeRealSecondsThenFliesInAndKills) {
  const Vec3 hit(0.0f, 2.5f, 22.0f);
  Bullet& bullet = Fire(Vec3(0.0f), hit);
  // The kill removes the Patrol component, so the test watches it through a Ref that can report
  // its end. The mesh reference is copied out now because it could not be read from the Patrol
  // afterwards.
  const Ref<Patrol> patrol(*target);
  const Ref<GameObject> mesh = target->EnemyMesh;
  const Vec3 dir = glm::normalize(hit);
  EXPECT_FALSE(bullet.bulletMesh.Get()->activeSelf());

  Real(0.25);
  EXPECT_TRUE(bullet.bulletMesh.Get()->activeSelf());  // 0.2 real seconds after it started
  Real(1.25);                                          // 1.5 s
  // One unit at half time and two units at three seconds: the creep runs at an even pace, covering
  // only a small part of the roughly 22.1 units to the hit point.
  EXPECT_NEAR(glm::length(bullet.transform().position()), 1.0f, 0.03f);
  Real(1.5);  // 3 s
  const Vec3 crept = bullet.transform().position();
  EXPECT_NEAR(glm::length(crept), 2.0f, 0.01f);
  EXPECT_LT(glm::distance(glm::normalize(crept), dir), 1e-4f);
  // Its forward axis points straight away from the hit point.
  EXPECT_LT(glm::distance(bullet.transform().forward(), -dir), 1e-3f);
  // The clip's events on the way.
  EXPECT_TRUE(bullet.bulletTailObject.Get()->activeSelf());
  EXPECT_TRUE(bullet.middlePart_Particle.Get()->activeSelf());
  EXPECT_TRUE(bullet.endPart_Particle.Get()->activeSelf());
  EXPECT_TRUE(patrol.Alive());
  EXPECT_FALSE(bullet.isCamSeparated);

  // Stops on the first frame in which the Patrol is gone, within three more seconds, so the checks
  // below see the state at the moment of the kill.
  ASSERT_TRUE(FramesUntil([&] { return !patrol.Alive(); }, 60 * 3));
  EXPECT_LT(glm::distance(bullet.transform().position(), hit), 1e-3f);
  EXPECT_FALSE(mesh.Get()->activeSelf());
  EXPECT_TRUE(bullet.isCamSeparated);
  EXPECT_FALSE(bullet.bulletTailObject.Get()->activeSelf());
  Camera* cam = bullet.cam.Get();
  // The camera has left the bullet's hierarchy and can go on showing the scene after the impact
  // while its field of view moves to 85.
  EXPECT_EQ(cam->transform().parent(), nullptr);
  Real(2.1);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 85.0f);

  engine.Destroy(bullet.gameObject());
  Frames(1);
  // Since the camera is no longer a child, destroying the bullet does not take it along. The
  // bullet has to switch it off itself when it goes, or the camera would remain active.
  EXPECT_FALSE(cam->gameObject().activeSelf());
}

TEST_F(BulletTest, ABulletWhoseEnemyAlreadyDiedRunsNoSecondDeath) {
  target->health = 100;
  target->OnHit(Vec3(0.0f));  // a normal kill: its own death, the component goes
  // The sound is fetched from the enemy's object, which outlasts the Patrol component. The normal
  // kill plays it once, and a second death run by the bullet would raise the count to two.
  const AudioSource* deathSound = target->gameObject().GetComponent<AudioSource>();
  Bullet& bullet = Fire(Vec3(0.0f), Vec3(0.0f, 1.0f, 22.0f));
  // Five real seconds cover the three-second creep and the flight after it. The bullet must still
  // arrive although there is no one left to kill.
  Real(5.0);
  EXPECT_LT(glm::distance(bullet.transform().position(), Vec3(0.0f, 1.0f, 22.0f)), 1e-3f);
  EXPECT_EQ(deathSound->playCount(), 1);
}

// The int argument is used as a flag. The method is called directly, with no frame run, so the
// parts have to appear within the call and not through the clip.
TEST_F(BulletTest, DropBulletPartShowsTheMiddlePartForNonZeroAndTheEndPartForZero) {
  GameObject& copy = engine.Instantiate(*bulletTemplate);
  Bullet& bullet = *copy.GetComponent<Bullet>();
  bullet.DropBulletPart(1);
  EXPECT_TRUE(bullet.middlePart_Particle.Get()->activeSelf());
  EXPECT_FALSE(bullet.endPart_Particle.Get()->activeSelf());
  bullet.DropBulletPart(0);
  EXPECT_TRUE(bullet.endPart_Particle.Get()->activeSelf());
}

TEST_F(EnemyTest, AnExplosionPlaysItsParticlesWhenItShowsAndGoesAfterFourSeconds) {
  GameObject& boom = Create("Boom");
  boom.SetActive(false);
  auto& fire = boom.AddComponent<ParticleSystem>();
  // Neither system plays on awake, so if they are playing after activation it is AerialExplosion
  // that started them. The object stays inactive until both references are set, because activation
  // is what sets off the effect.
  fire.playOnAwake = false;
  fire.looping = false;
  fire.rateOverTime = 0.0f;
  fire.bursts = {{0.0f, 20}};
  GameObject& sparksObject = Create("Sparks", &boom);
  auto& sparks = sparksObject.AddComponent<ParticleSystem>();
  sparks.playOnAwake = false;
  auto& explosion = boom.AddComponent<AerialExplosion>();
  explosion.ExplodeVideoParticles = &fire;
  explosion.SparkTrailsParticles = &sparks;
  const Ref<GameObject> ref(boom);
  boom.SetActive(true);
  EXPECT_TRUE(fire.isPlaying());
  EXPECT_TRUE(sparks.isPlaying());
  Frames(3);
  EXPECT_GT(fire.particleCount(), 0);
  // With the three frames before, this makes 238 frames at 60 a second, about 3.97 s, and the
  // object must still exist. Three more make 241, about 4.02 s, and it must be gone.
  Frames(60 * 4 - 5);
  EXPECT_TRUE(ref.Alive());
  Frames(3);
  EXPECT_FALSE(ref.Alive());
}

// The designer's templates: both enemies and the last bullet load, are wired, and fight.
TEST_F(EnemyTest, TheEnemyAndBulletTemplatesLoadWiredUp) {
  JsonSceneSource source(engine, "assets");
  for (const char* name : {"enemies/sentinel", "enemies/hornet", "last_bullet"}) {
    std::vector<std::string> errors;
    EXPECT_NE(source.LoadPrefab(name, errors), nullptr) << name;
    EXPECT_TRUE(errors.empty()) << name << ": " << (errors.empty() ? "" : errors.front());
  }
  std::vector<std::string> errors;
  struct Kind {
    const char* prefab;
    EnemyType type;
  };
  for (const Kind& kind :
       {Kind{"enemies/sentinel", EnemyType::Melee}, Kind{"enemies/hornet", EnemyType::Range}}) {
    SCOPED_TRACE(kind.prefab);
    GameObject* prefab = source.LoadPrefab(kind.prefab, errors);
    ASSERT_NE(prefab, nullptr);
    GameObject& copy = engine.Instantiate(*prefab, Vec3(0.0f), Quat(1.0f, 0.0f, 0.0f, 0.0f));
    // The Patrol sits below the copy's root and not on it. The waypoint checks further down rely
    // on that: the points belong to the root but not to the walking enemy, so they do not move
    // with it.
    Patrol* patrol = copy.GetComponentInChildren<Patrol>();
    ASSERT_NE(patrol, nullptr);
    EXPECT_EQ(patrol->enemytype, kind.type);
    EXPECT_EQ(patrol->gameObject().tag(), "Enemy");
    EXPECT_EQ(patrol->BoomEffects.size(), 4u);
    for (const Ref<GameObject>& boom : patrol->BoomEffects) {
      ASSERT_TRUE(boom.Alive());
      EXPECT_TRUE(boom.Get()->transform().IsChildOf(patrol->transform()));
      EXPECT_NE(boom.Get()->GetComponent<AerialExplosion>(), nullptr);
    }
    ASSERT_TRUE(patrol->EnemyMesh.Alive());
    EXPECT_TRUE(patrol->DeathAnimation.Alive());
    // The waypoints stay where the enemy was placed while it walks.
    ASSERT_EQ(patrol->points.size(), 4u);
    for (const Ref<Transform>& point : patrol->points) {
      ASSERT_TRUE(point.Alive());
      EXPECT_FALSE(point.Get()->IsChildOf(patrol->transform()));
      EXPECT_TRUE(point.Get()->IsChildOf(copy.transform()));
    }
    if (kind.type == EnemyType::Range) {
      const GunScript* gun = patrol->gameObject().GetComponent<GunScript>();
      ASSERT_NE(gun, nullptr);
      ASSERT_TRUE(gun->MuzzleFlash.Alive());
      EXPECT_NE(gun->MuzzleFlash.Get()->gameObject().GetComponent<OnParticleBulletCollision>(),
                nullptr);
    }
    Steps(1);
    EXPECT_EQ(patrol->AIState, State::Run);
    // The object has to be reached after the hit, when its Patrol component no longer exists, so a
    // reference to it is taken beforehand.
    const Ref<GameObject> robot(patrol->gameObject());
    patrol->OnHit(Vec3(0.0f));
    Steps(1);
    // One of the four explosions shows, and the wreck lies where the enemy fell.
    EXPECT_EQ(robot.Get()->GetComponentsInChildren<AerialExplosion>().size(), 1u);
    EXPECT_FALSE(robot.Get()->GetComponent<Patrol>());
    Steps(12);
  }
  EXPECT_TRUE(errors.empty());
}

// What --check says of an enemy, a gun and a bullet that lack their parts.
TEST(EnemyPrefabs, CheckNamesWhatAnEnemyGunOrBulletIsMissing) {
  TempDir dir;
  const auto prefabs = dir.path() / "assets" / "prefabs";
  std::filesystem::create_directories(prefabs);
  std::ofstream(prefabs / "bare.json") << R"({"name": "Bare", "components": [
      {"type": "Patrol", "enemytype": "Range", "BoomEffects": [{"ref": "/Bare/B"}]},
      {"type": "GunScript", "FireRate": 0}], "children": [{"name": "B"}]})";
  std::ofstream(prefabs / "shot.json") << R"({"name": "Shot", "components": [{"type": "Bullet"}]})";
  std::vector<std::string> ours;
  // Problems outside the prefabs folder are dropped, because this nearly empty assets folder may
  // cause others that do not matter here.
  for (const std::string& problem : CheckAssets(dir.path() / "assets"))
    if (problem.find("prefabs/") != std::string::npos) ours.push_back(problem);
  const std::string bare = "assets/prefabs/bare.json: /Bare: ";
  // Comparing whole vectors fixes the order as well as the wording. The list is sorted as plain
  // text, so "GunScript.FireRate" precedes "GunScript: no AudioSource" because a dot sorts before
  // a colon. A new check has to be added here at its sorted place.
  EXPECT_EQ(ours, (std::vector<std::string>{
                      bare + "GunScript.FireRate: must be above 0 shots per second",
                      bare + "GunScript.MuzzleFlash: not set; the gun has nothing to fire",
                      bare + "GunScript: no AudioSource on the gun's object (or GunPlay) for "
                             "its shot sound",
                      bare + "Patrol.BoomEffects: 1 set; the explosion is drawn from four",
                      bare + "Patrol.EnemyMesh: not set; the model could not be hidden",
                      bare + "Patrol: no Animator on the enemy",
                      bare + "Patrol: no AudioSource (death sound) on the enemy",
                      bare + "Patrol: no BoxCollider on the enemy",
                      bare + "Patrol: no MinimapMarker on the enemy",
                      bare + "Patrol: no NavMeshAgent on the enemy",
                      "assets/prefabs/shot.json: /Shot: Bullet.cam: not set; the last bullet "
                      "shows through its own camera",
                      "assets/prefabs/shot.json: /Shot: Bullet: no Animation with the clip "
                      "\"BulletCamModified_Final\" on the bullet's object",
                  }));
}

}  // namespace
}  // namespace sb::testing
