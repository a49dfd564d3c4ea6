#include "ui/lock_badge.h"

#include "platform/core/game_object.h"
#include "platform/data/field_codecs.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"

namespace sb {

SB_REGISTER(LockBadge) {
  t.Field("button", &LockBadge::button, "the choice it locks; none: the nearest Button above it")
      .Handler("Refresh", &LockBadge::Refresh);
}

void LockBadge::OnEnable() {
  if (!button)
    if (GameObject* above = gameObject().parent())
      button = Ref<Button>(above->GetComponentInParent<Button>());
  Refresh();
}

// Following each frame, after the screens' Update has (un)locked their buttons, keeps the lock
// true to what a press would do, whoever changed it.
void LockBadge::LateUpdate() {
  Refresh();
}

void LockBadge::Refresh() {
  Graphic* graphic = gameObject().GetComponent<Graphic>();
  if (!graphic) return;
  const Button* b = button.Get();
  const bool locked = b && !b->interactable;
  if (graphic->enabled() != locked) graphic->SetEnabled(locked);
}

}  // namespace sb
