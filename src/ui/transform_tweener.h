#pragma once
// Scales, moves or turns its object's transform each time the object becomes active, on real
// time: the start value at once, then to endVector over duration after delay, once or without
// end (isLoop). Activating it again kills the running pass and starts over. Rotation always takes
// each axis the short way. A duration of 0 jumps to endVector on the first update after delay.
//
//   TweenType                         Scale, Position (local), Rotation (local Euler)
//   designer fields                   tweenType, isLoop, isSound (unused), delay, duration,
//                                     startVector, endVector, loopType (unused), ease

#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/transform.h"
#include "platform/tween/tween.h"

namespace sb {

template <class E>
struct EnumNames;

class TransformTweener final : public ComponentOf<TransformTweener> {
 public:
  enum class TweenType { Scale = 0, Position = 1, Rotation = 2 };

  TweenType tweenType = TweenType::Scale;
  bool isLoop = false;
  bool isSound = false;
  float delay = 0.0f;
  float duration = 0.0f;
  Vec3 startVector{0.0f};
  Vec3 endVector{0.0f};
  LoopType loopType = LoopType::Restart;
  Ease ease = Ease::Linear;

  void OnEnable() override;
};

template <>
struct EnumNames<TransformTweener::TweenType> {
  static const std::vector<std::pair<std::string_view, TransformTweener::TweenType>>& Values();
};

}  // namespace sb
