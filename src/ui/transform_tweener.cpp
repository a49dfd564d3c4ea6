/*
 * Registers the designer fields under their scene-file names and, on each activation, copies them
 * into a TweenerPass that PlayTweenerPass starts on the object's transform. The component keeps no
 * handle to the running motion, so a field changed during a pass counts from the next activation.
 */
#include "ui/transform_tweener.h"

#include "platform/core/game_object.h"
#include "platform/data/field_codecs.h"
#include "platform/ui/rect_transform.h"
#include "ui/tween_enum_names.h"
#include "ui/tweener_pass.h"

namespace sb {

const std::vector<std::pair<std::string_view, TransformTweener::TweenType>>&
EnumNames<TransformTweener::TweenType>::Values() {
  return TweenerTypeNames<TransformTweener::TweenType>();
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
  // ChannelOf returns the LocalPosition given here only for Position; Scale and Rotation ignore
  // it.
  const TweenerPass pass{.channel = ChannelOf(tweenType, TweenerChannel::LocalPosition),
                         .start = startVector,
                         .end = endVector,
                         .delay = delay,
                         .duration = duration,
                         .loop = isLoop,
                         .ease = ease,
                         .rotateMode = RotateMode::Fast};
  // No channel chosen above moves the rectangle; it is passed so that a tween already running on
  // it is killed too.
  PlayTweenerPass(transform(), gameObject().GetComponent<RectTransform>(), pass);
}

}  // namespace sb
