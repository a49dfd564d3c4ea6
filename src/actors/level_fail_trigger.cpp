#include "actors/level_fail_trigger.h"

#include "gameplay/gameplay_controller.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/data/field_codecs.h"
#include "platform/data/registry.h"
#include "platform/physics/collider.h"

namespace sb {

void LevelFailTrigger::OnTriggerEnter(Collider& other) {
  // A form's own triggers (an attack's hit sphere) reaching over the edge are not the form.
  if (other.isTrigger || !other.gameObject().CompareTag("Player")) return;
  GameplayController* gameplay = GameplayController::Instance();
  // A player already at 0 (a second collider of the same form, or an earlier hit) has nothing
  // left to take; a negative amount would heal them.
  if (!gameplay || gameplay->currentHealth <= 0) return;
  // Said once, so that a level lost this way shows where.
  const Vec3 p = other.transform().position();
  Log::Info(other.gameObject().Path() + " entered the fail zone " + gameObject().Path() + " at " +
            FormatVector(&p.x, 3));
  gameplay->SetFailCause(cause);
  gameplay->TakeDamage(gameplay->currentHealth);
}

SB_REGISTER(LevelFailTrigger) {
  t.Field("cause", &LevelFailTrigger::cause);
}

}  // namespace sb
