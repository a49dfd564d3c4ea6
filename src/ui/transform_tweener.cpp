/*
 * Starts one tween per activation on the object's transform, in local space. OnEnable ends earlier
 * tweens, sets the start value and builds the motion for tweenType, then applies the settings that
 * the three kinds share. No handle to the motion is kept, since the next activation finds it by
 * its target.
 */
#include "ui/transform_tweener.h"

#include "platform/core/game_object.h"
#include "platform/data/field_codecs.h"
#include "platform/tween/shortcuts.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/rect_transform.h"
#include "ui/tween_enum_names.h"

namespace sb {

const std::vector<std::pair<std::string_view, TransformTweener::TweenType>>&
EnumNames<TransformTweener::TweenType>::Values() {
  using T = TransformTweener::TweenType;
  // The list is built once, on the first call, and later calls return the same one.
  static const std::vector<std::pair<std::string_view, T>> values = {
      {"Scale", T::Scale}, {"Position", T::Position}, {"Rotation", T::Rotation}};
  return values;
}

SB_REGISTER(TransformTweener) {
  t.Field("tweenType", &TransformTweener::tweenType)
      .Field("isLoop", &TransformTweener::isLoop)
      .Field("isSound", &TransformTweener::isSound)
      .Field("delay", &TransformTweener::delay)
      .Field("duration", &TransformTweener::duration)
      .Field("startVector", &TransformTweener::startVector)
      .Field("endVector", &TransformTweener::endVector)
      .Field("loopType", &TransformTweener::loopType)
      .Field("ease", &TransformTweener::ease);
}

void TransformTweener::OnEnable() {
  Transform& t = transform();
  // Has to come before the start value is set, or a tween still running would go on writing its
  // own values over it.
  tween::Kill(t);
  // On an interface object the rectangle is part of the transform, as far as tweens go.
  if (RectTransform* r = gameObject().GetComponent<RectTransform>()) tween::Kill(*r);

  Tween motion;
  switch (tweenType) {
    case TweenType::Scale:
      t.SetLocalScale(startVector);
      motion = tween::Scale(t, endVector, duration);
      break;
    case TweenType::Position:
      t.SetLocalPosition(startVector);
      motion = tween::LocalMove(t, endVector, duration);
      break;
    case TweenType::Rotation:
      t.SetLocalEulerAngles(startVector);
      // With Fast, an axis going from 0 to 270 degrees turns back by 90 rather than forward by
      // 270.
      motion = tween::LocalRotate(t, endVector, duration, RotateMode::Fast);
      break;
  }
  motion.SetEase(ease).SetIgnoreTimeScale(true).SetLoops(isLoop ? -1 : 1).SetDelay(delay);
}

}  // namespace sb
