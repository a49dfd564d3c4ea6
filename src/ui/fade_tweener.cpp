/*
 * On each activation, puts the canvas group at its start alpha and hands the rest of the fade to
 * the tween engine.
 */
#include "ui/fade_tweener.h"

#include "platform/core/game_object.h"
#include "platform/data/field_codecs.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/ui_tweens.h"

namespace sb {

SB_REGISTER(FadeTweener) {
  t.Field("startFadeValue", &FadeTweener::startFadeValue)
      .Field("endFadeValue", &FadeTweener::endFadeValue)
      .Field("delay", &FadeTweener::delay)
      .Field("duration", &FadeTweener::duration);
}

void FadeTweener::OnEnable() {
  CanvasGroup* group = gameObject().GetComponent<CanvasGroup>();
  if (!group) group = &gameObject().AddComponent<CanvasGroup>();
  // Set directly rather than by the tween, so the group already has its start alpha while delay
  // runs.
  group->SetAlpha(startFadeValue);
  tween::Fade(*group, endFadeValue, duration).SetDelay(delay);
}

}  // namespace sb
