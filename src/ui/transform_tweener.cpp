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
  static const std::vector<std::pair<std::string_view, T>> values = {
      {"Scale", T::Scale}, {"Position", T::Position}, {"Rotation", T::Rotation}};
  return values;
}

SB_REGISTER(TransformTweener) {
  t.Field("tweenType", &TransformTweener::tweenType, "what it animates")
      .Field("isLoop", &TransformTweener::isLoop, "repeats without end")
      .Field("isSound", &TransformTweener::isSound, "not used")
      .Field("delay", &TransformTweener::delay, "seconds before it moves")
      .Field("duration", &TransformTweener::duration, "seconds a pass takes")
      .Field("startVector", &TransformTweener::startVector,
             "the value at once when the object becomes active")
      .Field("endVector", &TransformTweener::endVector, "the value it moves to")
      .Field("loopType", &TransformTweener::loopType, "not used: loops start over")
      .Field("ease", &TransformTweener::ease, "the pace of the motion");
}

void TransformTweener::OnEnable() {
  Transform& t = transform();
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
      motion = tween::LocalRotate(t, endVector, duration, RotateMode::Fast);
      break;
  }
  motion.SetEase(ease).SetIgnoreTimeScale(true).SetLoops(isLoop ? -1 : 1).SetDelay(delay);
}

}  // namespace sb
