#pragma once
// Scales, moves or turns the interface rectangle of its object each time the object becomes
// active, on real time: the start value at once, then to endVector over duration after delay,
// once or without end (isLoop). Activating it again kills the running pass (which then never
// completes) and starts over. With isSound, the end of a pass plays the scene's whoosh.
//
//   TweenType                         Scale, Position (anchored, with z), Rotation (local Euler)
//   designer fields                   tweenType, isLoop, isSound, delay, duration, startVector,
//                                     endVector, loopType (unused: loops restart), rotateMode,
//                                     ease; rect is found on activation
//   PlaySound                         the whoosh on the object's audio source (handler)

#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/tween/shortcuts.h"
#include "platform/tween/tween.h"
#include "platform/ui/rect_transform.h"

namespace sb {

template <class E>
struct EnumNames;

class RectTweener final : public ComponentOf<RectTweener> {
 public:
  enum class TweenType { Scale = 0, Position = 1, Rotation = 2 };

  TweenType tweenType = TweenType::Scale;
  bool isLoop = false;
  bool isSound = false;
  float delay = 0.0f;
  float duration = 1.0f;
  Vec3 startVector{0.0f};
  Vec3 endVector{0.0f};
  LoopType loopType = LoopType::Restart;
  RotateMode rotateMode = RotateMode::Fast;
  Ease ease = Ease::Linear;
  Ref<RectTransform> rect;

  void OnEnable() override;
  void PlaySound();
};

template <>
struct EnumNames<RectTweener::TweenType> {
  static const std::vector<std::pair<std::string_view, RectTweener::TweenType>>& Values();
};

}  // namespace sb
