/*
 * Starts an alpha fade on the object's canvas group whenever the component is enabled.
 */
#include "ui/fade_tweener.h"

#include "platform/core/game_object.h"
#include "platform/data/field_codecs.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/ui_tweens.h"

namespace sb {

SB_REGISTER(FadeTweener) {
  t.Field("startFadeValue", &FadeTweener::startFadeValue,
          "alpha at once when the object becomes active, 0 to 1")
      .Field("endFadeValue", &FadeTweener::endFadeValue, "alpha it fades to, 0 to 1")
      .Field("delay", &FadeTweener::delay, "seconds before the fade")
      .Field("duration", &FadeTweener::duration, "seconds the fade takes");
}

void FadeTweener::OnEnable() {
  CanvasGroup* group = gameObject().GetComponent<CanvasGroup>();
  if (!group) group = &gameObject().AddComponent<CanvasGroup>();
  // Must come before the fade so that the start value already holds during the delay. From 0 to 1
  // with delay 0.5 and duration 1, alpha stays at 0 for half a second and reaches 1 at 1.5 s.
  group->SetAlpha(startFadeValue);
  tween::Fade(*group, endFadeValue, duration).SetDelay(delay);
}

}  // namespace sb
