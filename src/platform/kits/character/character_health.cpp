/*
 * Takes hits off a health count and reports each death once. A hit is recorded and subtracted
 * before onDamaged runs; OnDied and then onDeath follow if no health is left. deathReported_ links
 * TakeDamage to SetHealth: a death sets it, and a new health above 0 clears it for the next one.
 */
#include "platform/kits/character/character_health.h"

#include <algorithm>

#include "platform/kits/character/character_health_fields.h"

namespace sb {

SB_REGISTER(CharacterHealth) {
  CharacterHealth::DescribeHealth(t);
  t.DumpState(&CharacterHealth::DumpHealth);
}

void CharacterHealth::TakeDamage(const DamageRecord& damage) {
  if (damage.amount < 1 || isDead()) return;
  lastDamage_ = damage;
  ++hitCount_;
  // Widened: a huge hit on low health must not wrap around.
  health = static_cast<int>(std::max<long long>(0, static_cast<long long>(health) - damage.amount));
  const DamageRecord hit = damage;  // a listener may take another hit meanwhile
  onDamaged.Invoke(hit);
  // Checked after the listeners: a nested hit may have reported this death already, or a SetHealth
  // may have revived the character.
  if (isDead() && !deathReported_) {
    deathReported_ = true;
    OnDied();
    onDeath.Invoke();
  }
}

void CharacterHealth::SetHealth(int value) {
  health = value;
  if (health > 0) deathReported_ = false;
}

void CharacterHealth::SetMaxHealth(int value) {
  maxHealth = std::max(1, value);
  health = std::min(health, maxHealth);
}

std::string CharacterHealth::DumpHealth(const CharacterHealth& h) {
  return "health=" + std::to_string(h.health) + " maxHealth=" + std::to_string(h.maxHealth) +
         " isDead=" + (h.isDead() ? "1" : "0") +
         " lastDamage=" + std::to_string(h.lastDamage_.amount) +
         " hits=" + std::to_string(h.hitCount_);
}

}  // namespace sb
