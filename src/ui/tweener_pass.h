#pragma once
// What the transform and rectangle tweeners share: one pass from a start value to an end,
// started each time their object becomes active.
//
//   TweenerChannel          what a pass moves: scale, local or anchored position, local rotation
//   TweenerPass             the designer's settings of one pass
//   PlayTweenerPass(...)    kills what runs on the transform and the rectangle, sets the start
//                           value at once and tweens to the end on real time: after delay, over
//                           duration, once or without end (a pass killed early never completes)
//   ChannelOf(type, ...)    what a tweener's type (Scale, Position, Rotation) moves
//   TweenerTypeNames<T>()   the scene-file names of a tweener's type

#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/transform.h"
#include "platform/tween/ease.h"
#include "platform/tween/shortcuts.h"
#include "platform/tween/tween.h"

namespace sb {

class RectTransform;

enum class TweenerChannel { Scale, LocalPosition, AnchoredPosition, Rotation };

struct TweenerPass {
  TweenerChannel channel = TweenerChannel::Scale;
  Vec3 start{0.0f};
  Vec3 end{0.0f};
  float delay = 0.0f;
  float duration = 0.0f;
  bool loop = false;
  Ease ease = Ease::Linear;
  RotateMode rotateMode = RotateMode::Fast;
};

// rect is the object's rectangle, or null; an anchored pass needs one.
Tween PlayTweenerPass(Transform& transform, RectTransform* rect, const TweenerPass& pass);

// What a tweener's type moves: its scale, its rotation, or its position as position says.
template <class TweenType>
TweenerChannel ChannelOf(TweenType type, TweenerChannel position) {
  switch (type) {
    case TweenType::Scale:
      return TweenerChannel::Scale;
    case TweenType::Position:
      return position;
    case TweenType::Rotation:
      break;
  }
  return TweenerChannel::Rotation;
}

template <class TweenType>
const std::vector<std::pair<std::string_view, TweenType>>& TweenerTypeNames() {
  static const std::vector<std::pair<std::string_view, TweenType>> values = {
      {"Scale", TweenType::Scale},
      {"Position", TweenType::Position},
      {"Rotation", TweenType::Rotation}};
  return values;
}

}  // namespace sb
