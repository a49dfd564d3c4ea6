/*
 * Lowers a form's HP by each hit and passes the same damage to the current level, if there is one.
 */
#include "actors/player_health.h"

#include "platform/data/field_codecs.h"
#include "vocabulary/level_link.h"

namespace sb {

void PlayerHealth::ApplyDamage(int damage) {
  if (HP <= 0) return;
  HP -= damage;
  // The level gets the full hit: 30 on HP 10 leaves -20 and still passes 30.
  if (LevelLink* level = LevelLink::Current()) level->TakeDamage(damage);
}

SB_REGISTER(PlayerHealth) {
  t.Field("HP", &PlayerHealth::HP, "the form's health; set when the form spawns")
      .Handler("ApplyDamage", &PlayerHealth::ApplyDamage);
}

}  // namespace sb
