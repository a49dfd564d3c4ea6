/*
 * Builds a small level for enemy tests: the constructor installs an in-memory store, adds the
 * systems, bakes the ground and ties controller, level and player together. A test then calls
 * Enemy() for each opponent, PlayerAt() to set the distance and Steps() to let time pass.
 */
#pragma once
// A flat navigation ground with a gameplay controller (no model: its set-up stays off), a level
// of `total` enemies, a player form, and builders for enemies with everything a template has.

#include <memory>
#include <string>

#include "actors/gun_script.h"
#include "actors/patrol.h"
#include "gameplay/gameplay_controller.h"
#include "gameplay/level.h"
#include "platform/anim/animator.h"
#include "platform/anim/particle_system.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/kits/minimap/minimap.h"
#include "platform/nav/nav_fixture.h"
#include "platform/physics/physics_world.h"
#include "platform/services/services.h"
#include "platform/store/memory_preference_store.h"
#include "platform/tween/tween_engine.h"

namespace sb::testing {

class EnemyTest : public NavTest {
 protected:
  EnemyTest() : sound(std::make_unique<AudioClip>("shot", 0.2f)) {
    // Comes first, so that the set-up below already works on this store; the one before is kept
    // for the destructor.
    previousStore_ = Services::Install(&store);
    engine.AddSystem<PhysicsWorld>();
    engine.AddSystem<TweenEngine>();
    Ground(200.0f);
    Bake();
    controller = &Create("Game").AddComponent<GameplayController>();
    GameObject& levelObject = Create("Level");
    level = &levelObject.AddComponent<LevelModel>();
    // Stays 3 however many enemies a test makes, as Enemy() does not touch it.
    level->targetEnemyCount = 3;
    auto& levelController = levelObject.AddComponent<LevelController>();
    levelController.levelModel = level;
    controller->currentLevelController = &levelController;
    player = &Create("Player").AddComponent<PlayerController>();
    controller->currentPlayerController = player;
  }
  ~EnemyTest() override {
    // Unloading comes first, while the store and the sound, both members, still exist for the
    // objects being torn down.
    engine.scenes().UnloadAll();
    Services::Install(previousStore_);
  }

  Patrol& Enemy(const std::string& name, const Vec3& at, EnemyType type = EnemyType::Melee) {
    GameObject& o = Create(name);
    o.SetActive(false);  // wired up before its hooks run, as a template copy is
    o.transform().SetPosition(at);
    o.AddComponent<NavMeshAgent>();
    auto& animator = o.AddComponent<Animator>();
    animator.states = {AnimState("Death"), AnimState("Shoot", "Shoot"), AnimState("Run", "Run"),
                       AnimState("Walk", "Walk"), AnimState("Idle")};
    animator.defaultState = "Idle";
    auto& death = o.AddComponent<AudioSource>();
    // Otherwise activating the enemy below would play its death sound.
    death.playOnAwake = false;
    death.clip = Ref<AudioClip>(*sound);
    o.AddComponent<BoxCollider>();
    o.AddComponent<MinimapMarker>();
    auto& patrol = o.AddComponent<Patrol>();
    patrol.enemytype = type;
    // The distances nest, 4 within 10 within 30: PlayerAt(enemy, 7) puts the player inside the
    // chase distance but outside attack range.
    patrol.StartChaseDistance = 10.0f;
    patrol.LoseDistance = 30.0f;
    patrol.AttackRange = 4.0f;
    patrol.ChaseSpeed = 5.0f;
    patrol.EnemyMesh = &Create("Mesh", &o);
    for (int i = 0; i < 4; ++i) {
      GameObject& boom = Create("Boom" + std::to_string(i), &o);
      // Starts inactive, so a test can tell when an effect has been switched on.
      boom.SetActive(false);
      patrol.BoomEffects.emplace_back(&boom);
    }
    if (type == EnemyType::Range) {
      auto& gun = o.AddComponent<GunScript>();
      GameObject& muzzle = Create("Muzzle", &o);
      muzzle.transform().SetLocalPosition(Vec3(0.0f, 1.5f, 0.6f));
      auto& flash = muzzle.AddComponent<ParticleSystem>();
      // Neither starts by itself nor loops, so a playing flash means that something fired it.
      flash.playOnAwake = false;
      flash.looping = false;
      gun.MuzzleFlash = &flash;
      gun.FireSound = Ref<AudioClip>(*sound);
    }
    o.SetActive(true);
    return patrol;
  }

  static AnimatorState AnimState(const std::string& name, const std::string& when = {}) {
    AnimatorState s;
    s.name = name;
    // Without a name the state keeps no condition, as for Death and Idle; "Run" gives the single
    // pair Run, true.
    if (!when.empty()) s.when.values = {{when, true}};
    return s;
  }

  // The player straight along +x from where the enemy stands now.
  void PlayerAt(const Patrol& enemy, float distance) {
    player->transform().SetPosition(enemy.transform().position() + Vec3(distance, 0.0f, 0.0f));
  }
  // Frames of one fixed step each.
  void Steps(int n) { Frames(n, 0.02); }

  MemoryPreferenceStore store;
  // Owned here and shared by the enemies' audio sources and guns, so it has to outlive them.
  std::unique_ptr<AudioClip> sound;
  // These three point at components owned by scene objects and dangle once the scenes are
  // unloaded.
  GameplayController* controller = nullptr;
  LevelModel* level = nullptr;
  PlayerController* player = nullptr;

 private:
  PreferenceStore* previousStore_ = nullptr;
};

}  // namespace sb::testing
