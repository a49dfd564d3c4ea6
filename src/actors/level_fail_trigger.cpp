#include "actors/level_fail_trigger.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/data/field_codecs.h"
#include "platform/data/registry.h"
#include "platform/physics/collider.h"
#include "vocabulary/level_link.h"

namespace sb {

void LevelFailTrigger::OnTriggerEnter(Collider& other) {
  // A form's own triggers (an attack's hit sphere) reaching over the edge are not the form.
  if (other.isTrigger || !other.gameObject().CompareTag("Player")) return;
  LevelLink* level = LevelLink::Current();
  // A player already at 0 (a second collider of the same form, or an earlier hit) has nothing
  // left to take; a negative amount would heal them.
  if (!level || level->CurrentHealth() <= 0) return;
  // Said once, so that a level lost this way shows where.
  const Vec3 p = other.transform().position();
  Log::Info(other.gameObject().Path() + " entered the fail zone " + gameObject().Path() + " at " +
            FormatVector(&p.x, 3));
  level->SetFailCause(cause);
  level->TakeDamage(level->CurrentHealth());
}

SB_REGISTER(LevelFailTrigger) {
  t.Field("cause", &LevelFailTrigger::cause, "the reason the fail window names");
}

}  // namespace sb
