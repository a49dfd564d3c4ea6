#include <gtest/gtest.h>

#include "platform/kits/weapons/damage_holder.h"
#include "weapons_fixture.h"

namespace sb::testing {
namespace {

class ProjectileTest : public WeaponsTest {};

TEST_F(ProjectileTest, HitsWithItsOwnPositionSpawnsTheImpactAndIsDestroyed) {
  Projectile& bullet = BulletTemplate(100.0f);
  bullet.radius = 0.25f;
  bullet.gameObject().GetComponent<WeaponDamage>()->effectLifetime = 1.0f;
  Launcher& launcher = Shooter(bullet.gameObject());
  HitLog& target = Target("Target", Vec3(0, 0, 20));  // its face at z = 19
  // Neither a trigger zone nor a wall on a layer the bullet ignores stops it.
  Box("Zone", Vec3(0, 0, 8), Vec3(4.0f), true);
  Box("Glass", Vec3(0, 0, 12), Vec3(4.0f, 4.0f, 0.2f)).gameObject().SetLayer(8);
  bullet.hitMask = ~static_cast<int>(LayerBit(8));

  launcher.Shoot();
  const Ref<GameObject> shot(launcher.lastShot());
  Steps(5);  // 0.1 s: 10 m at 100 m/s, from 2 m behind the origin
  EXPECT_TRUE(target.hits.empty());
  Steps(6);
  ASSERT_EQ(target.hits.size(), 1u);
  const HitInfo& hit = target.hits[0];
  // The swept sphere's centre where it touched the face.
  EXPECT_NEAR(hit.position.z, 19.0f - 0.25f, 1e-3f);
  EXPECT_NEAR(hit.position.x, 0.0f, 1e-4f);
  EXPECT_EQ(hit.damage, 100);
  EXPECT_EQ(hit.source.Get()->name(), "Shooter");
  EXPECT_EQ(hit.struck.Get(), &target.gameObject());
  EXPECT_FALSE(shot.Alive());
  EXPECT_EQ(EffectCopies(), 1);
  Steps(52);  // the effect's second of game time
  EXPECT_EQ(EffectCopies(), 0);
  EXPECT_EQ(target.hits.size(), 1u);
}

TEST_F(ProjectileTest, AMissIsRemovedAfterItsLifetime) {
  Projectile& bullet = BulletTemplate(50.0f);
  bullet.lifeTime = 0.5f;
  Launcher& launcher = Shooter(bullet.gameObject());
  launcher.Shoot();
  const Ref<GameObject> shot(launcher.lastShot());
  Steps(24);
  ASSERT_TRUE(shot.Alive());
  Steps(1);
  EXPECT_FALSE(shot.Alive());
  EXPECT_EQ(EffectCopies(), 0);
}

TEST_F(ProjectileTest, AHomingMissileCatchesAMovingTargetAndFliesStraightOnceItIsGone) {
  Launcher& launcher = Shooter(MissileTemplate(30.0f, 180.0f).gameObject());
  launcher.lockTime = 0.0f;
  HitLog& runner = Target("Runner", Vec3(0, 0, 30));
  runner.gameObject().AddComponent<Drift>().velocity = Vec3(8, 0, 0);
  Steps(1);
  ASSERT_EQ(launcher.currentTarget(), &runner.gameObject());
  launcher.Shoot();
  Steps(150);
  ASSERT_EQ(runner.hits.size(), 1u);
  EXPECT_GT(runner.hits[0].position.x, 3.0f);  // caught well to the side of where it started

  // A second missile whose target is destroyed in flight keeps the heading it had.
  engine.Destroy(runner.gameObject());
  Steps(1);
  HitLog& other = Target("Other", Vec3(20, 0, 60));
  Steps(1);
  ASSERT_EQ(launcher.currentTarget(), &other.gameObject());
  launcher.Shoot();
  const Ref<GameObject> missile(launcher.lastShot());
  Steps(10);
  engine.Destroy(other.gameObject());
  Steps(1);
  const Vec3 heading = missile.Get()->transform().forward();
  const Vec3 from = missile.Get()->transform().position();
  EXPECT_GT(heading.x, 0.1f);  // it had turned towards the target
  Steps(25);
  EXPECT_LT(glm::length(missile.Get()->transform().forward() - heading), 1e-5f);
  const Vec3 travelled = missile.Get()->transform().position() - from;
  EXPECT_NEAR(glm::length(travelled), 30.0f * 0.5f, 1e-2f);
  EXPECT_LT(glm::length(glm::normalize(travelled) - heading), 1e-4f);
}

TEST_F(ProjectileTest, AMissileStrikesATargetThatWantsItAtOnceWithoutGoingOff) {
  Launcher& launcher = Shooter(MissileTemplate().gameObject());
  launcher.lockTime = 0.0f;
  HitLog& last = Target("Last", Vec3(3, 0, 90));
  last.transform().SetPosition(Vec3(3, 0.5f, 90));
  Steps(1);
  launcher.Shoot();
  launcher.Shoot();  // blocked by the fire rate
  const Ref<GameObject> missile(launcher.lastShot());
  Steps(3);
  ASSERT_TRUE(last.hits.empty());

  // From now on the target asks for the strike; its handler sets off every missile in flight,
  // as the game's kill handling does, which must not make this one go off too.
  last.strikeNow = true;
  int setOff = -1;
  last.onHit = [&setOff] { setOff = DetonateHomingMissiles(); };
  Steps(1);
  ASSERT_EQ(last.hits.size(), 1u);
  EXPECT_NEAR(last.hits[0].position.x, 3.0f, 1e-4f);
  EXPECT_NEAR(last.hits[0].position.y, 0.5f + 2.5f, 1e-4f);
  EXPECT_NEAR(last.hits[0].position.z, 90.0f, 1e-4f);
  EXPECT_EQ(setOff, 0);
  EXPECT_FALSE(missile.Alive());
  Steps(5);
  EXPECT_EQ(last.hits.size(), 1u);
  EXPECT_EQ(EffectCopies(), 0);
}

TEST_F(ProjectileTest, TriggeringTheDamageSetsAMissileOffWhereItIsHittingWhatIsNearOnce) {
  HomingMissile& missile = MissileTemplate(20.0f);
  auto* damage = missile.gameObject().GetComponent<WeaponDamage>();
  damage->explosionRadius = 5.0f;
  damage->damage = 40;
  Launcher& launcher = Shooter(missile.gameObject());
  HitLog& near = Target("Near", Vec3(3, 0, 10));
  // Two colliders of one object take the blast once.
  Box("NearPart", Vec3(0.0f), Vec3(1.0f)).transform().SetParent(&near.transform(), false);
  HitLog& far = Target("Far", Vec3(30, 0, 10));
  launcher.targetTag.clear();
  launcher.Shoot();
  const Ref<GameObject> shot(launcher.lastShot());
  Steps(25);  // 10 m out, at z = 8
  EXPECT_EQ(DetonateHomingMissiles(), 1);
  Steps(1);
  EXPECT_FALSE(shot.Alive());
  EXPECT_EQ(EffectCopies(), 1);
  ASSERT_EQ(near.hits.size(), 1u);
  EXPECT_EQ(near.hits[0].damage, 40);
  EXPECT_NEAR(near.hits[0].position.z, 8.0f, 0.05f);
  EXPECT_TRUE(far.hits.empty());
}

// Writes down what the damage holders report.
class Reports final : public ComponentOf<Reports>, public DamageListener {
 public:
  std::vector<std::string> lines;
  void OnHolderHit(DamageHolder& h, const HitInfo& hit) override {
    lines.push_back("hit " + h.gameObject().name() + " " + std::to_string(hit.damage));
  }
  void OnHolderDeath(DamageHolder& h, const HitInfo&) override {
    lines.push_back("death " + h.gameObject().name());
  }
};

TEST_F(ProjectileTest, ADamageHolderReportsEachHitAndItsDeathOnceAndGoes) {
  Reports& reports = Create("Controller").AddComponent<Reports>();
  GameObject& drone = Box("Drone", Vec3(0, 0, 30), Vec3(2.0f)).gameObject();
  auto& holder = drone.AddComponent<DamageHolder>();
  holder.hitPoints = 150;
  holder.deathEffect = Ref<GameObject>(Effect());
  const Ref<GameObject> alive(drone);
  Launcher& launcher = Shooter(BulletTemplate(200.0f).gameObject());
  launcher.fireRate = 0.0f;

  launcher.Shoot();
  Steps(10);
  EXPECT_EQ(holder.hitPoints, 50);
  launcher.Shoot();
  launcher.Shoot();  // two shots in the same step: the second lands on a dead holder
  Steps(10);
  EXPECT_FALSE(alive.Alive());
  EXPECT_EQ(reports.lines,
            (std::vector<std::string>{"hit Drone 100", "hit Drone 100", "death Drone"}));
  // The impact of each bullet and the death effect.
  EXPECT_EQ(EffectCopies(), 4);
}

}  // namespace
}  // namespace sb::testing
