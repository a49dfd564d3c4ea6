/*
 * Turns a TweenerPass into one running tween: old tweens are killed first, so none can overwrite
 * the start value set next, then the channel's tween is made and given its timing.
 */
#include "ui/tweener_pass.h"

#include "platform/tween/tween_engine.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_tweens.h"

namespace sb {

Tween PlayTweenerPass(Transform& t, RectTransform* rect, const TweenerPass& pass) {
  // On an interface object the rectangle is part of the transform, as far as tweens go.
  tween::Kill(t);
  if (rect) tween::Kill(*rect);

  Tween motion;
  switch (pass.channel) {
    case TweenerChannel::Scale:
      t.SetLocalScale(pass.start);
      motion = tween::Scale(t, pass.end, pass.duration);
      break;
    case TweenerChannel::LocalPosition:
      t.SetLocalPosition(pass.start);
      motion = tween::LocalMove(t, pass.end, pass.duration);
      break;
    case TweenerChannel::AnchoredPosition:
      // Without a rectangle an empty Tween goes back; the transform's old tweens are already dead
      // by now.
      if (!rect) return motion;
      rect->SetAnchoredPosition3D(pass.start);
      motion = tween::AnchorPos3D(*rect, pass.end, pass.duration, false);
      break;
    case TweenerChannel::Rotation:
      t.SetLocalEulerAngles(pass.start);
      motion = tween::LocalRotate(t, pass.end, pass.duration, pass.rotateMode);
      break;
  }
  // A loop count of -1 repeats without end.
  return motion.SetEase(pass.ease)
      .SetIgnoreTimeScale(true)
      .SetLoops(pass.loop ? -1 : 1)
      .SetDelay(pass.delay);
}

}  // namespace sb
