#pragma once
// What a running level offers the actors in it: the form in play, its health, the level's
// state, and the calls that report back (damage, a fall, a kill, a form checkpoint reached).
// The gameplay controller is the one implementation; the actors sit below gameplay and reach
// it only through this.
//
//   LevelLink::Current()     the live level, or null outside one (a menu, a test scene)
//   LevelLink::SetLookup(f)  the gameplay library installs how to find it when it loads

#include "platform/core/transform.h"
#include "vocabulary/fail_cause.h"
#include "vocabulary/player_type.h"

namespace sb {

class Component;
class GameObject;
class JetView;
class Transform;

class LevelLink {
 public:
  using Lookup = LevelLink* (*)();
  static LevelLink* Current();
  static void SetLookup(Lookup lookup);

  // The form in play (a PlayerController), or null before the first spawn.
  virtual Component* CurrentForm() const = 0;
  virtual int CurrentHealth() const = 0;
  virtual bool Transforming() const = 0;
  virtual bool LevelEnded() const = 0;
  virtual bool PlayerDead() const = 0;
  virtual bool LastEnemyLeft() const = 0;
  virtual int EnemiesKilled() const = 0;
  // The current level's enemy count, 0 without a level.
  virtual int EnemiesInLevel() const = 0;
  // The camera that follows a form, and the jet's view of the gameplay model.
  virtual Transform* FormCamera(PlayerType form) const = 0;
  virtual JetView* FlyingView() const = 0;

  virtual void TakeDamage(int damage) = 0;
  virtual void SetFailCause(FailCause cause) = 0;
  virtual void OnEnemyDeath(GameObject* enemy, const Vec3& hitPosition) = 0;
  // The player reached the checkpoint of the next form.
  virtual void ChangePlayer() = 0;

 protected:
  ~LevelLink() = default;
};

}  // namespace sb
