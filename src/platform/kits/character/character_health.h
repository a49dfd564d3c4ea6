#pragma once
// Health and maximum health of a character, with damage, death and the events other code
// hooks. The third-person character is one (third_person_character.h); the component also
// serves on its own for anything that takes hits the same way.
//
//   health, maxHealth                 designer fields; health 0 or less reads as dead
//   TakeDamage(DamageRecord)          a hit: amounts below 1 do nothing; the amount is
//                                     recorded (lastDamage) and taken off health, which stops
//                                     at 0; a dead character takes no more hits
//   SetHealth, SetMaxHealth           as the game pushes its shared health into a form;
//                                     SetHealth above 0 brings a dead character back
//   onDamaged(DamageRecord), onDeath()   owner-bound events; onDeath fires once per death
//
// Handlers for the automation: "TakeDamage" (int), "SetHealth" (int), "SetMaxHealth" (int).

#include <string>

#include "platform/core/component.h"
#include "platform/core/transform.h"
#include "platform/kits/owned_event.h"

namespace sb {

template <class T>
class TypeBuilder;

// One hit: how much, and where it came from when the dealer knows.
struct DamageRecord {
  int amount = 0;
  Ref<GameObject> sender;
  Vec3 hitPosition{0.0f};
};

class CharacterHealth : public ComponentOf<CharacterHealth> {
 public:
  int maxHealth = 100;
  int health = 100;

  // Damage
  void TakeDamage(const DamageRecord& damage);
  void TakeDamage(int amount) { TakeDamage(DamageRecord{amount}); }
  const DamageRecord& lastDamage() const { return lastDamage_; }
  int hitCount() const { return hitCount_; }

  // Health
  void SetHealth(int value);
  void SetMaxHealth(int value);  // at least 1; health above it comes down to it
  bool isDead() const { return health <= 0; }

  OwnedEvent<const DamageRecord&> onDamaged;
  OwnedEvent<> onDeath;

  template <class T>
  static void DescribeHealth(TypeBuilder<T>& t);  // the fields and handlers, for subclasses
  static std::string DumpHealth(const CharacterHealth& h);

 protected:
  // Called once when health reaches 0, before onDeath.
  virtual void OnDied() {}

 private:
  DamageRecord lastDamage_;
  int hitCount_ = 0;
  bool deathReported_ = false;
};

}  // namespace sb
