#pragma once
// A physics world with the tween engine, and the pieces the weapons' tests build: targets
// that record their hits, templates for bullets and missiles, and a launcher on a shooter.

#include <functional>
#include <vector>

#include "platform/kits/weapons/damage.h"
#include "platform/kits/weapons/launcher.h"
#include "platform/kits/weapons/missile.h"
#include "platform/kits/weapons/weapon_damage.h"
#include "platform/physics/physics_fixture.h"
#include "platform/tween/tween_engine.h"

namespace sb::testing {

// Takes hits and writes them down; optionally asks homing missiles to strike at once, and
// runs onHit inside the hit (as the game's handlers do).
class HitLog final : public ComponentOf<HitLog>, public Damageable {
 public:
  std::vector<HitInfo> hits;
  bool strikeNow = false;
  std::function<void()> onHit;

  void OnHit(const HitInfo& hit) override {
    hits.push_back(hit);
    if (onHit) onHit();
  }
  bool WantsImmediateStrike() const override { return strikeNow; }
};

// Moves its object by velocity each frame.
class Drift final : public ComponentOf<Drift> {
 public:
  Vec3 velocity{0.0f};
  void Update() override { transform().Translate(velocity * GameTime().deltaTime()); }
};

class WeaponsTest : public PhysicsTest {
 public:
  WeaponsTest() { engine.AddSystem<TweenEngine>(); }

  // A 2 m box target with a hit log.
  HitLog& Target(const std::string& name, const Vec3& position, const std::string& tag = "Enemy") {
    BoxCollider& box = Box(name, position, Vec3(2.0f));
    box.gameObject().SetTag(tag);
    return box.gameObject().AddComponent<HitLog>();
  }

  GameObject& Template(const std::string& name) {
    return engine.scenes().templates().CreateObject(name);
  }
  // A template impact effect, to count the copies made of it.
  GameObject& Effect() {
    if (!effect_) effect_ = &Template("Spark");
    return *effect_;
  }
  Projectile& BulletTemplate(float speed = 100.0f) {
    GameObject& t = Template("Bullet");
    auto& p = t.AddComponent<Projectile>();
    p.speed = speed;
    t.AddComponent<WeaponDamage>().impactEffect = Ref<GameObject>(Effect());
    return p;
  }
  HomingMissile& MissileTemplate(float speed = 30.0f, float turnRate = 360.0f) {
    GameObject& t = Template("Missile");
    auto& m = t.AddComponent<HomingMissile>();
    m.speed = speed;
    m.turnRate = turnRate;
    m.lifeTime = 10.0f;
    t.AddComponent<WeaponDamage>().impactEffect = Ref<GameObject>(Effect());
    return m;
  }

  // A launcher 2 m behind its shooter's body, so that its shots start out through the
  // shooter's own box.
  Launcher& Shooter(GameObject& shot, const Vec3& position = Vec3(0.0f)) {
    GameObject& body = Object("Shooter", position);
    body.AddComponent<BoxCollider>().size = Vec3(3.0f);
    Body(body, true);
    GameObject& mount = Create("Launcher", &body);
    mount.transform().SetLocalPosition(Vec3(0, 0, -2));
    auto& launcher = mount.AddComponent<Launcher>();
    launcher.projectile = Ref<GameObject>(shot);
    launcher.targetTag = "Enemy";
    return launcher;
  }

  int EffectCopies() {
    int n = 0;
    engine.scenes().ForEachObject(true, [&](GameObject& o) {
      n += o.name() == "Spark(Clone)";
      return true;
    });
    return n;
  }

 private:
  GameObject* effect_ = nullptr;
};

}  // namespace sb::testing
